/*
 * Keeps the season's record and answers which club plays whom, when and where. Regular games come
 * from fixed schedule rows, with an index built at the first lookup to lead from a day back to an
 * entry; play-off games come from the bracket and current_day. Both share one slot numbering: the
 * regular slots, then 5, 7 and 7 play-off slots. set_next_opponent carries the answer for the
 * human team into game_options.
 */
#include "league/season.h"

#include <cstring>

#include "foundation/options.h"
#include "frontend/calendar.h"
#include "frontend/main_menu.h"
#include "frontend/next_game.h"
#include "league/match_stats.h"
#include "league/park.h"
#include "league/players.h"
#include "league/season_days.h"
#include "league/standings.h"
#include "match/match_setup.h"

SeasonRecord season_record;

namespace {

// Per season-length code and club, the entry index of each day, -1 without a game.
struct DayIndex {
    int16_t index[SEASON_CODES + 1][CLUB_COUNT][256];
    DayIndex() {
        std::memset(index, 0xFF, sizeof index);
        for (int code = 1; code <= SEASON_CODES; ++code)
            for (int t = 0; t < CLUB_COUNT; ++t) {
                const ScheduleEntry* row = schedule_row(code, t);
                // Runs backwards so that the earliest entry is written last and wins when a club
                // has two games on one day. Stopping at the season length keeps the rows' padding
                // out of the index.
                for (int i = season_length_of(code) - 1; i >= 0; --i) index[code][t][row[i].day] = static_cast<int16_t>(i);
            }
    }
};

const DayIndex& day_index() {
    static const DayIndex index;
    return index;
}

bool is_club(int team) { return team >= 0 && team < CLUB_COUNT; }

}  // namespace

// Zeroes the line, then sets bytes 12 to 17 to 0xFF. In a GameSummary those bytes are the three
// pitcher ids, so its totals start at 0 and its pitchers at 0xFFFF.
void init_pitching_line(PitchingLine* line) {
    std::memset(line, 0, sizeof *line);
    std::memset(reinterpret_cast<uint8_t*>(line) + 12, 0xFF, 6);
}

void init_pitching_line(GameSummary* summary) { init_pitching_line(reinterpret_cast<PitchingLine*>(summary)); }

void Init_Stats_For_Season() {
    init_default_rosters();
    // 255 marks an unplayed slot; 0 would count as a played game without runs.
    std::memset(season_record.season_results, NOT_PLAYED, sizeof season_record.season_results);
    std::memset(season_record.games_played, 0, sizeof season_record.games_played);
    for (BattingLine& b : season_record.season_batting_lines) clear_batting_line(&b);
    for (PitchingLine& p : season_record.season_pitching_lines) reset_pitching_line(&p);
    std::memset(season_record.game_choice_flags, 0, sizeof season_record.game_choice_flags);
    game_options.all_star_game_choice = 0;
    game_options.all_star_derby_choice = 0;
    PlayoffBracket& b = season_record.playoff_bracket;
    std::memset(b.slots, NO_TEAM, sizeof b.slots);
    std::memset(b.champion, NO_TEAM, sizeof b.champion);
    b.final_winner = NO_TEAM;
    std::memset(b.round_winner, NO_TEAM, sizeof b.round_winner);
    init_pitching_line(&season_record.last_game_summary);
    season_record.in_game_save_flag = 0;
    season_record.current_day = 0;
}

// Codes 2 to 7 and 9 are slots already, 8 and 10 share left field, and 13 to 18 and 20 to 22
// become the pitcher's slot. Anything else, such as 12 or 19, falls to the catcher's slot 0.
uint8_t position_to_slot(uint8_t code) {
    if ((code >= 2 && code <= 7) || code == 9) return code;
    if (code == 8 || code == 10) return 8;
    if ((code >= 13 && code <= 18) || (code >= 20 && code <= 22)) return 1;
    return 0;
}

int season_length() { return season_length_of(game_options.season_length); }
int human_team() { return game_options.team1; }

const ScheduleEntry* schedule_day_entry(int team) { return schedule_row(game_options.season_length, team); }

int schedule_index_of_day(int team, int day) {
    if (!is_club(team) || day < 0 || day > 255) return -1;
    return day_index().index[valid_season_code(game_options.season_length)][team][day];
}

int find_schedule_game(int team, int day) {
    const int i = schedule_index_of_day(team, day);
    return i < 0 ? 0 : i;
}

// Counts schedule entries dated before today, with or without a result. The early stop relies on
// ascending days: entries on days 0, 12 and 24 with current_day 24 give 2.
int team_games_to_date(uint16_t player) {
    const int club = team_of_player(player);
    if (!is_club(club)) return 0;
    const ScheduleEntry* row = schedule_day_entry(club);
    const int length = season_length();
    int n = 0;
    while (n < length && row[n].day < season_record.current_day) ++n;
    return n;
}

int team_season_done(int team) {
    if (!is_club(team)) return 1;  // no club, no season of its own
    return season_record.games_played[team] >= season_length() ? 1 : 0;
}

int regular_season_complete() {
    for (int t = 0; t < CLUB_COUNT; ++t)
        if (!team_season_done(t)) return 0;
    return 1;
}

int regular_season_complete_check() { return regular_season_complete(); }

// Days 0 to 5 after day 183 are the first round, 6 to 13 the second, later ones the final. Day 190
// gives round 1, day 1; a day before 183 reads as the first play-off day.
void playoff_round_of_day(uint8_t* round, uint8_t* day_in_round) {
    int d = season_record.current_day - PLAYOFF_FIRST_DAY;
    if (d < 0) d = 0;
    const int r = d < 6 ? 0 : d < 14 ? 1 : 2;
    *round = static_cast<uint8_t>(r);
    *day_in_round = static_cast<uint8_t>(d - playoff_round_offsets[r]);
}

// Gives 127 when the team is not in the round or its opponent is still open. In round 0, s ^ 1
// pairs slot 0 with 1 and 2 with 3. Round 3 yields the overall winner, not an opponent.
uint8_t playoff_opponent(int team, int round) {
    if (!is_club(team)) return NO_TEAM;
    const PlayoffBracket& b = season_record.playoff_bracket;
    const int league = team < 14 ? 0 : 1;
    switch (round) {
        case 0:
            for (int s = 0; s < 4; ++s)
                if (b.slots[league][s] == team) return b.slots[league][s ^ 1];
            return NO_TEAM;
        case 1:
            if (b.round_winner[league][0] == team) return b.round_winner[league][1];
            if (b.round_winner[league][1] == team) return b.round_winner[league][0];
            return NO_TEAM;
        case 2:
            if (b.champion[0] == team) return b.champion[1];
            if (b.champion[1] == team) return b.champion[0];
            return NO_TEAM;
        case 3: return b.final_winner;
        default: return NO_TEAM;
    }
}

void current_playoff_opponents(uint8_t* r0, uint8_t* r1, uint8_t* r2) {
    refresh_bracket();
    *r0 = playoff_opponent(human_team(), 0);
    *r1 = playoff_opponent(human_team(), 1);
    *r2 = playoff_opponent(human_team(), 2);
}

// The table names the bracket slot behind seed_wins 0 to 6, so index 1 is slot 2 of the first
// league. The second league's wild card is the fall-through, and a team outside the bracket gets
// that value too.
uint8_t seed_wins(int team) {
    static const int order[7][2] = {{0, 0}, {0, 2}, {0, 1}, {0, 3}, {1, 0}, {1, 2}, {1, 1}};
    const PlayoffBracket& b = season_record.playoff_bracket;
    for (int i = 0; i < 7; ++i)
        if (b.slots[order[i][0]][order[i][1]] == team) return b.seed_wins[i];
    return b.seed_wins[7];
}

// An open wild-card slot also holds 127, so NO_TEAM has to be ruled out.
int is_wild_card(int team) {
    const PlayoffBracket& b = season_record.playoff_bracket;
    return team != NO_TEAM && (b.slots[0][3] == team || b.slots[1][3] == team) ? 1 : 0;
}

// Returns 1 when team_a is at home. In rounds 0 and 1 a wild card ranks below a division winner
// whatever the wins; otherwise wins decide. Round 0 inverts the pattern first, so a 95-win
// division winner against a 90-win one gets 0, 0, 1, 1, 1: away twice, then home. In the final the
// second-league club hosts games 0, 1, 5 and 6.
int series_home_flag(int round, int game, int team_a, int team_b) {
    int h = series_home_pattern[game & 7];
    if (round == 0) h ^= 1;
    if (round == 2 && team_b >= 14) h ^= 1;
    if (round == 0 || round == 1) {
        const int wa = is_wild_card(team_a), wb = is_wild_card(team_b);
        if (wa != wb) {
            if (wa) h ^= 1;
        } else if (seed_wins(team_a) <= seed_wins(team_b)) {
            h ^= 1;
        }
    }
    return h;
}

int count_results(int first, int end, int team) {
    if (!is_club(team)) return 0;
    int n = 0;
    for (int s = first < 0 ? 0 : first; s < end && s < GAME_SLOTS; ++s) n += season_record.season_results[team][s] != NOT_PLAYED;
    return n;
}

// Slots past the schedule are split into round and game: with 162 games, slot 169 is round 1, game
// 2, in a series window of slots 167 to 173.
void get_schedule_entry(uint32_t* opponent, uint8_t* is_home, int slot, uint8_t* no_game) {
    *no_game = 0;
    const int length = season_length();
    const int human = human_team();
    if (slot < length) {
        const ScheduleEntry& e = schedule_day_entry(human)[slot];
        *opponent = e.opponent & SCHED_TEAM;
        *is_home = (e.opponent & SCHED_AWAY) ? 0 : 1;
        return;
    }
    int round, game, first, window;
    if (slot < length + 5) round = 0, game = slot - length, first = length, window = 5;
    else if (slot < length + 12) round = 1, game = slot - length - 5, first = length + 5, window = 7;
    else round = 2, game = slot - length - 12, first = length + 12, window = 7;
    uint8_t opp[3];
    current_playoff_opponents(&opp[0], &opp[1], &opp[2]);
    *opponent = opp[round];
    *is_home = static_cast<uint8_t>(series_home_flag(round, game, human, opp[round]));
    const int played = count_results(first, first + window, human);
    if (round < 2) {
        uint8_t now, day;
        playoff_round_of_day(&now, &day);
        // Marks games the series did not need: after three straight wins played is 3, so games 3
        // and 4 qualify. Until the calendar leaves the round they might still be played. The final
        // has no later round and uses its decided flag.
        if (regular_season_complete() && season_record.current_day >= PLAYOFF_FIRST_DAY && now > round && played <= game)
            *no_game = 1;
    } else if (season_record.playoff_bracket.decided[DEC_FINAL] && played <= game) {
        *no_game = 1;
    }
}

// Play-off cells start at 3, the first cell of the month beginning on day 183, plus the round
// offsets 0, 6 and 14. Game 1 of round 1 is therefore cell 10.
void season_slot_cell(int slot, uint16_t* x, uint16_t* y) {
    const int length = season_length();
    int cell;
    if (slot < length) {
        uint16_t month, day;
        team_game_date(static_cast<uint16_t>(slot), &month, &day);
        cell = month_first_cells[month < 7 ? month : 6] + day;
    } else if (slot < length + 5) {
        cell = 3 + (slot - length);
    } else if (slot < length + 12) {
        cell = 9 + (slot - length - 5);
    } else {
        cell = 17 + (slot - length - 12);
    }
    calendar_cell_xy(static_cast<int16_t>(cell), x, y);
}

void set_next_opponent() {
    const int human = human_team();
    if (!regular_season_complete()) {
        const int slot = next_game_slot(human);
        // The human team can be through its schedule while other clubs still play; the options
        // then stay as they are.
        if (slot >= season_length()) return;
        const ScheduleEntry& e = schedule_day_entry(human)[slot];
        const uint8_t opponent = e.opponent & SCHED_TEAM;
        const bool home = !(e.opponent & SCHED_AWAY);
        game_options.team2 = opponent;
        game_options.park_team = static_cast<int8_t>(home ? human : opponent);
        // Side 1 is team2, so a home game makes the opponent the visitors.
        visiting_side = home ? 1 : 0;
    } else {
        uint8_t round, day, opp[3];
        playoff_round_of_day(&round, &day);
        current_playoff_opponents(&opp[0], &opp[1], &opp[2]);
        const uint8_t opponent = opp[round] & SCHED_TEAM;
        // 127 means no opponent in this round; the old pairing stays and the line-up checks are
        // skipped.
        if (opponent > 28) return;
        const int h = series_home_flag(round, day, human, opponent);
        game_options.team2 = opponent;
        game_options.park_team = static_cast<int8_t>(h ? human : opponent);
        visiting_side = static_cast<uint8_t>(h);
    }
    clamp_park_index();
    check_team_lineup(human, 0);
    check_team_lineup(game_options.team2, 1);
}
