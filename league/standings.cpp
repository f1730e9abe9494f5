/*
 * Ranks clubs from the season's game results and turns those rankings into play-off slots, clinch
 * announcements and series scores. compute_standings supplies the table that the seeding and both
 * clinch tests read, and series_wins counts the games that series_result judges. They share
 * season_record, above all its playoff_bracket: the clinch functions and refresh_bracket write
 * slots and winners there, and the announcements and the drawing read them back. Series have to be
 * worked out round by round, since the winner of one is a side in the next.
 */
#include "league/standings.h"

#include <algorithm>
#include <cstdio>

#include "foundation/options.h"
#include "foundation/teams.h"
#include "frontend/next_game.h"
#include "frontend/menu.h"
#include "frontend/pictures.h"
#include "frontend/roster_book.h"
#include "frontend/standings_screen.h"
#include "frontend/surfaces.h"
#include "frontend/text.h"
#include "league/season.h"

namespace {

bool is_club(int team) { return team >= 0 && team < CLUB_COUNT; }

// The played count is capped at the season length, so 170 games played in a season of 162 give 0
// left rather than -8.
int games_left(int team) {
    const int length = season_length();
    const int played = std::min<int>(season_record.games_played[team], length);
    return length - played;
}

constexpr int ANNOUNCE_STYLE = 3;
constexpr int ANNOUNCE_COLOUR = 241;
constexpr int ANNOUNCE_Y = 140;
constexpr int ELIMINATED_Y = 170;

// A picture with the club's city name, upper-cased and centred.
void announce(const char* picture, int team, int y) {
    char city[64];
    get_team_city_upper(city, team);
    const int x = 320 - shell_text_width(city, ANNOUNCE_STYLE) / 2;
    show_picture_with_text(picture, city, ANNOUNCE_COLOUR, x, y, 1);
}

}  // namespace

// Results are read from the last regular-season game back to the first, so that the streak and the
// last ten games meet the newest results first. A listed id that is not a club, or a club without
// games, keeps a row of zeros but still gets a place in order.
void compute_standings(const uint8_t teams[], int n, StandingsRow out[], uint8_t order[]) {
    const int length = season_length();
    for (int k = 0; k < n; ++k) {
        StandingsRow& row = out[k];
        row = {};
        order[k] = static_cast<uint8_t>(k);
        const int t = teams[k];
        if (!is_club(t)) continue;
        const int games = std::min<int>(season_record.games_played[t], length);
        if (games == 0) continue;
        const ScheduleEntry* sched = schedule_day_entry(t);
        const uint8_t* results = season_record.season_results[t];
        int met = 0, streak_outcome = -1;
        bool streak_open = true;
        int ten_w = 0, ten_l = 0, home_w = 0, home_l = 0, away_w = 0, away_l = 0;
        for (int i = length - 1; i >= 0; --i) {
            if (results[i] == NOT_PLAYED) continue;
            const int opp = sched[i].opponent & SCHED_TEAM;
            // The day finds the same game in the opponent's schedule, where it may sit at another
            // index. The higher of the two results wins; an equal one counts as a loss.
            const int j = find_schedule_game(opp, sched[i].day);
            const bool win = is_club(opp) && season_record.season_results[opp][j] < results[i];
            row.wins += win;
            if (met < 10) (win ? ten_w : ten_l)++;
            if (sched[i].opponent & SCHED_AWAY) (win ? away_w : away_l)++;
            else (win ? home_w : home_l)++;
            // The newest played game sets the kind of streak, and the first different outcome
            // closes it for good. Read backwards, W W L W gives 2 and L L L W gives -3.
            if (streak_outcome < 0) streak_outcome = win;
            if (streak_open) {
                if (win == (streak_outcome == 1)) row.streak += win ? 1 : -1;
                else streak_open = false;
            }
            ++met;
        }
        row.losses = games - row.wins;
        row.pct = row.wins * 1000 / games;
        // Two counts share one number: 7 wins and 3 losses give 7 + 3 * 256 = 775.
        row.last_ten = ten_w | ten_l << 8;
        row.home = home_w | home_l << 8;
        row.away = away_w | away_l << 8;
    }
    const int human = human_team();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            // Rows stay where they are and only order is sorted: higher pct first, then more wins,
            // so 6-2 goes ahead of 3-1 though both have 750. If the wins tie too, the human team
            // moves up.
            const StandingsRow& a = out[order[i]];
            const StandingsRow& b = out[order[j]];
            const bool swap = a.pct < b.pct || (a.pct == b.pct && a.wins < b.wins) ||
                              (a.pct == b.pct && a.wins == b.wins && teams[order[j]] == human);
            if (swap) std::swap(order[i], order[j]);
        }
    if (n == 0) return;
    const StandingsRow& leader = out[order[0]];
    for (int k = 0; k < n; ++k) {
        StandingsRow& row = out[k];
        // Against a leader at 10-5, a club at 8-6 gets 2 + 1 = 3 half games. The sum can be
        // negative when clubs have played different numbers of games, as for 10-4 behind a 3-1
        // leader (-7 + 3 = -4), and is then set to 0.
        const int gb = (leader.wins - row.wins) + (row.losses - leader.losses);
        row.games_behind = (k == order[0] || row.pct == leader.pct || gb < 0) ? 0 : gb;
    }
}

// Both clubs of a series use the same slot for a game, so no schedule lookup is needed here. Slots
// without a result for team_a are skipped. If either side is not a club, both counts stay 0.
void series_wins(int first_slot, int window, int team_a, int team_b, uint8_t* wins_a, uint8_t* wins_b) {
    *wins_a = *wins_b = 0;
    if (!is_club(team_a) || !is_club(team_b)) return;
    for (int s = first_slot; s < first_slot + window && s < GAME_SLOTS; ++s) {
        const uint8_t a = season_record.season_results[team_a][s];
        if (a == NOT_PLAYED) continue;
        if (season_record.season_results[team_b][s] < a) ++*wins_a;
        else ++*wins_b;
    }
}

void series_result(uint8_t* wins_a, int team_a, uint8_t* wins_b, int team_b, uint8_t* decided, uint8_t* winner,
                   int first_slot, int window) {
    series_wins(first_slot, window, team_a, team_b, wins_a, wins_b);
    // A majority decides the series: 3 wins of 5, or 4 of 7, the two window lengths in use here.
    const int need = window == 5 ? 3 : 4;
    *decided = (*wins_a >= need || *wins_b >= need) ? 1 : 0;
    *winner = *decided ? static_cast<uint8_t>(*wins_a > *wins_b ? team_a : team_b) : NO_TEAM;
}

void human_series_wins(uint8_t* own0, uint8_t* opp0, uint8_t* own1, uint8_t* opp1, uint8_t* own2, uint8_t* opp2) {
    uint8_t opp[3];
    current_playoff_opponents(&opp[0], &opp[1], &opp[2]);
    // The rounds follow the regular season in the result arrays. With a season length of 162 they
    // begin at slots 162, 167 and 174.
    const int length = season_length(), human = human_team();
    series_wins(length, 5, human, opp[0], own0, opp0);
    series_wins(length + 5, 7, human, opp[1], own1, opp1);
    series_wins(length + 12, 7, human, opp[2], own2, opp2);
}

void seed_league(uint8_t slots[4], uint8_t wins[4], int league) {
    static const int slot_of_division[3] = {0, 2, 1};  // West, Central, East
    StandingsRow rows[14];
    uint8_t order[14];
    uint8_t leaders[3];
    for (int d = 0; d < 3; ++d) {
        compute_standings(division_team_lists[league][d], division_sizes[d], rows, order);
        leaders[d] = division_team_lists[league][d][order[0]];
        slots[slot_of_division[d]] = leaders[d];
        wins[slot_of_division[d]] = static_cast<uint8_t>(rows[order[0]].wins);
    }
    compute_standings(league_team_lists[league], 14, rows, order);
    slots[3] = NO_TEAM;
    wins[3] = 0;
    // Four places are enough: the three leaders fill at most three of them, so one of the four is
    // another club.
    for (int k = 0; k < 4; ++k) {
        const uint8_t t = league_team_lists[league][order[k]];
        if (t != leaders[0] && t != leaders[1] && t != leaders[2]) {
            slots[3] = t;
            wins[3] = static_cast<uint8_t>(rows[order[k]].wins);
            break;
        }
    }
}

void refresh_bracket() {
    PlayoffBracket& b = season_record.playoff_bracket;
    // Seeds are taken while the first seeding byte is 0 and then kept, so later calls only update
    // the series. If the club in that slot had no wins, the next call seeds again.
    if (b.seed_wins[0] == 0) {
        for (int league = 0; league < 2; ++league) {
            uint8_t wins[4];
            seed_league(b.slots[league], wins, league);
            // Seeding bytes hold slots 0, 2, 1, 3.
            b.seed_wins[league * 4 + 0] = wins[0];
            b.seed_wins[league * 4 + 1] = wins[2];
            b.seed_wins[league * 4 + 2] = wins[1];
            b.seed_wins[league * 4 + 3] = wins[3];
        }
    }
    const int length = season_length();
    // Slots 0 and 1 meet, as do 2 and 3. Each league's first-round calls have to come before its
    // championship series, which takes its sides from round_winner; the final in turn reads both
    // champions.
    series_result(&b.wins_l2_01[0], b.slots[1][0], &b.wins_l2_01[1], b.slots[1][1], &b.decided[DEC_L2_01],
                  &b.round_winner[1][0], length, 5);
    series_result(&b.wins_l2_23[0], b.slots[1][2], &b.wins_l2_23[1], b.slots[1][3], &b.decided[DEC_L2_23],
                  &b.round_winner[1][1], length, 5);
    series_result(&b.wins_l2_cs[0], b.round_winner[1][0], &b.wins_l2_cs[1], b.round_winner[1][1], &b.decided[DEC_L2_CS],
                  &b.champion[1], length + 5, 7);
    series_result(&b.wins_l1_23[0], b.slots[0][2], &b.wins_l1_23[1], b.slots[0][3], &b.decided[DEC_L1_23],
                  &b.round_winner[0][1], length, 5);
    series_result(&b.wins_l1_01[0], b.slots[0][0], &b.wins_l1_01[1], b.slots[0][1], &b.decided[DEC_L1_01],
                  &b.round_winner[0][0], length, 5);
    series_result(&b.wins_l1_cs[0], b.round_winner[0][0], &b.wins_l1_cs[1], b.round_winner[0][1], &b.decided[DEC_L1_CS],
                  &b.champion[0], length + 5, 7);
    series_result(&b.wins_final[0], b.champion[1], &b.wins_final[1], b.champion[0], &b.decided[DEC_FINAL],
                  &b.final_winner, length + 12, 7);
}

// n has to be from 1 to 5, the size of the local tables. A rival who can still draw level keeps
// the race open: against 90 wins, 85 with 5 games left reach 90 and block the decision, while 85
// with 4 left do not.
uint8_t division_clinched(const uint8_t* teams, int n) {
    StandingsRow rows[5];
    uint8_t order[5];
    compute_standings(teams, n, rows, order);
    const uint8_t leader = teams[order[0]];
    if (regular_season_complete()) return leader;
    // Every rival, not only the runner-up: a lower club with more games left may pass him.
    for (int k = 1; k < n; ++k)
        if (rows[order[k]].wins + games_left(teams[order[k]]) >= rows[order[0]].wins) return NO_TEAM;
    return leader;
}

// first is an index into teams, not a place. It marks the best placed club outside the three
// winners, and the other non-winners are held against his wins by the same test as in
// division_clinched.
uint8_t wild_card_clinched(const uint8_t winners[3], const uint8_t* teams) {
    StandingsRow rows[14];
    uint8_t order[14];
    compute_standings(teams, 14, rows, order);
    auto winner = [&](uint8_t t) { return t == winners[0] || t == winners[1] || t == winners[2]; };
    int first = -1;
    for (int k = 0; k < 14 && first < 0; ++k)
        if (!winner(teams[order[k]])) first = order[k];
    if (first < 0) return NO_TEAM;
    if (regular_season_complete()) return teams[first];
    for (int k = 0; k < 14; ++k) {
        const int i = order[k];
        if (i == first || winner(teams[i])) continue;
        if (rows[i].wins + games_left(teams[i]) >= rows[first].wins) return NO_TEAM;
    }
    return teams[first];
}

void clinch_division(uint8_t* clinched, uint8_t* slot, const uint8_t* teams, int n, uint32_t* shown) {
    if (*clinched) return;
    const uint8_t leader = division_clinched(teams, n);
    if (leader == NO_TEAM) return;
    *clinched = 1;
    *slot = leader;
    announce("pix\\div.pcx", leader, ANNOUNCE_Y);
    *shown = 1;
}

void clinch_wild_card(const uint8_t winners[3], uint8_t* clinched, uint8_t* slot, const uint8_t* teams,
                      uint32_t* shown) {
    // The wild card depends on who won the divisions, so the race waits for all three. Entry 3 of
    // winners is not read, which lets the caller pass the bracket slots.
    if (*clinched || winners[0] == NO_TEAM || winners[1] == NO_TEAM || winners[2] == NO_TEAM) return;
    const uint8_t wild = wild_card_clinched(winners, teams);
    if (wild == NO_TEAM) return;
    *clinched = 1;
    *slot = wild;
    announce("pix\\dvpo.pcx", wild, ANNOUNCE_Y);
    *shown = 1;
}

void announce_series_winner(uint8_t* shown_flag, uint8_t winner, uint32_t* shown, const char* picture) {
    if (*shown_flag || winner == NO_TEAM) return;
    announce(picture, winner, ANNOUNCE_Y);
    *shown_flag = 1;
    *shown = 1;
}

int update_playoff_picture() {
    uint32_t shown = 0;
    PlayoffBracket& b = season_record.playoff_bracket;
    bool all_clinched = b.clinched_wild[0] && b.clinched_wild[1];
    for (const auto& league : b.clinched)
        for (uint8_t flag : league) all_clinched = all_clinched && flag;
    if (!all_clinched) {
        // Bracket slots: 0 West, 2 Central, 1 East.
        static const int slot_of_division[3] = {0, 2, 1};
        // The divisions go first so that a wild card can be clinched in the same call that settles
        // its league's last division.
        for (int league = 0; league < 2; ++league)
            for (int d = 0; d < 3; ++d)
                clinch_division(&b.clinched[league][d], &b.slots[league][slot_of_division[d]],
                                division_team_lists[league][d], division_sizes[d], &shown);
        // The wild-card flags come second league first.
        for (int league = 0; league < 2; ++league)
            clinch_wild_card(b.slots[league], &b.clinched_wild[1 - league], &b.slots[league][3],
                             league_team_lists[league], &shown);
    }
    if (!regular_season_complete()) return shown ? 1 : 0;

    if (!season_record.end_shown) {
        play_season_music();
        season_record.end_shown = 1;
        show_picture_with_text("pix\\endreg.pcx", "", ANNOUNCE_COLOUR, 320, ANNOUNCE_Y, 1);
        shown = 1;
    }
    uint8_t opp[3], own_w[3], opp_w[3];
    current_playoff_opponents(&opp[0], &opp[1], &opp[2]);
    human_series_wins(&own_w[0], &opp_w[0], &own_w[1], &opp_w[1], &own_w[2], &opp_w[2]);
    // The human team is out if it has no first-round opponent or if an opponent has won a series:
    // 3 games in the first round, 4 in the later ones.
    if (!b.human_out && (opp[0] == NO_TEAM || opp_w[0] >= 3 || opp_w[1] >= 4 || opp_w[2] >= 4)) {
        announce("pix\\luz.pcx", human_team(), ELIMINATED_Y);
        b.human_out = 1;
        shown = 1;
    }
    announce_series_winner(&b.shown_round1[0], b.round_winner[0][0], &shown, "PIX\\ARD1.PCX");
    announce_series_winner(&b.shown_round1[1], b.round_winner[0][1], &shown, "PIX\\ARD1.PCX");
    announce_series_winner(&b.shown_round1[2], b.round_winner[1][0], &shown, "PIX\\NRD1.PCX");
    announce_series_winner(&b.shown_round1[3], b.round_winner[1][1], &shown, "PIX\\NRD1.PCX");
    announce_series_winner(&b.shown_champion[0], b.champion[0], &shown, "pix\\alch.pcx");
    announce_series_winner(&b.shown_champion[1], b.champion[1], &shown, "pix\\nlch.pcx");
    announce_series_winner(&b.shown_champion[2], b.final_winner, &shown, "PIX\\WSWNR.PCX");
    // Setting human_out here as well keeps the elimination picture from following on a later call.
    if (b.final_winner != NO_TEAM) b.season_over = b.human_out = 1;
    return shown ? 1 : 0;
}

void draw_playoff_bracket() {
    const PlayoffBracket& b = season_record.playoff_bracket;
    const uint8_t* l1 = b.slots[0];
    const uint8_t* l2 = b.slots[1];
    // The leagues mirror each other, with slot 0 outermost. A series winner stands midway between
    // its two sides and higher up, so slots at x = 43 and 115 lead to 79. Each count belongs to
    // the series that the club plays from that position.
    draw_team_abbrev(l1[0], b.wins_l1_01[0], 43, 348, SHELL_BACK);
    draw_team_abbrev(l1[1], b.wins_l1_01[1], 115, 348, SHELL_BACK);
    draw_team_abbrev(l1[2], b.wins_l1_23[0], 187, 348, SHELL_BACK);
    draw_team_abbrev(l1[3], b.wins_l1_23[1], 259, 348, SHELL_BACK);
    draw_team_abbrev(b.round_winner[0][0], b.wins_l1_cs[0], 79, 294, SHELL_BACK);
    draw_team_abbrev(b.round_winner[0][1], b.wins_l1_cs[1], 223, 294, SHELL_BACK);
    draw_team_abbrev(b.champion[0], b.wins_final[1], 150, 250, SHELL_BACK);
    draw_team_abbrev(b.final_winner, -1, 320, 160, SHELL_BACK);
    draw_team_abbrev(b.champion[1], b.wins_final[0], 488, 250, SHELL_BACK);
    draw_team_abbrev(b.round_winner[1][1], b.wins_l2_cs[1], 416, 294, SHELL_BACK);
    draw_team_abbrev(b.round_winner[1][0], b.wins_l2_cs[0], 560, 294, SHELL_BACK);
    draw_team_abbrev(l2[3], b.wins_l2_23[1], 380, 348, SHELL_BACK);
    draw_team_abbrev(l2[2], b.wins_l2_23[0], 452, 348, SHELL_BACK);
    draw_team_abbrev(l2[1], b.wins_l2_01[1], 524, 348, SHELL_BACK);
    draw_team_abbrev(l2[0], b.wins_l2_01[0], 596, 348, SHELL_BACK);
}

void show_playoff_bracket() {
    pcx_to_bkgnd("pix\\playoffs.pcx", 0);
    refresh_bracket();
    draw_playoff_bracket();
    menu_clear_all();
    build_menu(menu_playoff_bracket, &menu_nodes);
}
