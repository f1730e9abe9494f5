// Standings, series, the races and the bracket, and the season's schedule and play-off
// lookups they stand on, over scripted 13-game seasons.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "foundation/teams.h"
#include "frontend/calendar.h"
#include "frontend/main_menu.h"
#include "frontend/season_slots.h"
#include "frontend/standings_screen.h"
#include "frontend/text.h"
#include "match/match_setup.h"
#include "league/season_days.h"
#include "league/standings.h"
#include "tests/support/league_env.h"

namespace {

class Season : public testenv::LeagueTest {
protected:
    // Club t's game `slot` with the runs of both sides, posted as the season does.
    void play(int t, int slot, int runs, int opp_runs) {
        const ScheduleEntry& e = schedule_day_entry(t)[slot];
        const int o = e.opponent & SCHED_TEAM;
        const int j = schedule_index_of_day(o, e.day);
        ASSERT_GE(j, 0);
        season_record.season_results[t][slot] = static_cast<uint8_t>(runs);
        season_record.season_results[o][j] = static_cast<uint8_t>(opp_runs);
        ++season_record.games_played[t];
        ++season_record.games_played[o];
    }
    // Every regular-season game, the lower id (or the higher) winning 5-2.
    void play_season_lower_id_wins(bool lower = true) {
        for (int t = 0; t < CLUB_COUNT; ++t)
            for (int s = 0; s < season_length(); ++s) {
                if (season_record.season_results[t][s] != NOT_PLAYED) continue;
                const int o = schedule_day_entry(t)[s].opponent & SCHED_TEAM;
                const bool t_wins = (t < o) == lower;
                play(t, s, t_wins ? 5 : 2, t_wins ? 2 : 5);
            }
    }
    // The pictures shown since the last call, as "picture team-city" texts.
    std::vector<std::string> pictures() {
        std::vector<std::string> out;
        for (const PictureCall& c : show_picture_with_text_calls) {
            out.push_back(c.text.empty() ? c.picture : c.picture + " " + c.text);
            EXPECT_EQ(c.x, 320 - shell_text_width(c.text.c_str(), 3) / 2) << c.picture;
        }
        show_picture_with_text_calls.clear();
        return out;
    }
    static std::string city(int team) {
        std::string s = team_city_names[team];
        for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return s;
    }
    void play_series(int a, int b, int first_slot, int a_wins, int b_wins) {
        int s = first_slot;
        for (int k = 0; k < a_wins; ++k, ++s) set_playoff(a, b, s, 4, 1);
        for (int k = 0; k < b_wins; ++k, ++s) set_playoff(a, b, s, 1, 4);
    }
    void set_playoff(int a, int b, int slot, int ra, int rb) {
        season_record.season_results[a][slot] = static_cast<uint8_t>(ra);
        season_record.season_results[b][slot] = static_cast<uint8_t>(rb);
    }
};

TEST_F(Season, TheScheduleLooksAtTheSeasonsGamesOnly) {
    const ScheduleEntry* row = schedule_day_entry(0);
    EXPECT_EQ(find_schedule_game(0, row[5].day), 5);
    EXPECT_EQ(find_schedule_game(0, 1), 0);  // no game that day
    EXPECT_EQ(schedule_index_of_day(0, 1), -1);
    EXPECT_EQ(find_schedule_game(0, 0), 0);  // the game at index 0
    EXPECT_EQ(find_schedule_game(40, 0), 0);
    EXPECT_EQ(team_season_done(28), 1);      // no club past 27 is read
    EXPECT_EQ(regular_season_complete_check(), 0);
    play_season_lower_id_wins();
    EXPECT_EQ(regular_season_complete_check(), 1);
    season_record.current_day = 0;
    EXPECT_EQ(team_games_to_date(5), 0);
    season_record.current_day = 25;
    EXPECT_EQ(team_games_to_date(5), 3);  // days 0, 12 and 24
    EXPECT_EQ(team_games_to_date(NO_PLAYER), 0);
}

TEST_F(Season, StandingsCountWinsStreaksAndTheHumanTeamFirstOnATie) {
    // Clubs 2 and 3 of the West: identical records; club 3 is the human team.
    game_options.team1 = 3;
    const uint8_t west[4] = {0, 1, 2, 3};
    for (int s = 0; s < 4; ++s) play(2, s, 3, 1);
    StandingsRow rows[4];
    uint8_t order[4];
    compute_standings(west, 4, rows, order);
    // Club 2 won its first four games; its opponents lost one each.
    EXPECT_EQ(rows[2].wins, 4);
    EXPECT_EQ(rows[2].pct, 1000);
    EXPECT_EQ(rows[2].streak, 4);
    EXPECT_EQ(rows[2].last_ten, 4);
    EXPECT_EQ(west[order[0]], 2);
    // A club without games has every value 0 and behind 0.
    const uint8_t idle[1] = {27};
    StandingsRow idle_row;
    uint8_t idle_order[1];
    season_record.games_played[27] = 0;
    compute_standings(idle, 1, &idle_row, idle_order);
    EXPECT_EQ(idle_row.wins | idle_row.losses | idle_row.pct | idle_row.streak, 0);

    Init_Stats_For_Season();
    play(2, 0, 3, 1);  // club 2 beats club 0 ...
    play(3, 0, 1, 3);  // ... club 3 loses to club 12,
    play(3, 1, 3, 1);  // beats club 0,
    play(2, 1, 1, 3);  // and club 2 loses to club 1: clubs 2 and 3 are both 1-1
    compute_standings(west, 4, rows, order);
    ASSERT_EQ(rows[2].pct, rows[3].pct);
    EXPECT_EQ(west[order[0]], 1);
    EXPECT_EQ(west[order[1]], 3);  // the human team goes before its equal
    EXPECT_EQ(west[order[2]], 2);
    EXPECT_EQ(west[order[3]], 0);
    EXPECT_EQ(rows[2].streak, -1);
    EXPECT_EQ(rows[3].streak, 1);
    EXPECT_EQ(rows[3].last_ten, 1 | 1 << 8);
}

TEST_F(Season, GamesBehindAreHalfGames) {
    const uint8_t list[2] = {0, 1};
    play(0, 0, 5, 1);
    play(0, 1, 5, 1);
    play(1, 0, 1, 5);
    StandingsRow rows[2];
    uint8_t order[2];
    compute_standings(list, 2, rows, order);
    EXPECT_EQ(rows[0].games_behind, 0);
    EXPECT_EQ(rows[1].games_behind, (2 - 0) + (1 - 0));  // three half games
}

TEST_F(Season, SeriesAreDecidedAtThreeAndFourWins) {
    const int L = season_length();
    struct Case { int window, a_wins, b_wins, decided; uint8_t winner; } cases[] = {
        {5, 3, 0, 1, 0}, {5, 2, 2, 0, NO_TEAM}, {5, 2, 3, 1, 1}, {7, 3, 3, 0, NO_TEAM}, {7, 4, 2, 1, 0},
    };
    for (const Case& c : cases) {
        Init_Stats_For_Season();
        play_series(0, 1, L, c.a_wins, c.b_wins);
        uint8_t wa, wb, decided, winner;
        series_result(&wa, 0, &wb, 1, &decided, &winner, L, c.window);
        EXPECT_EQ(wa, c.a_wins);
        EXPECT_EQ(wb, c.b_wins);
        EXPECT_EQ(decided, c.decided) << c.window << " " << c.a_wins << "-" << c.b_wins;
        EXPECT_EQ(winner, c.winner);
    }
    uint8_t wa = 9, wb = 9, decided, winner;
    series_result(&wa, NO_TEAM, &wb, 1, &decided, &winner, L, 5);
    EXPECT_EQ(wa + wb, 0);
    EXPECT_EQ(winner, NO_TEAM);
}

TEST_F(Season, ADivisionIsClinchedOnlyWhenNoRivalCanReachTheLeader) {
    game_options.season_length = 2;  // 52 games: room for the races
    Init_Stats_For_Season();
    const uint8_t* west = division_team_lists[0][DIV_WEST];
    // Leader club 0: 30 wins in 47; club 1: 24 in 47 (5 left); club 2: 20 in 40 (12 left).
    auto record = [](int t, int wins, int games) {
        for (int s = 0; s < games; ++s) season_record.season_results[t][s] = static_cast<uint8_t>(s < wins ? 9 : 0);
        season_record.games_played[t] = static_cast<uint8_t>(games);
    };
    for (int t = 0; t < CLUB_COUNT; ++t) record(t, 0, 40);
    record(0, 30, 47);
    record(1, 24, 47);
    EXPECT_EQ(division_clinched(west, 4), 0);   // six ahead of five games left
    record(1, 25, 47);
    EXPECT_EQ(division_clinched(west, 4), NO_TEAM);  // five ahead is not enough
    record(1, 24, 47);
    record(2, 19, 40);
    EXPECT_EQ(division_clinched(west, 4), NO_TEAM);  // the third club has twelve left
}

TEST_F(Season, AClinchIsAnnouncedOnceWithTheClubsCity) {
    game_options.season_length = 2;
    Init_Stats_For_Season();
    show_picture_with_text_calls.clear();
    // Everyone else scores nothing and wins nothing; club 2 wins its first 47.
    for (int t = 0; t < CLUB_COUNT; ++t) {
        for (int s = 0; s < 52; ++s) season_record.season_results[t][s] = 0;
        season_record.games_played[t] = 40;
    }
    for (int s = 0; s < 52; ++s) season_record.season_results[2][s] = s < 47 ? 9 : NOT_PLAYED;
    season_record.games_played[2] = 47;
    uint8_t flag = 0, slot = NO_TEAM;
    uint32_t shown = 0;
    clinch_division(&flag, &slot, division_team_lists[0][DIV_WEST], 4, &shown);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(shown, 1u);
    EXPECT_EQ(pictures(), std::vector<std::string>({"pix\\div.pcx " + city(2)}));
    shown = 0;
    clinch_division(&flag, &slot, division_team_lists[0][DIV_WEST], 4, &shown);
    EXPECT_EQ(shown, 0u);
    EXPECT_TRUE(pictures().empty());

    // The wild card waits for the three division winners.
    uint8_t winners[3] = {2, NO_TEAM, NO_TEAM}, wild = 0, wild_slot = NO_TEAM;
    clinch_wild_card(winners, &wild, &wild_slot, league_team_lists[0], &shown);
    EXPECT_EQ(wild, 0);
    EXPECT_TRUE(pictures().empty());
}

TEST_F(Season, ThePlayOffPictureOverAScriptedSeasonsEnd) {
    show_picture_with_text_calls.clear();
    EXPECT_EQ(update_playoff_picture(), 0);  // nothing is decided on the first day
    EXPECT_TRUE(pictures().empty());
    play_season_lower_id_wins();
    EXPECT_EQ(update_playoff_picture(), 1);
    EXPECT_EQ(pictures(), std::vector<std::string>({
                              "pix\\div.pcx " + city(0), "pix\\div.pcx " + city(4), "pix\\div.pcx " + city(7),
                              "pix\\div.pcx " + city(14), "pix\\div.pcx " + city(19), "pix\\div.pcx " + city(18),
                              "pix\\dvpo.pcx " + city(1), "pix\\dvpo.pcx " + city(15), "pix\\endreg.pcx",
                          }));
    const PlayoffBracket& b = season_record.playoff_bracket;
    EXPECT_EQ(season_record.end_shown, 1);
    EXPECT_EQ(b.slots[0][3], 1);
    EXPECT_EQ(b.clinched_wild[0], 1);
    EXPECT_EQ(b.clinched_wild[1], 1);
    EXPECT_EQ(update_playoff_picture(), 0);  // each is shown once
    EXPECT_TRUE(pictures().empty());

    // The human team (club 0) is swept in the first round.
    const int L = season_length();
    play_series(0, 7, L, 0, 3);
    play_series(4, 1, L, 3, 1);
    play_series(14, 18, L, 3, 0);
    play_series(19, 15, L, 3, 2);
    EXPECT_EQ(update_playoff_picture(), 1);
    const std::vector<PictureCall> calls = show_picture_with_text_calls;
    EXPECT_EQ(pictures(), std::vector<std::string>({"pix\\luz.pcx " + city(0), "PIX\\ARD1.PCX " + city(7),
                                                    "PIX\\ARD1.PCX " + city(4), "PIX\\NRD1.PCX " + city(14),
                                                    "PIX\\NRD1.PCX " + city(19)}));
    EXPECT_EQ(calls[0].y, 170);
    EXPECT_EQ(calls[1].y, 140);
    EXPECT_EQ(b.human_out, 1);
    EXPECT_EQ(b.season_over, 0);

    play_series(7, 4, L + 5, 4, 0);
    play_series(14, 19, L + 5, 4, 3);
    EXPECT_EQ(update_playoff_picture(), 1);
    EXPECT_EQ(pictures(), std::vector<std::string>({"pix\\alch.pcx " + city(7), "pix\\nlch.pcx " + city(14)}));
    play_series(14, 7, L + 12, 4, 2);
    EXPECT_EQ(update_playoff_picture(), 1);
    EXPECT_EQ(pictures(), std::vector<std::string>({"PIX\\WSWNR.PCX " + city(14)}));
    EXPECT_EQ(b.season_over, 1);
    EXPECT_EQ(update_playoff_picture(), 0);
}

TEST_F(Season, TheHumanTeamOutOfThePlayOffsIsToldAtTheSeasonsEnd) {
    game_options.team1 = 2;
    play_season_lower_id_wins();
    update_playoff_picture();
    const std::vector<std::string> shown = pictures();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "pix\\luz.pcx " + city(2));
    EXPECT_EQ(season_record.playoff_bracket.human_out, 1);
}

TEST_F(Season, TwoSeasonsInARowEachSeedTheirOwnBracket) {
    play_season_lower_id_wins();
    update_playoff_picture();
    const int L = season_length();
    play_series(0, 7, L, 3, 0);
    update_playoff_picture();
    pictures();
    PlayoffBracket& b = season_record.playoff_bracket;
    ASSERT_EQ(b.seed_wins[0], 13);

    Init_Stats_For_Season();
    setup_new_season();
    for (int i = 0; i < 11; ++i) EXPECT_EQ(reinterpret_cast<const uint8_t*>(&b)[i], NO_TEAM) << i;
    EXPECT_EQ(b.seed_wins[0], 0);
    EXPECT_EQ(b.clinched[0][0], 0);
    EXPECT_EQ(b.clinched_wild[1], 0);
    EXPECT_EQ(b.shown_round1[0], 0);
    EXPECT_EQ(b.wins_l1_01[0], 0);
    EXPECT_EQ(season_record.end_shown, 0);

    // The second season the higher ids win: West goes to club 3 with 3 wins.
    play_season_lower_id_wins(false);
    EXPECT_EQ(update_playoff_picture(), 1);
    EXPECT_EQ(pictures().front(), "pix\\div.pcx " + city(3));
    EXPECT_EQ(b.slots[0][0], 3);
    EXPECT_EQ(b.slots[0][2], 13);
    EXPECT_EQ(b.slots[0][1], 11);
    EXPECT_EQ(b.slots[0][3], 12);
    EXPECT_EQ(b.seed_wins[0], 3);
    EXPECT_EQ(season_record.end_shown, 1);
}

TEST_F(Season, TheNextOpponentTheParkAndWhoBatsFirst) {
    // Club 0 opens at club 2 and then has club 3 at home.
    set_next_opponent();
    EXPECT_EQ(game_options.team2, 2);
    EXPECT_EQ(game_options.park_team, 2);
    EXPECT_EQ(visiting_side, 0);
    play(0, 0, 3, 1);
    season_record.season_rosters[3][0] &= ~LINEUP_MARK;
    set_next_opponent();
    EXPECT_EQ(game_options.team2, 3);
    EXPECT_EQ(game_options.park_team, 0);
    EXPECT_EQ(visiting_side, 1);
    EXPECT_NE(season_record.season_rosters[3][0] & LINEUP_MARK, 0);  // both line-ups are fitted

    // Club 0 has played all its games while others have not: nothing changes.
    for (int s = 1; s < season_length(); ++s) play(0, s, 3, 1);
    season_record.season_rosters[3][0] &= ~LINEUP_MARK;
    set_next_opponent();
    EXPECT_EQ(game_options.team2, 3);
    EXPECT_EQ(game_options.park_team, 0);
    EXPECT_EQ(season_record.season_rosters[3][0] & LINEUP_MARK, 0);

    // The play-offs: round 0 against club 7, games 1-2 in its park, game 3 at home.
    play_season_lower_id_wins();
    season_record.current_day = 183;
    set_next_opponent();
    EXPECT_EQ(game_options.team2, 7);
    EXPECT_EQ(game_options.park_team, 7);
    EXPECT_EQ(visiting_side, 0);
    season_record.current_day = 185;
    set_next_opponent();
    EXPECT_EQ(game_options.park_team, 0);
    EXPECT_EQ(visiting_side, 1);

    // A human team without an opponent in the round leaves the options as they are.
    game_options.team1 = 2;
    set_next_opponent();
    EXPECT_EQ(game_options.team2, 7);
    EXPECT_EQ(game_options.park_team, 0);
}

TEST_F(Season, ABracketSeededAtTheSeasonsEndRunsItsSeries) {
    play_season_lower_id_wins();
    refresh_bracket();
    PlayoffBracket& b = season_record.playoff_bracket;
    EXPECT_EQ(b.slots[0][0], 0);  // West
    EXPECT_EQ(b.slots[0][1], 7);  // East
    EXPECT_EQ(b.slots[0][2], 4);  // Central
    EXPECT_EQ(b.slots[0][3], 1);  // wild card
    EXPECT_EQ(b.slots[1][0], 14);
    EXPECT_EQ(b.slots[1][1], 18);
    EXPECT_EQ(b.slots[1][2], 19);
    EXPECT_EQ(b.slots[1][3], 15);
    EXPECT_EQ(b.seed_wins[0], 13);
    EXPECT_EQ(seed_wins(1), b.seed_wins[3]);
    EXPECT_EQ(is_wild_card(1), 1);
    EXPECT_EQ(is_wild_card(0), 0);

    const int L = season_length();
    play_series(0, 7, L, 3, 1);
    play_series(1, 4, L, 1, 3);
    refresh_bracket();
    EXPECT_EQ(b.round_winner[0][0], 0);
    EXPECT_EQ(b.round_winner[0][1], 4);
    EXPECT_EQ(b.decided[DEC_L1_01], 1);
    EXPECT_EQ(b.wins_l1_01[0], 3);
    EXPECT_EQ(playoff_opponent(0, 0), 7);
    EXPECT_EQ(playoff_opponent(0, 1), 4);
    EXPECT_EQ(playoff_opponent(7, 1), NO_TEAM);
    // A second refresh derives the same from the results; the seeds stay.
    b.round_winner[0][0] = NO_TEAM;
    refresh_bracket();
    EXPECT_EQ(b.round_winner[0][0], 0);
    EXPECT_EQ(b.seed_wins[0], 13);
}

TEST_F(Season, TheHigherSeedHasItsPatternOfHomeGames) {
    PlayoffBracket& b = season_record.playoff_bracket;
    b.slots[0][0] = 0, b.slots[0][1] = 7, b.slots[0][2] = 4, b.slots[0][3] = 1;
    b.seed_wins[0] = 10, b.seed_wins[2] = 8, b.seed_wins[1] = 9, b.seed_wins[3] = 11;
    struct Case { int round; int a, b; const char* home; } cases[] = {
        {1, 0, 7, "1100011"},  // higher seed: games 1, 2, 6, 7
        {1, 7, 0, "0011100"},
        {0, 0, 7, "00111"},    // round 0's five: games 3, 4, 5
        {0, 7, 0, "11000"},
        {0, 1, 4, "11000"},    // the wild card is the lower seed whatever its wins
        {0, 4, 1, "00111"},
        {2, 0, 14, "0011100"}, // the final: the second league's champion as the higher
        {2, 14, 0, "1100011"},
    };
    for (const Case& c : cases) {
        std::string got;
        for (int g = 0; c.home[g]; ++g) got += static_cast<char>('0' + series_home_flag(c.round, g, c.a, c.b));
        EXPECT_EQ(got, c.home) << "round " << c.round << " " << c.a << " v " << c.b;
    }
}

TEST_F(Season, ThePlayOffSlotsOfTheHumanTeam) {
    play_season_lower_id_wins();
    refresh_bracket();
    const int L = season_length();
    season_record.current_day = 183;
    uint32_t opp;
    uint8_t home, no_game;
    get_schedule_entry(&opp, &home, L, &no_game);
    EXPECT_EQ(opp, 7u);
    EXPECT_EQ(home, 0);  // game 1 of round 0 is the lower seed's
    EXPECT_EQ(no_game, 0);
    get_schedule_entry(&opp, &home, 0, &no_game);
    EXPECT_EQ(opp, static_cast<uint32_t>(schedule_day_entry(0)[0].opponent & SCHED_TEAM));
    // A sweep: once the calendar is in round 1, games 4 and 5 of round 0 are no games.
    play_series(0, 7, L, 3, 0);
    season_record.current_day = 189;
    get_schedule_entry(&opp, &home, L + 3, &no_game);
    EXPECT_EQ(no_game, 1);
    get_schedule_entry(&opp, &home, L + 2, &no_game);
    EXPECT_EQ(no_game, 0);

    uint8_t round, day, calendar;
    playoff_day_info(&round, &day, &calendar);
    EXPECT_EQ(round, 1);
    EXPECT_EQ(day, 0);
    EXPECT_EQ(calendar, 189);
    EXPECT_EQ(next_game_slot(0), L + 5);
}

TEST_F(Season, NextSlotsAndWhetherTheSimulationGoesOn) {
    EXPECT_EQ(next_game_slot(0), 0);
    play(0, 0, 3, 2);
    EXPECT_EQ(next_game_slot(0), 1);
    uint8_t a, b;
    get_series_days(0, schedule_day_entry(0)[1].opponent & SCHED_TEAM, &a, &b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(schedule_day_entry(schedule_day_entry(0)[1].opponent & SCHED_TEAM)[b].day, schedule_day_entry(0)[1].day);

    EXPECT_EQ(simulation_continues(), 0);   // the user plays his next game
    season_record.game_choice_flags[1] = 1;
    EXPECT_EQ(simulation_continues(), 1);
    season_record.playoff_bracket.human_out = 1;
    EXPECT_EQ(simulation_continues(), 1);
    season_record.playoff_bracket.season_over = 1;
    EXPECT_EQ(simulation_continues(), 0);
}

TEST_F(Season, CalendarCellsAndDates) {
    uint16_t dom, month;
    season_day_to_date(0, &dom, &month);
    EXPECT_EQ(month, 0);
    EXPECT_EQ(dom, 0);
    season_day_to_date(99, &dom, &month);
    EXPECT_EQ(month, 3);  // July
    EXPECT_EQ(dom, 8);
    season_day_to_date(183, &dom, &month);
    EXPECT_EQ(month, 6);
    uint16_t x, y;
    calendar_cell_xy(9, &x, &y);
    EXPECT_EQ(x, 2 * 81 + 38);
    EXPECT_EQ(y, 1 * 48 + 87);
    season_slot_cell(1, &x, &y);  // club 0's game 1 on day 12: April 13th, cell 2 + 12
    EXPECT_EQ(x, 14 % 7 * 81 + 38);
    EXPECT_EQ(y, 14 / 7 * 48 + 87);
    season_slot_cell(season_length() + 5, &x, &y);  // the first championship game: cell 9
    EXPECT_EQ(x, 2 * 81 + 38);
    EXPECT_EQ(season_last_slot(), 13 + 19);
}

}  // namespace
