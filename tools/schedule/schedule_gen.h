// The 162-game schedule generator: a seeded construction of 45 rounds in which every
// club plays one series, and the writer of the source file that holds its rows.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "league/schedule.h"

using Rows162 = std::array<std::array<ScheduleEntry, 162>, 28>;

constexpr uint32_t SCHEDULE_162_SEED = 1997;

// Tries seeds derived from the given one until a schedule passes the validator.
bool generate_schedule_162(uint32_t seed, Rows162& rows, std::string& error);

// The C++ source of the game's 162-game table, rows padded to 164 entries.
std::string schedule_162_source(const Rows162& rows, uint32_t seed);
