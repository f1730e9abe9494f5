// The preferences file "PC:saves\prefs": the options head, the game options and
// the record book, read at start-up and written at the quit; the option
// defaults, the save-slot summaries, and the start-up binding of the controllers.
#pragma once
#include <cstdint>

#include "foundation/options.h"

constexpr const char* PREFS_FILE = "PC:saves\\prefs";
constexpr uint32_t PREFS_FILE_SIZE = 88 + 55 + 160;

extern uint8_t roster_side;  // 0 or 1: the side whose roster and line-up the line-up screens show
extern uint8_t menu_player;  // 1 or 2: the player for whom a screen or pause menu runs

// The menu cursor in 640 x 400 screen pixels.
extern int16_t cursor_x, cursor_y;

void prefs_file_name(char* buffer);
// Reads the file; on any failure the defaults. Then the fix-ups every load makes.
void load_prefs();
// 0 when all three blocks were written and kept, else 1.
int save_prefs();
// The defaults of both blocks and of the record book.
void set_default_options();
void clear_slot_summaries();
// 1 when the summary names teams (0-29, 127, or 0xFF for an empty slot), a month of
// the season (0-6) and a day of the month (1-31); an empty summary is valid as it stands.
int slot_summary_valid(const SaveSlotSummary& summary);
void set_slot_summary(int slot, uint8_t team1, uint8_t team2, uint8_t month, uint8_t day, uint8_t wins,
                      uint8_t losses, uint8_t score1, uint8_t score2, uint8_t inning_half);
// The preferences, the derby's set-up, the cursor and the controllers.
void init_defaults();
