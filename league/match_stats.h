// Match statistics: each side's record of the running match, the record of the current
// play and how it is posted, the line score, and the pitchers of record.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/platform/io.h"
#include "league/season_record.h"

// The pitching-change bookkeeping of on-field play, record bytes 918 to 939; the fields
// are named by their offsets.
struct PitchingChangeBlock {
    uint16_t w918;   // in line for the win
    uint16_t w920;   // in line for the loss
    uint16_t w922;
    uint8_t b924, b925, b926, b927;
    uint16_t w928;
    uint8_t b930, b931, b932, b933, b934, b935, b936, b937, b938, b939;
};
static_assert(sizeof(PitchingChangeBlock) == 22);

// One side's record of a match. Side 0 is the club of GameOptions byte 0, side 1 the
// club of byte 1. In memory it holds the 25 pitching lines as pointers; the saved
// game writes its 952-byte form.
struct TeamGameRecord {
    uint16_t roster[25];
    uint8_t hits_by_inning[10];
    uint8_t runs_by_inning[10];
    uint8_t errors_by_inning[10];   // innings from the tenth on share slot 9
    uint8_t double_plays;
    uint8_t triple_plays;
    TeamLineup lineup;
    BattingLine batting[25];
    PitchingLine* pitching[25];     // null for a player without a pitcher profile
    uint16_t stamina;               // of the current pitcher
    uint16_t batting_order;         // 0..8
    uint16_t starting_pitcher;
    PitchingChangeBlock change;
    uint16_t runs_against;          // of the current pitcher
    uint16_t unused942;
    uint16_t pitcher_outs;          // recorded by the current pitcher
    uint16_t pitches;               // of the current pitcher
    uint8_t left_on_base;
    uint8_t unused949[3];
};

// What the current play did; on-field play fills it, record_play_statistics posts it.
struct PlayRecord {
    uint16_t runs;              // 0
    uint16_t outs_before;       // 2
    uint16_t caught_fly;        // 4
    uint16_t catcher_fielder;   // 6
    uint8_t bunt;               // 8
    uint8_t kept9;              // on-field: the misplaying fielder would still have beaten the batter-runner to first
    uint16_t home_run;          // 10
    uint8_t walk;               // 12
    uint8_t kept13;             // on-field: an infield error
    uint8_t runner_outs;        // 14: outs made on runners other than the batter
    uint8_t kept15;             // on-field: a pick-off throw
    uint8_t runner_advanced;    // 16
    uint8_t no_plate_appearance;// 17
    uint16_t scorers[4];        // 18
    uint16_t stealers[6];       // 26
    uint16_t batter_reached;    // 38
    uint16_t batter_outs;       // 40
    uint16_t put_outs[3];       // 42
    uint16_t assists[3];        // 48
    uint16_t chance;            // 54
    uint16_t kept56;
    uint16_t batter;            // 58
    uint16_t kept60;
    uint16_t charged[4];        // 62: per run, the pitcher charged; bit 15 unearned
    uint16_t kept70;            // on-field: the first fielder who misplayed the ball
    uint16_t kept72;
    uint16_t kept74;            // for the commentary
    uint8_t no_hit;             // 76
    uint8_t strikeout;          // 77
    uint8_t earned_runs;        // 78
    uint8_t pad79;
    uint16_t pitches;           // 80
    uint8_t kept82;
    uint8_t pad83;
    int32_t on_base[4];         // 84: entries 1-3 the players on first to third, -1 empty
    int32_t kept100[4];         // 100: on-field; entry 0 the last thrower
    uint8_t posted;             // 116
    uint8_t in_play;            // 117
    uint8_t kept118;            // on-field: runners ran on the catcher's throw (a steal)
    uint8_t pad119;
    uint16_t error_fielder;     // 120
    uint8_t error;              // 122
    uint8_t pad123;
};
static_assert(sizeof(PlayRecord) == 124);
static_assert(offsetof(PlayRecord, scorers) == 18 && offsetof(PlayRecord, stealers) == 26);
static_assert(offsetof(PlayRecord, batter_reached) == 38 && offsetof(PlayRecord, chance) == 54);
static_assert(offsetof(PlayRecord, batter) == 58 && offsetof(PlayRecord, charged) == 62);
static_assert(offsetof(PlayRecord, no_hit) == 76 && offsetof(PlayRecord, pitches) == 80);
static_assert(offsetof(PlayRecord, on_base) == 84 && offsetof(PlayRecord, kept100) == 100);
static_assert(offsetof(PlayRecord, posted) == 116 && offsetof(PlayRecord, error_fielder) == 120);
static_assert(offsetof(PlayRecord, error) == 122);

constexpr uint16_t UNEARNED_RUN = 0x8000;

// The pitchers of record per side: winning, losing, current, starting pitcher and the
// finisher candidate, then the save-lead and tying-run flags; stored in the match state.
struct PitcherOfRecord {
    uint16_t win[2];
    uint16_t loss[2];
    uint16_t current[2];
    uint16_t starter[2];
    uint16_t finisher[2];
    uint8_t save_lead[2];
    uint8_t tying_run[2];
};
static_assert(sizeof(PitcherOfRecord) == 24);

// Result codes of a plate appearance (BattingLine byte 20).
enum PlateResult : uint8_t {
    PR_OTHER = 13, PR_SINGLE = 62, PR_DOUBLE = 63, PR_TRIPLE = 64, PR_HOME_RUN = 65, PR_WALK = 66,
    PR_STRIKEOUT_SWINGING = 67, PR_STRIKEOUT = 68, PR_HIT_BY_PITCH = 69, PR_ONE_RUN = 71, PR_TWO_RUNS = 72,
    PR_CAUGHT = 73, PR_BUNT_FOUL = 74, PR_OUT = 76,
};

extern TeamGameRecord team_game_records[2];
extern PlayRecord play_record;
extern PitcherOfRecord pitcher_of_record;

uint16_t add_u16_saturating(uint16_t a, uint32_t b);
uint8_t add_u8_saturating(uint8_t a, uint32_t b);

BattingLine* batting_line_for_player(uint16_t id, int side);
PitchingLine* roster_slot_record(uint16_t id, int side);
PitchingLine* pitching_record_for_player(uint16_t id);
// The fielding side's game line of the pitcher actor's player; null without one.
PitchingLine* current_pitcher_record();

void score_run(uint16_t unearned, uint16_t pitcher);
void get_runs_both_teams(uint16_t* side0, uint16_t* side1);
void get_hits_both_teams(uint16_t* side0, uint16_t* side1);
void get_errors_both_teams(uint16_t* side0, uint16_t* side1);
// The match totals of the home side and of the visiting side (visiting_side).
void get_runs_by_side(uint16_t* runs_home, uint16_t* runs_visitor, uint16_t* hits_home, uint16_t* hits_visitor,
                      uint16_t* errors_home, uint16_t* errors_visitor);
int run_lead(int side);

void clear_batting_line(BattingLine* line);
void clear_batting_stat_rows();
void clear_pitching_line_game_fields(PitchingLine* line);
void reset_pitching_line(PitchingLine* line);
void alloc_pitching_lines(PitchingLine* out[25], uint16_t* stamina, int team, IoHandle* file, int side);
void clear_team_counters(int side);
void count_double_play();

// The play record: a new play, the runners on base at its end, and its posting into the
// game lines and the line score (once; a second call only offers the pitch count).
void note_runners_on_base();
void reset_play_record();
void record_play_statistics();

void reset_pitchers_of_record();
void track_pitcher_of_record();
// The pitcher actor of the fielding side has a new player.
void note_pitcher_change();
void credit_pitcher_records();
