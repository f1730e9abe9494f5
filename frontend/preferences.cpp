#include "frontend/preferences.h"

#include <cstring>

#include "engine/platform/io.h"
#include "foundation/pc_input.h"
#include "foundation/fatal.h"
#include "foundation/stream_hold.h"
#include "frontend/derby.h"
#include "frontend/pictures.h"
#include "league/record_book.h"
#include "match/game_frame.h"

static_assert(sizeof(PrefsHead) + sizeof(GameOptions) + sizeof(RecordBook) == PREFS_FILE_SIZE);

uint8_t roster_side;
uint8_t menu_player = 1;
int16_t cursor_x, cursor_y;

namespace {

constexpr IoOpenMode PREFS_READ = 161;                  // read, no retries
constexpr IoOpenMode PREFS_WRITE = 178 | IOM_CREATE;    // write, truncate, no retries; made when missing

struct Block {
    void* data;
    int32_t size;
};
const Block kBlocks[] = {
    {&prefs_head, sizeof(PrefsHead)},
    {&game_options, sizeof(GameOptions)},
    {&record_book, sizeof(RecordBook)},
};

void fix_up_options() {
    menu_player = 1;
    game_options.full_screen = 1;
    roster_side = 0;
    if (game_options.practice_pitch == 0 || game_options.practice_pitch > 9) game_options.practice_pitch = 13;
}

}  // namespace

void prefs_file_name(char* buffer) { std::strcpy(buffer, PREFS_FILE); }

void clear_slot_summaries() {
    for (SaveSlotSummary& s : prefs_head.slots) {
        s = {};
        s.team1 = SLOT_EMPTY;
    }
}

int slot_summary_valid(const SaveSlotSummary& s) {
    if (s.team1 == SLOT_EMPTY) return 1;
    const auto team_ok = [](uint8_t t) { return t < 30 || t == 127 || t == SLOT_EMPTY; };
    return team_ok(s.team1) && team_ok(s.team2) && s.month <= 6 && s.day >= 1 && s.day <= 31;
}

void set_slot_summary(int slot, uint8_t team1, uint8_t team2, uint8_t month, uint8_t day, uint8_t wins,
                      uint8_t losses, uint8_t score1, uint8_t score2, uint8_t inning_half) {
    if (slot < 0 || slot >= SAVE_SLOTS) return;
    prefs_head.slots[slot] = {team1, team2, month, day, wins, losses, score1, score2, inning_half};
}

void set_default_options() {
    prefs_head = {};
    game_options = {};
    clear_slot_summaries();

    PrefsHead& p = prefs_head;
    p.unused72 = 1;
    p.unused73 = 1;
    p.auto_fielding = 1;
    p.errors = 1;
    p.textured_field = 1;
    p.depth_test = 1;
    p.track = 1;
    p.commentary = 1;

    GameOptions& o = game_options;
    o.team1 = 29;
    o.team2 = 28;
    o.program_state = PS_FRONT_END;
    o.human_players = 1;
    o.controller_kind_1 = KIND_FOUR_BUTTON;
    o.controller_kind_2 = KIND_KEYBOARD;
    o.season_length = 4;
    o.batter_skill_1 = o.batter_skill_2 = 2;
    o.practice_batter_hand = 1;
    o.practice_pitch = 13;
    o.practice_pitcher_hand = 1;
    o.pitcher_skill_1 = o.pitcher_skill_2 = 1;
    static constexpr uint8_t kPitchSet[8] = {1, 0, 0, 0, 1, 1, 0, 0};
    std::memcpy(o.practice_pitch_set, kPitchSet, sizeof kPitchSet);
    o.practice_position = 6;
    o.park_team = 12;
    o.signals = 1;
    o.ScreenMode = 1;
    o.view = 1;
    o.hi_res = 1;
    o.cursor_mode = 1;
    o.music_volume = o.sfx_volume = 2;
    o.wind = 1;

    reset_record_book();
}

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
        IO_PopNoRetry();
        if (!complete) set_default_options();
    }
    fix_up_options();
}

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
    program_state = PS_FRONT_END;

    derby_players = derby_players_remembered = 2;
    derby_rounds = 1;
    derby_innings = 1;
    derby_outs = 3;

    cursor_x = 320;
    cursor_y = 200;

    release_all_controllers();
    GameOptions& o = game_options;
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

    if (o.controller_kind_2 != KIND_NONE) assign_controller(&o.controller_kind_2, 2);
    if (o.controller_kind_2 == KIND_NONE) {
        o.controller_kind_2 = first_free_controller_kind();
        if (o.controller_kind_2 != KIND_NONE) assign_controller(&o.controller_kind_2, 2);
    }

    prefs_head.commentary = 0;
    o.hi_res = 1;
    reset_sim_steps();
}
