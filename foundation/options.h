// The option blocks: PrefsHead (save-slot summaries and display, rule and
// sound options) and GameOptions (options and per-match settings), byte for
// byte as the preferences file and every saved game hold them, and the two
// globals that name GameOptions bytes: program_state and game_mode.
#pragma once
#include <cstddef>
#include <cstdint>

// One save slot's summary; slots 0-3 seasons, 4-7 exhibitions.
struct SaveSlotSummary {
    uint8_t team1;        // 0xFF: empty slot
    uint8_t team2;
    uint8_t month;        // 0 = April
    uint8_t day;          // of the month, from 1
    uint8_t wins;         // of the first team
    uint8_t losses;
    uint8_t score1;       // 255: no game in progress
    uint8_t score2;
    uint8_t inning_half;  // inning x 2 + half
};
static_assert(sizeof(SaveSlotSummary) == 9);

constexpr uint8_t SLOT_EMPTY = 0xFF;
constexpr int SAVE_SLOTS = 8;

struct PrefsHead {
    SaveSlotSummary slots[SAVE_SLOTS];
    uint8_t unused72;
    uint8_t unused73;
    uint8_t unused74;
    uint8_t shadows;         // 0 BLACK, 1 MESH, 2 TRANSLUCENT
    uint8_t copies;          // 0 FAST, 1 BRUTE FORCE
    uint8_t unused77;
    uint8_t unused78;
    uint8_t auto_fielding;
    uint8_t errors;
    uint8_t dh_rule;         // 0 PARK RULES, 1 ALWAYS ON, 2 ALWAYS OFF
    uint8_t hardware_3d;
    uint8_t textured_field;  // 0 GREEN, 1 TEXTURED
    uint8_t depth_test;
    uint8_t track;
    uint8_t base_running;    // 0 POINT TO RUNNER, 1 POINT TO BASE
    uint8_t commentary;
};
static_assert(sizeof(PrefsHead) == 88);
static_assert(offsetof(PrefsHead, shadows) == 75);
static_assert(offsetof(PrefsHead, copies) == 76);
static_assert(offsetof(PrefsHead, auto_fielding) == 79);
static_assert(offsetof(PrefsHead, dh_rule) == 81);
static_assert(offsetof(PrefsHead, hardware_3d) == 82);
static_assert(offsetof(PrefsHead, textured_field) == 83);
static_assert(offsetof(PrefsHead, depth_test) == 84);
static_assert(offsetof(PrefsHead, track) == 85);
static_assert(offsetof(PrefsHead, commentary) == 87);

// Controller kinds of controller_kind_1 and _2.
constexpr uint8_t KIND_NONE = 0;
constexpr uint8_t KIND_SIX_BUTTON = 1;
constexpr uint8_t KIND_FOUR_BUTTON = 2;
constexpr uint8_t KIND_TWO_BUTTON = 3;
constexpr uint8_t KIND_KEYBOARD = 4;

struct GameOptions {
    uint8_t team1;              // 127 unset
    uint8_t team2;
    uint8_t camera_speed;       // 0 IMMEDIATE, 1 FAST, 2 SMOOTH
    uint8_t program_state;
    uint8_t human_players;      // 1 or 2
    uint8_t controller_kind_1;
    uint8_t controller_kind_2;
    uint8_t unused7;
    uint8_t game_mode;
    uint8_t team1_league;
    uint8_t season_length;      // 4 = 162 games, 2 = 52, 1 = 13
    uint8_t batter_skill_1;     // 1 T-BALL, 2 FARM, 3 THE SHOW
    uint8_t batter_skill_2;
    uint8_t practice_batter_hand;  // 0 LEFTY, 1 RIGHTY
    uint8_t practice_pitch;     // 13 varied
    uint8_t practice_pitcher_hand;
    uint8_t pitcher_skill_1;    // 0 MEAT, 1 ROOKIE, 2 ACE
    uint8_t pitcher_skill_2;
    uint8_t practice_pitch_set[8];  // fast, curve, knuckle, fork, change, sinker, slider, screwball
    uint8_t practice_position;  // 0 catcher .. 8 left field
    int8_t park_team;           // 127 unset
    uint8_t infield_depth;
    uint8_t outfield_depth;
    uint8_t infield_shift;
    uint8_t outfield_shift;
    uint8_t unused32;
    uint8_t choose_team_step;
    uint8_t trade_partner;
    uint8_t unused35;
    uint8_t tracer;
    uint8_t tutor;
    uint8_t signals;
    uint8_t pitch_power;
    uint8_t pitch_accuracy;
    uint8_t ScreenMode;         // 1 640 x 400, 2 320 x 200, 3 320 x 240
    uint8_t view;               // 0 FIELDER, 1 HOME PLATE
    uint8_t hi_res;
    uint8_t texture_sized_sprites;
    uint8_t full_screen;
    uint8_t clouds;
    uint8_t pitching_help_count;
    uint8_t cursor_mode;        // 1 pointer, 2 stick
    uint8_t all_star_game_choice;
    uint8_t all_star_derby_choice;
    uint8_t throwing;           // 0 NORMAL, 1 RELATIVE
    uint8_t music_volume;       // 0 MUTED, 1 1/3, 2 2/3, 3 FULL
    uint8_t sfx_volume;
    uint8_t wind;
};
static_assert(sizeof(GameOptions) == 55);
static_assert(offsetof(GameOptions, program_state) == 3);
static_assert(offsetof(GameOptions, game_mode) == 8);
static_assert(offsetof(GameOptions, season_length) == 10);
static_assert(offsetof(GameOptions, practice_pitch_set) == 18);
static_assert(offsetof(GameOptions, practice_position) == 26);
static_assert(offsetof(GameOptions, park_team) == 27);
static_assert(offsetof(GameOptions, choose_team_step) == 33);
static_assert(offsetof(GameOptions, tracer) == 36);
static_assert(offsetof(GameOptions, ScreenMode) == 41);
static_assert(offsetof(GameOptions, texture_sized_sprites) == 44);
static_assert(offsetof(GameOptions, cursor_mode) == 48);
static_assert(offsetof(GameOptions, throwing) == 51);
static_assert(offsetof(GameOptions, music_volume) == 52);
static_assert(offsetof(GameOptions, sfx_volume) == 53);
static_assert(offsetof(GameOptions, wind) == 54);

// program_state: who owns the screen and the controllers.
constexpr uint8_t PS_HUMAN_BATS = 4;
constexpr uint8_t PS_HUMAN_FIELDS = 5;
constexpr uint8_t PS_FRONT_END = 10;
constexpr uint8_t PS_POSITIONING = 11;
constexpr uint8_t PS_PAUSE = 12;
constexpr uint8_t PS_LINEUP = 15;
constexpr uint8_t PS_SETTING_UP = 16;
constexpr uint8_t PS_PAUSE_LINEUP = 17;
constexpr uint8_t PS_TWO_HUMANS = 18;

// game_mode: the kind of match.
constexpr uint8_t GM_SEASON = 1;
constexpr uint8_t GM_EXHIBITION = 2;
constexpr uint8_t GM_DERBY = 4;
constexpr uint8_t GM_BATTING_PRACTICE = 5;
constexpr uint8_t GM_PITCHING_PRACTICE = 6;
constexpr uint8_t GM_FIELDING_PRACTICE = 7;
constexpr uint8_t GM_NETWORK = 9;
constexpr uint8_t GM_SIMULATED = 10;

// The two static blocks; all zero until the preferences are first loaded.
extern PrefsHead prefs_head;
extern GameOptions game_options;

// Names of the GameOptions bytes that everything reads as globals.
inline constinit uint8_t& program_state = game_options.program_state;
inline constinit uint8_t& game_mode = game_options.game_mode;

// 1 in the front-end states (10, 11, 15, 17), else 0.
uint32_t in_shell_state();
