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

// Every option byte of PrefsHead (from offset 72) and GameOptions: the values
// it may hold and its default. The option screens, set_default_options and the
// check after every load read this one table.
enum class OptionBlock : uint8_t { Head, Game };
struct OptionByte {
    OptionBlock block;
    uint8_t offset;
    uint8_t default_value;
    uint8_t low, high;    // the allowed range
    uint8_t extra;        // one more allowed value (127: unset team), NO_EXTRA for none
    uint32_t holes;       // values of the range below 32 that are not allowed (bit v)
    uint8_t flag_bits;    // bits the check leaves out (a flag beside the value)
};
constexpr uint8_t NO_EXTRA = 0xFF;
constexpr int HEAD_OPTION_FIRST = 72;
constexpr int OPTION_BYTE_COUNT = (88 - HEAD_OPTION_FIRST) + 55;
extern const OptionByte option_bytes[OPTION_BYTE_COUNT];

uint8_t* option_byte_address(const OptionByte& rule);
bool option_value_allowed(const OptionByte& rule, uint8_t value);
// The rule of an option byte (by its address in either block), or null.
const OptionByte* find_option_byte(const uint8_t* byte);
// Every option byte outside its allowed values takes its default, and every
// save-slot summary that is not valid reads as empty.
void check_loaded_options();

void prefs_file_name(char* buffer);
// Reads the file; on any failure the defaults. Then the fix-ups every load makes.
void load_prefs();
// 0 when all three blocks were written and kept, else 1.
int save_prefs();
// The defaults of both blocks and of the record book.
void set_default_options();
void clear_slot_summaries();
// 1 when the summary names teams (0-29, 127, or 0xFF for an empty slot), a month of
// the season (0-6) and a day that month has (1-30 or 1-31); an empty summary is
// valid as it stands.
int slot_summary_valid(const SaveSlotSummary& summary);
void set_slot_summary(int slot, uint8_t team1, uint8_t team2, uint8_t month, uint8_t day, uint8_t wins,
                      uint8_t losses, uint8_t score1, uint8_t score2, uint8_t inning_half);
// The preferences, the derby's set-up, the cursor and the controllers.
void init_defaults();
