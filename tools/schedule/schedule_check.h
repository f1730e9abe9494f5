// The schedule validator: the rules every built-in schedule keeps, and for each season
// length the rules that made it. Each finding is one line of text; none means valid.
#pragma once
#include <string>
#include <vector>

#include "league/schedule.h"

// Rows of one season-length code (1..3), each with the code's season length of entries.
std::vector<std::string> validate_schedule(int code, const ScheduleEntry* const rows[28]);

// The game's own rows of a code.
std::vector<std::string> validate_built_in_schedule(int code);
