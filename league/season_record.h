// The season record, byte for byte as a season save stores it (little-endian), with
// the line-up and statistics lines it is built from.
#pragma once
#include <cstddef>
#include <cstdint>

#include "league/roster_file.h"

// A batting order: entries 0-8 bat, entry 9 holds the pitcher while a designated
// hitter bats for him. Fielding slots 0..9: C, P, 1B, 2B, SS, 3B, RF, CF, LF, DH.
struct TeamLineup {
    uint16_t id[10];
    uint8_t slot[10];
};
static_assert(sizeof(TeamLineup) == 30);

constexpr uint8_t SLOT_C = 0, SLOT_P = 1, SLOT_DH = 9;

// Batting and fielding counters of one player (a game line or the season's).
struct BattingLine {
    uint16_t plate_appearances;
    uint16_t at_bats;
    uint16_t hits;
    uint16_t singles;
    uint16_t put_outs;
    uint16_t chances;
    uint8_t hit_by_pitch;
    uint8_t home_runs;
    uint8_t rbi;
    uint8_t sacrifices;
    uint8_t runs;
    uint8_t doubles;
    uint8_t triples;
    uint8_t walks;
    uint8_t result;        // result code of his latest plate appearance
    uint8_t stolen_bases;
    uint8_t assists;
    uint8_t errors;
    uint8_t team_losses;   // regular-season games his side lost while he was on its roster
    uint8_t unused[3];
};
static_assert(sizeof(BattingLine) == 28);
static_assert(offsetof(BattingLine, hit_by_pitch) == 12 && offsetof(BattingLine, result) == 20);
static_assert(offsetof(BattingLine, team_losses) == 24);

struct PitchingLine {
    uint16_t outs;
    uint16_t hits;
    uint8_t earned_runs;
    uint8_t hit_batsmen;
    uint8_t runs;
    uint8_t walks;
    uint8_t saves;
    uint8_t shutouts;
    uint8_t wins;
    uint8_t losses;
    uint8_t unused12;
    uint8_t games;
    uint8_t rest;          // games he still needs to rest
    uint8_t warm_up;       // 0..8, 8 ready
    uint16_t strikeouts;
};
static_assert(sizeof(PitchingLine) == 18);
static_assert(offsetof(PitchingLine, games) == 13 && offsetof(PitchingLine, strikeouts) == 16);

// The last game's summary: per side doubles, triples, home runs, runs batted in, runners
// left on base, stolen bases; then the winning, losing and saving pitcher.
struct GameSummary {
    uint8_t side[2][6];
    uint16_t winner;
    uint16_t loser;
    uint16_t saver;
};
static_assert(sizeof(GameSummary) == sizeof(PitchingLine));

// Player ids ended by TRADE_LIST_END; NO_PLAYER entries are skipped.
constexpr uint16_t TRADE_LIST_END = 0xFFD6;
constexpr int TRADE_LIST_WALK = 50;

constexpr uint8_t NO_TEAM = 127;

// Play-off state. Slots per league: 0 West winner, 1 East winner, 2 Central winner,
// 3 wild card. Team bytes hold 127 while undecided.
struct PlayoffBracket {
    uint8_t slots[2][4];            // 39874
    uint8_t champion[2];            // 39882
    uint8_t final_winner;           // 39884
    uint8_t human_out;              // 39885: the human team is out, or the final is decided
    uint8_t season_over;            // 39886
    uint8_t round_winner[2][2];     // 39887: per league, winner of 0 v 1, of 2 v 3
    uint8_t seed_wins[8];           // 39891: slots 0, 2, 1, 3 of the first league, then the second
    uint8_t wins_l2_01[2];          // 39899
    uint8_t wins_l2_23[2];          // 39901
    uint8_t wins_l2_cs[2];          // 39903
    uint8_t wins_final[2];          // 39905: second league champion, first league champion
    uint8_t wins_l1_cs[2];          // 39907
    uint8_t decided[7];             // 39909: l2 0v1, l2 2v3, l2 cs, final, l1 0v1, l1 2v3, l1 cs
    uint8_t wins_l1_23[2];          // 39916
    uint8_t wins_l1_01[2];          // 39918
    uint8_t shown_round1[4];        // 39920: l1 0v1, l1 2v3, l2 0v1, l2 2v3
    uint8_t shown_champion[3];      // 39924: l1 champion, l2 champion, final winner
    uint8_t clinched[2][3];         // 39927: per league West, Central, East
    uint8_t clinched_wild[2];       // 39933: second league's, first league's
    uint8_t unused;                 // 39935
};
static_assert(sizeof(PlayoffBracket) == 62);

enum DecidedFlag : uint8_t { DEC_L2_01, DEC_L2_23, DEC_L2_CS, DEC_FINAL, DEC_L1_01, DEC_L1_23, DEC_L1_CS };

constexpr int GAME_SLOTS = 181;

struct SeasonRecord {
    uint8_t end_shown;                        // 0
    uint8_t unused1;
    TeamLineup season_lineups[TEAM_COUNT];    // 2
    uint16_t season_rosters[TEAM_COUNT][33];  // 902
    uint16_t offer_cpu_list[6];               // 2882
    uint16_t offer_human_list[6];             // 2894
    uint8_t unused2906[2];
    uint32_t offer_cpu_team;                  // 2908
    uint32_t offer_human_team;                // 2912
    uint32_t trade_screen_state;              // 2916
    uint32_t offer_state;                     // 2920: 2 an offer waits, 0 none
    int32_t last_offer_day;                   // 2924
    GameSummary last_game_summary;            // 2928
    BattingLine season_batting_lines[PLAYER_COUNT];     // 2946
    PitchingLine season_pitching_lines[PITCHER_LIMIT];  // 27250
    uint16_t free_agent_list[36];             // 34522
    uint8_t game_choice_flags[GAME_SLOTS];    // 34594
    uint8_t season_results[CLUB_COUNT][GAME_SLOTS];  // 34775: runs scored, 255 unplayed
    uint8_t games_played[CLUB_COUNT];         // 39843
    uint8_t in_game_save_flag;                // 39871
    uint8_t current_day;                      // 39872
    uint8_t unused39873;
    PlayoffBracket playoff_bracket;           // 39874
};
static_assert(sizeof(SeasonRecord) == 39936);
static_assert(offsetof(SeasonRecord, season_lineups) == 2);
static_assert(offsetof(SeasonRecord, season_rosters) == 902);
static_assert(offsetof(SeasonRecord, offer_cpu_list) == 2882);
static_assert(offsetof(SeasonRecord, offer_human_list) == 2894);
static_assert(offsetof(SeasonRecord, offer_cpu_team) == 2908);
static_assert(offsetof(SeasonRecord, last_offer_day) == 2924);
static_assert(offsetof(SeasonRecord, last_game_summary) == 2928);
static_assert(offsetof(SeasonRecord, season_batting_lines) == 2946);
static_assert(offsetof(SeasonRecord, season_pitching_lines) == 27250);
static_assert(offsetof(SeasonRecord, free_agent_list) == 34522);
static_assert(offsetof(SeasonRecord, game_choice_flags) == 34594);
static_assert(offsetof(SeasonRecord, season_results) == 34775);
static_assert(offsetof(SeasonRecord, games_played) == 39843);
static_assert(offsetof(SeasonRecord, in_game_save_flag) == 39871);
static_assert(offsetof(SeasonRecord, current_day) == 39872);
static_assert(offsetof(SeasonRecord, playoff_bracket) == 39874);
static_assert(offsetof(SeasonRecord, playoff_bracket) + offsetof(PlayoffBracket, seed_wins) == 39891);
static_assert(offsetof(SeasonRecord, playoff_bracket) + offsetof(PlayoffBracket, decided) == 39909);
static_assert(offsetof(SeasonRecord, playoff_bracket) + offsetof(PlayoffBracket, wins_l1_23) == 39916);
static_assert(offsetof(SeasonRecord, playoff_bracket) + offsetof(PlayoffBracket, shown_round1) == 39920);
static_assert(offsetof(SeasonRecord, playoff_bracket) + offsetof(PlayoffBracket, clinched) == 39927);
static_assert(offsetof(SeasonRecord, playoff_bracket) + offsetof(PlayoffBracket, clinched_wild) == 39933);

constexpr uint8_t NOT_PLAYED = 255;
