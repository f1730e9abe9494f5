// Saved games: the byte layout of the season file, the game block and the slot
// directory. Every number is little-endian; address words are written as 0.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "foundation/options.h"
#include "frontend/ballot.h"
#include "league/match_stats.h"
#include "league/record_book.h"
#include "league/season_record.h"
#include "onfield/actors.h"
#include "onfield/events.h"
#include "onfield/physics.h"

static_assert(std::endian::native == std::endian::little, "saved games are little-endian");

// One side's record of a match as saved: the 25 pitching-line pointers are 0.
struct TeamGameRecordDisk {
    uint16_t roster[25];
    uint8_t hits_by_inning[10];
    uint8_t runs_by_inning[10];
    uint8_t errors_by_inning[10];
    uint8_t double_plays;
    uint8_t triple_plays;
    TeamLineup lineup;
    BattingLine batting[25];
    uint32_t pitching[25];
    uint16_t stamina;
    uint16_t batting_order;
    uint16_t starting_pitcher;
    PitchingChangeBlock change;
    uint16_t runs_against;
    uint16_t unused942;
    uint16_t pitcher_outs;
    uint16_t pitches;
    uint8_t left_on_base;
    uint8_t unused949[3];
};
static_assert(sizeof(TeamGameRecordDisk) == 952);
static_assert(offsetof(TeamGameRecordDisk, lineup) == 82);
static_assert(offsetof(TeamGameRecordDisk, batting) == 112);
static_assert(offsetof(TeamGameRecordDisk, pitching) == 812);
static_assert(offsetof(TeamGameRecordDisk, stamina) == 912);
static_assert(offsetof(TeamGameRecordDisk, batting_order) == 914);
static_assert(offsetof(TeamGameRecordDisk, starting_pitcher) == 916);
static_assert(offsetof(TeamGameRecordDisk, change) == 918);
static_assert(offsetof(TeamGameRecordDisk, pitches) == 946);
static_assert(offsetof(TeamGameRecordDisk, left_on_base) == 948);

// The match state that follows the two records: the situation of the game, the
// pitchers of record and the random seed the match goes on from.
struct MatchStateDisk {
    uint8_t batting_side;
    uint8_t inning;
    uint8_t half_inning;
    uint8_t outs;
    uint8_t actor_count;
    uint8_t batter_swung;
    uint8_t visiting_side;
    uint8_t hit_by_pitch;
    uint8_t ball_holder_role;            // 1..9, 45 none
    uint8_t plate_appearance_continues;
    uint8_t balls;
    uint8_t strikes;
    int16_t play_state;
    uint16_t pitch_count;
    int32_t play_phase;
    uint16_t match_hit_count;
    uint16_t rng_seed;
    PitcherOfRecord pitcher_of_record;
    uint8_t unused48[452];
};
static_assert(sizeof(MatchStateDisk) == 500);
static_assert(offsetof(MatchStateDisk, play_state) == 12);
static_assert(offsetof(MatchStateDisk, play_phase) == 16);
static_assert(offsetof(MatchStateDisk, rng_seed) == 22);
static_assert(offsetof(MatchStateDisk, pitcher_of_record) == 24);

// The cameras: the main and the second camera, the last target, the running
// move and the smooth chase.
struct CameraBlockDisk {
    int16_t main[11];
    int16_t second[14];
    int16_t target[10];
    int16_t move_elapsed, move_length;
    int16_t move_turn_x, move_turn_z;
    int16_t chase_growing;
    int32_t move_step[7];
    int32_t move_value[7];
    int32_t second_jump;
    int32_t chase_step;
    uint8_t moving, move_delay, flip, changed;
    uint8_t unused148[8];
};
static_assert(sizeof(CameraBlockDisk) == 156);
static_assert(offsetof(CameraBlockDisk, move_elapsed) == 70);
static_assert(offsetof(CameraBlockDisk, move_step) == 80);
static_assert(offsetof(CameraBlockDisk, moving) == 144);

// Block sizes in file order.
constexpr size_t SAVE_BALL_PATH = 1440;
constexpr size_t SAVE_PREFS_HEAD = sizeof(PrefsHead);                                   // 88
constexpr size_t SAVE_MATCH = 2 * sizeof(TeamGameRecordDisk) + sizeof(MatchStateDisk);  // 2404
constexpr size_t SAVE_OPTIONS = sizeof(GameOptions);                                    // 55
constexpr size_t SAVE_EVENTS = sizeof(GameEventLists);                                  // 166
constexpr size_t SAVE_CAMERAS = sizeof(CameraBlockDisk);                                // 156
constexpr size_t SAVE_PLAY = sizeof(PlayRecord);                                        // 124
constexpr size_t SAVE_COUNTERS = 6 * sizeof(uint32_t);                                  // 24
constexpr size_t SAVE_ACTOR = ACTOR_RENDER_DISK_SIZE + sizeof(ActorSequence) + sizeof(ActorMotion);  // 207
constexpr size_t SAVE_PITCHER = sizeof(PitchingLine);                                   // 18
// The fixed blocks of a game block, before its actors.
constexpr size_t SAVE_GAME_HEAD = SAVE_BALL_PATH + SAVE_PREFS_HEAD + SAVE_MATCH + SAVE_OPTIONS + SAVE_EVENTS +
                                  SAVE_CAMERAS + SAVE_PLAY + SAVE_COUNTERS;
// The season blocks before a season file's game block.
constexpr size_t SAVE_SEASON_HEAD = sizeof(SeasonRecord) + sizeof(RecordBook) + sizeof(BallotState);

static_assert(SAVE_BALL_PATH == sizeof(PathPoint) * BALL_PATH_POINTS);
static_assert(SAVE_MATCH == 2404 && SAVE_ACTOR == 207 && SAVE_GAME_HEAD == 4457);
static_assert(SAVE_SEASON_HEAD == 39936 + 160 + 386);

// The slot directory: the eight summaries.
constexpr size_t SAVE_DIR_SIZE = SAVE_SLOTS * sizeof(SaveSlotSummary);
static_assert(SAVE_DIR_SIZE == 72);
