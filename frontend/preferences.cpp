/*
 * Keeps the preferences file and the option bytes in memory, and sets up the front end's starting
 * state. The file is three blocks in a row: head, game options and record book. After a load, or
 * after defaults when no complete file could be read, a table of rules checks the listed option
 * bytes one by one and puts the default in place of a value it does not allow. init_defaults runs
 * the load first and then settles the controllers, since the saved controller kinds are its first
 * choice.
 */
#include "frontend/preferences.h"

#include <cstring>

#include "engine/platform/io.h"
#include "foundation/pc_input.h"
#include "foundation/fatal.h"
#include "foundation/stream_hold.h"
#include "frontend/derby.h"
#include "frontend/main_menu.h"
#include "frontend/pictures.h"
#include "league/record_book.h"
#include "match/game_frame.h"

// A change in the size of any block stops the build here instead of silently shifting the blocks
// that follow it in the file.
static_assert(sizeof(PrefsHead) + sizeof(GameOptions) + sizeof(RecordBook) == PREFS_FILE_SIZE);

uint8_t roster_side;
uint8_t menu_player = 1;
int16_t cursor_x, cursor_y;

namespace {

using B = OptionBlock;
constexpr uint32_t bit(int v) { return 1u << v; }

// Accepts all 256 values; the rule only supplies a default.
constexpr OptionByte any(B block, uint8_t offset, uint8_t def) { return {block, offset, def, 0, 255, NO_EXTRA, 0, 0}; }
constexpr OptionByte range(B block, uint8_t offset, uint8_t def, uint8_t low, uint8_t high) {
    return {block, offset, def, low, high, NO_EXTRA, 0, 0};
}
constexpr OptionByte toggle(B block, uint8_t offset, uint8_t def) { return range(block, offset, def, 0, 1); }
// A club number from 0 to 29, or 127 as the one extra value.
constexpr OptionByte team(uint8_t offset, uint8_t def) { return {B::Game, offset, def, 0, 29, 127, 0, 0}; }

}  // namespace

// Offsets are written by hand, so moving a field in PrefsHead or GameOptions means changing its
// entry here. A default should satisfy its own rule; 13 for practice_pitch does so through the
// extra value.
const OptionByte option_bytes[OPTION_BYTE_COUNT] = {
    any(B::Head, 72, 1),
    any(B::Head, 73, 1),
    any(B::Head, 74, 0),
    range(B::Head, 75, 0, 0, 2),  // shadows
    toggle(B::Head, 76, 0),       // copies
    any(B::Head, 77, 0),
    any(B::Head, 78, 0),
    toggle(B::Head, 79, 1),       // auto_fielding
    toggle(B::Head, 80, 1),       // errors
    range(B::Head, 81, 0, 0, 2),  // dh_rule
    toggle(B::Head, 82, 0),       // hardware_3d
    toggle(B::Head, 83, 1),       // textured_field
    toggle(B::Head, 84, 1),       // depth_test
    toggle(B::Head, 85, 1),       // track
    toggle(B::Head, 86, 0),       // base_running
    toggle(B::Head, 87, 1),       // commentary
    team(0, 29),
    team(1, 28),
    range(B::Game, 2, 0, 0, 2),     // camera_speed
    range(B::Game, 3, PS_FRONT_END, 0, PS_TWO_HUMANS),  // program_state
    range(B::Game, 4, 1, 1, 2),     // human_players
    range(B::Game, 5, KIND_FOUR_BUTTON, KIND_NONE, KIND_KEYBOARD),
    range(B::Game, 6, KIND_KEYBOARD, KIND_NONE, KIND_KEYBOARD),
    any(B::Game, 7, 0),
    range(B::Game, 8, 0, 0, GM_SIMULATED),  // game_mode
    toggle(B::Game, 9, 0),                  // team1_league
    {B::Game, 10, 4, 1, 4, NO_EXTRA, bit(3), 0},  // season_length: 1, 2 or 4
    range(B::Game, 11, 2, 1, 3),  // batter skills
    range(B::Game, 12, 2, 1, 3),
    toggle(B::Game, 13, 1),       // practice_batter_hand
    {B::Game, 14, 13, 1, 9, 13, 0, 0},  // practice_pitch: 1-9, 13 varied
    toggle(B::Game, 15, 1),       // practice_pitcher_hand
    range(B::Game, 16, 1, 0, 2),  // pitcher skills
    range(B::Game, 17, 1, 0, 2),
    toggle(B::Game, 18, 1),  // practice_pitch_set
    toggle(B::Game, 19, 0),
    toggle(B::Game, 20, 0),
    toggle(B::Game, 21, 0),
    toggle(B::Game, 22, 1),
    toggle(B::Game, 23, 1),
    toggle(B::Game, 24, 0),
    toggle(B::Game, 25, 0),
    range(B::Game, 26, 6, 0, 8),  // practice_position
    team(27, 12),                 // park_team
    range(B::Game, 28, 0, 0, 4),  // infield_depth
    range(B::Game, 29, 0, 0, 2),  // outfield_depth
    range(B::Game, 30, 0, 0, 3),  // infield_shift
    range(B::Game, 31, 0, 0, 2),  // outfield_shift
    any(B::Game, 32, 0),
    {B::Game, 33, 0, 0, 6, NO_EXTRA, bit(5), 0},  // choose_team_step: 0-4 or 6
    {B::Game, 34, 0, 0, 27, NO_EXTRA, 0, 0x80},   // trade_partner: a club, bit 7 a flag
    any(B::Game, 35, 0),
    toggle(B::Game, 36, 0),  // tracer
    toggle(B::Game, 37, 0),  // tutor
    toggle(B::Game, 38, 1),  // signals
    any(B::Game, 39, 0),     // pitch_power
    any(B::Game, 40, 0),     // pitch_accuracy
    range(B::Game, 41, 1, 1, 3),  // ScreenMode
    toggle(B::Game, 42, 1),  // view
    toggle(B::Game, 43, 1),  // hi_res
    toggle(B::Game, 44, 0),  // texture_sized_sprites
    toggle(B::Game, 45, 0),  // full_screen
    toggle(B::Game, 46, 0),  // clouds
    any(B::Game, 47, 0),     // pitching_help_count
    range(B::Game, 48, 1, 1, 2),  // cursor_mode
    range(B::Game, 49, 0, 0, 3),  // all_star_game_choice
    range(B::Game, 50, 0, 0, 3),  // all_star_derby_choice
    toggle(B::Game, 51, 0),       // throwing
    range(B::Game, 52, 2, 0, 3),  // music_volume
    range(B::Game, 53, 2, 0, 3),  // sfx_volume
    toggle(B::Game, 54, 1),       // wind
};

namespace {

constexpr IoOpenMode PREFS_READ = 161;                  // read, no retries
constexpr IoOpenMode PREFS_WRITE = 178 | IOM_CREATE;    // write, truncate, no retries; made when missing

struct Block {
    void* data;
    int32_t size;
};
// Reading and writing both walk this table, so its order is the file's layout. Swapping two
// entries would load existing files into the wrong blocks.
const Block kBlocks[] = {
    {&prefs_head, sizeof(PrefsHead)},
    {&game_options, sizeof(GameOptions)},
    {&record_book, sizeof(RecordBook)},
};

// Runs after the file or the defaults are in place. Full screen is forced on here, over both the
// saved value and the table's default of 0.
void fix_up_options() {
    check_loaded_options();
    menu_player = 1;
    game_options.full_screen = 1;
    roster_side = 0;
}

}  // namespace

// The caller's buffer must have room for PREFS_FILE and its terminator; no length is checked.
void prefs_file_name(char* buffer) { std::strcpy(buffer, PREFS_FILE); }

uint8_t* option_byte_address(const OptionByte& rule) {
    auto* block = rule.block == B::Head ? reinterpret_cast<uint8_t*>(&prefs_head) : reinterpret_cast<uint8_t*>(&game_options);
    return block + rule.offset;
}

bool option_value_allowed(const OptionByte& rule, uint8_t value) {
    // Flag bits are removed before the test. For trade_partner, 0x85 is tested as 5 and allowed,
    // while 0x9C is tested as 28 and refused, the limit being 27.
    value = static_cast<uint8_t>(value & ~rule.flag_bits);
    if (rule.extra != NO_EXTRA && value == rule.extra) return true;
    if (value < rule.low || value > rule.high) return false;
    // holes has one bit for each value from 0 to 31, so larger values skip the test, as a shift of
    // 32 or more is undefined. For season_length bit 3 is set, which leaves 1, 2 and 4.
    return value >= 32 || !(rule.holes & bit(value));
}

// Matches by address, so it works for a pointer held by a menu item. Null means that the byte has
// no rule.
const OptionByte* find_option_byte(const uint8_t* byte) {
    for (const OptionByte& rule : option_bytes)
        if (option_byte_address(rule) == byte) return &rule;
    return nullptr;
}

void check_loaded_options() {
    for (const OptionByte& rule : option_bytes) {
        uint8_t* byte = option_byte_address(rule);
        // Only the refused byte goes back to its default, so one bad value does not cost the
        // player the other settings.
        if (!option_value_allowed(rule, *byte)) *byte = rule.default_value;
    }
    for (SaveSlotSummary& s : prefs_head.slots)
        if (!slot_summary_valid(s)) s = {SLOT_EMPTY, 0, 0, 0, 0, 0, 0, 0, 0};
}

void clear_slot_summaries() {
    for (SaveSlotSummary& s : prefs_head.slots) {
        s = {};
        // A zeroed slot would name club 0 as its first team, so emptiness has to be marked
        // explicitly.
        s.team1 = SLOT_EMPTY;
    }
}

int slot_summary_valid(const SaveSlotSummary& s) {
    // An empty slot passes whatever its other fields hold. For the rest, the month is tested
    // before the day, so month_length is asked only about 0 to 6.
    if (s.team1 == SLOT_EMPTY) return 1;
    const auto team_ok = [](uint8_t t) { return t < 30 || t == 127 || t == SLOT_EMPTY; };
    return team_ok(s.team1) && team_ok(s.team2) && s.month <= 6 && s.day >= 1 && s.day <= month_length(s.month);
}

void set_slot_summary(int slot, uint8_t team1, uint8_t team2, uint8_t month, uint8_t day, uint8_t wins,
                      uint8_t losses, uint8_t score1, uint8_t score2, uint8_t inning_half) {
    // A slot number out of range is ignored. This changes memory only; save_prefs must follow for
    // it to reach the file.
    if (slot < 0 || slot >= SAVE_SLOTS) return;
    prefs_head.slots[slot] = {team1, team2, month, day, wins, losses, score1, score2, inning_half};
}

void set_default_options() {
    // Zeroing comes first, so bytes without a rule end up 0; the slot marks and table defaults are
    // then written over it.
    prefs_head = {};
    game_options = {};
    clear_slot_summaries();
    for (const OptionByte& rule : option_bytes) *option_byte_address(rule) = rule.default_value;
    reset_record_book();
}

// A missing file gives defaults. If a block cannot be read, the blocks already filled are thrown
// away too, so file contents and defaults are not mixed. The fix-up runs either way.
void load_prefs() {
    IoHandle* file = IO_Open(PREFS_FILE, PREFS_READ);
    if (!file) {
        set_default_options();
    } else {
        IO_PushNoRetry();
        bool complete = true;
        for (const Block& b : kBlocks) {
            if (IO_Read(file, b.data, b.size) < 1) {
                complete = false;
                break;
            }
        }
        IO_Close(file);
        // The break above leaves only the loop, so the no-retry setting and the file are released
        // on both paths.
        IO_PopNoRetry();
        if (!complete) set_default_options();
    }
    fix_up_options();
}

// Returns 0 on success and 1 on failure. A short write stops the loop, but the file is still
// closed and the no-retry setting still taken back.
int save_prefs() {
    IO_PushNoRetry();
    IoHandle* file = IO_Open(PREFS_FILE, PREFS_WRITE);
    bool written = file != nullptr;
    if (file) {
        for (const Block& b : kBlocks) {
            if (IO_Write(file, b.data, b.size) != b.size) {
                written = false;
                break;
            }
        }
        // The replacing file is kept only by a close that succeeds.
        if (IO_Close(file) != ENG_OK) written = false;
    }
    IO_PopNoRetry();
    return written ? 0 : 1;
}

void init_defaults() {
    clear_bkgnd_name();
    stream_hold_begin();
    load_prefs();
    stream_hold_end();
    // Set after the load, so a state stored in the file does not carry over into the new run.
    program_state = PS_FRONT_END;

    derby_players = derby_players_remembered = 2;
    derby_rounds = 1;
    derby_innings = 1;
    derby_outs = 3;

    cursor_x = 320;
    cursor_y = 200;

    release_all_controllers();
    GameOptions& o = game_options;
    // assign_controller takes the kind by address, and KIND_NONE afterwards means no controller
    // was given. Player one tries the saved kind, then the keyboard, then the first free kind, and
    // the program stops if all three fail.
    assign_controller(&o.controller_kind_1, 1);
    if (o.controller_kind_1 == KIND_NONE) {
        o.controller_kind_1 = KIND_KEYBOARD;
        assign_controller(&o.controller_kind_1, 1);
    }
    if (o.controller_kind_1 == KIND_NONE) {
        o.controller_kind_1 = first_free_controller_kind();
        assign_controller(&o.controller_kind_1, 1);
    }
    if (o.controller_kind_1 == KIND_NONE) fatal_error("You need a controller connected to the machine!", -1);

    // Player two comes after player one is settled and tries the saved kind, then the first free
    // one. Ending with none is allowed here.
    if (o.controller_kind_2 != KIND_NONE) assign_controller(&o.controller_kind_2, 2);
    if (o.controller_kind_2 == KIND_NONE) {
        o.controller_kind_2 = first_free_controller_kind();
        if (o.controller_kind_2 != KIND_NONE) assign_controller(&o.controller_kind_2, 2);
    }

    // Both are forced at each start, so a saved commentary or hi_res setting does not outlast this
    // call.
    prefs_head.commentary = 0;
    o.hi_res = 1;
    reset_sim_steps();
}
