// Saved season and exhibition games, demonstration game blocks and the slot
// directory: the writers, the checks every file passes before anything is
// replaced, and the readers with the re-creation of a match's actors.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/menu.h"

struct Actor;
struct IoHandle;
struct PitchingLine;

constexpr const char* SEASON_DIR_FILE = "PC:SAVES\\SEASON.DIR";
constexpr const char* WRITE_ERROR_TEXT = "Write error -- please check disk and retry.";
constexpr const char* READ_ERROR_TEXT = "Read error -- please check disk and retry.";
constexpr const char* DIR_ERROR_TEXT =
    "An error has occurred while writing\rto disk.  Your game may not be\rsaved properly.";
constexpr int SEASON_SAVE_SLOTS = 4;

// The eight slot summaries from the directory file; all empty when it is missing or
// short, and a summary that fails its check reads as empty.
void read_season_dir();
// Writes the eight summaries; a failure leaves the directory text in the pop-up.
void write_season_dir();

// "PC:SAVES\SEASON." / "PC:SAVES\EXHIBIT." + the digit of the slot 0..3, and a
// demonstration's "WAD:demos\<name>.gme" / ".tpe". dst holds at least 64 bytes.
void season_save_name(char* dst, int slot);
void exhibit_save_name(char* dst, int slot);
void demo_game_name(char* dst, const char* name);
void demo_tape_name(char* dst, const char* name);

// Saves the season into the slot: 0 on success, 1 on failure, when the old file,
// the slot's summary in memory and the write-error pop-up are left.
int save_season_game(int slot);
// The save between games: the unsaved and in-game flags cleared, the save, and on
// success back to the hub (when given); on failure both flags as they were and the
// slot screen stays. 0 on success.
int save_season_between_games(int slot, MenuList hub);
// The menu background "pix\qkmow.pcx", then the menu current.
void return_to_menu(MenuList menu);

// The game block in file order: 0 on success, 1 on any short write.
int write_game_block(IoHandle* file);
// Block 10 for one side: the 18 bytes of each roster slot whose player has a
// pitcher profile, zeros where the line is not allocated.
int write_pitcher_game_records(IoHandle* file, PitchingLine* const lines[25], int team, int side);
// The match state's ball-holder code: the holding fielder's role 1..9, 45 none.
void refresh_ball_holder_code();

// The number of bytes the game block at data takes, 0 when it is short or damaged.
size_t check_game_block(const uint8_t* data, size_t size);
// 1 when a season file of that size holds every block and passes every check.
int check_season_file(const uint8_t* data, size_t size);

// RESUME: reads the slot's season file whole and checks it; 1 and the season, the
// record book, the ballot and the first blocks of the game block in place, or 0
// with the read-error pop-up and nothing changed.
int load_season_file(int slot);
// RESUME SEASON for the slot in menu_choice: on a refused file the read-error pop-up
// and the slot screen; else the saved match resumes at once, or the hub is shown
// after the next opponent is set. Then the calendar follows the current day.
void load_season_slot(MenuList hub);

// Resumes a match from a file (mode 1 season, 2 exhibition or demonstration game);
// a missing, short or damaged file ends the program.
void restore_saved_game(uint8_t mode, const char* name);
// Reads a checked game block: the match's state, its display when asked, its
// actors in their saved order, the ball holder and the pitching lines.
void read_game_block(const uint8_t* data, size_t size, int switch_display);

// The first empty pointer among the banner, marker, help-overlay and runner slots,
// null when all are taken.
Actor** find_free_banner_slot();
Actor** find_free_marker_slot();
Actor** find_free_help_overlay_slot();
Actor** free_runner_slot();
