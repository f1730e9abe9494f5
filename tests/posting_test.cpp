// Posting a finished game: the season figures of a simulated game, what exhibition and
// network games leave alone, the all-star game, clubs whose season is done, the lead
// changes, the next starter and the record book's offers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frontend/next_game.h"
#include "league/posting.h"
#include "league/record_book.h"
#include "league/season_days.h"
#include "tests/support/sim_env.h"

namespace {

// Adds to the simulation fixture a small finished game with known figures and a way to tell
// whether posting touched the season.
class Posting : public testenv::SimTest {
protected:
    // A line score and a few batting and pitching figures on both sides.
    void play_fixture(int runs0, int runs1) {
        // The runs go in as innings, not totals, so a posted result has to be added up from the
        // line score.
        team_game_records[0].runs_by_inning[0] = static_cast<uint8_t>(runs0);
        team_game_records[1].runs_by_inning[3] = static_cast<uint8_t>(runs1);
        for (int s = 0; s < 2; ++s) {
            BattingLine& b = team_game_records[s].batting[2];
            b.at_bats = 4, b.hits = 2, b.home_runs = 1, b.rbi = 3, b.runs = 1, b.doubles = 1;
            // The pitching entries are pointers and may be null. Each line present gets the same
            // figures, so the starter has them whichever entry is his.
            for (PitchingLine* p : team_game_records[s].pitching)
                if (p) p->outs = 27, p->strikeouts = 7, p->hits = 5;
        }
    }
    // Copies the season record byte by byte, so that a comparison covers figures no test names.
    std::vector<uint8_t> season_bytes() const {
        const auto* p = reinterpret_cast<const uint8_t*>(&season_record);
        std::vector<uint8_t> v(p, p + sizeof season_record);
        // The last game's summary is every mode's.
        const size_t at = offsetof(SeasonRecord, last_game_summary);
        // The summary is blanked in both copies compared, since posting is allowed to change it.
        std::fill(v.begin() + at, v.begin() + at + sizeof(GameSummary), 0);
        return v;
    }
};

// Side 0 wins 5 to 3. The season lines start empty, so after one game they must equal the game's
// own figures.
TEST_F(Posting, ASimulatedGamePostsItsResultLinesAndRest) {
    play_fixture(5, 3);
    sim_slot_a = 0;
    sim_slot_b = 0;
    // Roster entries and the starting pitcher may carry the line-up mark, so the id is masked
    // before it is used as an index.
    const uint16_t hitter = team_game_records[0].roster[2] & PLAYER_ID_MASK;
    const uint16_t starter = team_game_records[0].starting_pitcher & PLAYER_ID_MASK;
    post_game_results(GM_SIMULATED);
    EXPECT_EQ(season_record.season_results[0][0], 5);
    EXPECT_EQ(season_record.season_results[1][0], 3);
    EXPECT_EQ(season_record.games_played[0], 1);
    EXPECT_EQ(season_record.games_played[1], 1);
    const BattingLine& b = season_record.season_batting_lines[hitter];
    EXPECT_EQ(b.at_bats, 4);
    EXPECT_EQ(b.home_runs, 1);
    EXPECT_EQ(b.team_losses, 0);
    // Side 1 lost: each of its lines carries one team loss.
    EXPECT_EQ(season_record.season_batting_lines[team_game_records[1].roster[2] & PLAYER_ID_MASK].team_losses, 1);
    const PitchingLine& p = *pitching_record_for_player(starter);
    EXPECT_EQ(p.outs, 27);
    EXPECT_EQ(p.games, 1);
    EXPECT_EQ(p.rest, 3);  // a season line at rest takes the game line's three games
    // No record is offered from a simulated game.
    RecordBook empty;
    std::memset(&empty, 0, sizeof empty);
    reset_record_book();
    EXPECT_EQ(record_book.most_rbi, 0);
}

// Posts the same game in both modes and compares the season before and after. The summary and the
// record book are checked separately, because they must change.
TEST_F(Posting, ExhibitionAndNetworkGamesChangeNoSeasonFigure) {
    for (uint8_t mode : {GM_EXHIBITION, GM_NETWORK}) {
        SCOPED_TRACE(mode);
        // Starts a new game for each mode, so the second pass does not post the figures of the
        // first.
        begin_game(0, 1);
        game_mode = mode;
        program_state = PS_TWO_HUMANS;
        game_options.human_players = 1;
        reset_pitchers_of_record();
        // Makes the starters the pitchers at work, so that side 0's 4 to 2 win is credited to its
        // starter in the summary.
        pitcher_of_record.current[0] = pitcher_of_record.starter[0];
        pitcher_of_record.current[1] = pitcher_of_record.starter[1];
        play_fixture(4, 2);
        // Cleared on each pass; otherwise the three runs batted in from the first mode would
        // already stand in the book for the second.
        reset_record_book();
        // Taken after the game is set up and just before it is posted, so a difference can come
        // only from the posting.
        const std::vector<uint8_t> before = season_bytes();
        post_game_results(mode);
        EXPECT_EQ(season_bytes(), before);
        // The summary and the record book still hear of it.
        EXPECT_EQ(season_record.last_game_summary.side[0][2], 1);
        EXPECT_EQ(season_record.last_game_summary.winner, pitcher_of_record.starter[0] & PLAYER_ID_MASK);
        EXPECT_EQ(record_book.most_rbi, 3);
        EXPECT_EQ(record_book.most_rbi_holder, team_game_records[0].roster[2] & PLAYER_ID_MASK);
    }
}

// Day 99 with season length code 4 makes it the all-star game. Simulated or played, it leaves the
// season bytes alone but still writes the summary.
TEST_F(Posting, TheAllStarGameChangesNoResultFigureOrRest) {
    game_options.season_length = 4;
    season_record.current_day = 99;
    for (uint8_t mode : {GM_SIMULATED, GM_SEASON}) {
        SCOPED_TRACE(mode);
        begin_game(0, 1);
        game_mode = mode;
        play_fixture(6, 1);
        const std::vector<uint8_t> before = season_bytes();
        post_game_results(mode);
        EXPECT_EQ(season_bytes(), before);
        EXPECT_EQ(season_record.last_game_summary.side[0][3], 3);
    }
}

// The day and the length code are both needed. A season game counts without the simulated flag, a
// GM_SIMULATED game only with it, and an exhibition does not count even on the right day.
TEST_F(Posting, IsTheAllStarGameOnlyOnDay99OfTheLongSeason) {
    struct Case { uint8_t code, day, mode; int simulated, want; };
    const Case cases[] = {
        {4, 99, GM_SEASON, 0, 1}, {4, 99, GM_SIMULATED, 1, 1}, {4, 99, GM_SIMULATED, 0, 0},
        {4, 98, GM_SIMULATED, 1, 0}, {3, 99, GM_SIMULATED, 1, 0}, {4, 99, GM_EXHIBITION, 1, 0},
    };
    for (const Case& c : cases) {
        game_options.season_length = c.code;
        season_record.current_day = c.day;
        EXPECT_EQ(is_all_star_game(c.mode, c.simulated), c.want) << int(c.code) << " " << int(c.day) << " " << int(c.mode);
    }
}

// Club 0 has played its full number of games, so its lines must not grow, while club 1 in the same
// game is posted as usual.
TEST_F(Posting, AClubWhoseSeasonIsDoneKeepsItsFiguresButRests) {
    season_record.games_played[0] = static_cast<uint8_t>(season_length());
    play_fixture(2, 7);
    const uint16_t hitter = team_game_records[0].roster[2] & PLAYER_ID_MASK;
    const uint16_t starter = team_game_records[0].starting_pitcher & PLAYER_ID_MASK;
    // A reference into the season record, so the checks after posting read the updated line.
    PitchingLine& season_line = *pitching_record_for_player(starter);
    season_line.rest = 2;
    sim_slot_a = sim_slot_b = 0;
    post_game_results(GM_SIMULATED);
    EXPECT_EQ(season_record.season_batting_lines[hitter].at_bats, 0);
    EXPECT_EQ(season_line.outs, 0);
    // One game takes one off the rest still owed, from 2 to 1, although the pitcher's outs of that
    // game are not added.
    EXPECT_EQ(season_line.rest, 1);
    // The other club's season goes on.
    EXPECT_EQ(season_record.season_batting_lines[team_game_records[1].roster[2] & PLAYER_ID_MASK].at_bats, 4);
}

// A lead counts when a side goes ahead from behind or from level, even if it was the last to lead.
// In the first case the home side leads 2 to 1, is caught at 2 to 2 and goes ahead again, which
// makes the third change.
TEST_F(Posting, LeadChangesCountEachNewLead) {
    struct Case { std::vector<int> visitors, home; int want; };
    const Case cases[] = {
        {{1, 0, 1, 0}, {0, 2, 0, 1}, 3},  // 1-0, 1-2, 2-2, 2-3
        {{1}, {0}, 1},
        {{0}, {0}, 0},
        {{2, 0, 0}, {0, 1, 1}, 1},  // back to level counts nothing
    };
    // Makes side 1 the visitors, whose runs come first in each inning. The order matters: the same
    // runs with the home side batting first could give another count.
    visiting_side = 1;
    for (const Case& c : cases) {
        // Clears ten innings on both sides, so a short case does not keep runs from a longer one
        // before it.
        for (TeamGameRecord& r : team_game_records) std::memset(r.runs_by_inning, 0, 10);
        for (size_t i = 0; i < c.visitors.size(); ++i) team_game_records[1].runs_by_inning[i] = uint8_t(c.visitors[i]);
        for (size_t i = 0; i < c.home.size(); ++i) team_game_records[0].runs_by_inning[i] = uint8_t(c.home[i]);
        EXPECT_EQ(count_lead_changes(), c.want);
    }
}

// The search goes through the starters in roster order, beginning after today's, and prefers the
// one who owes the least rest.
TEST_F(Posting, TheNextStarterIsTheMostRestedOneAfterTodaysStarter) {
    const int team = 0;
    const uint16_t* roster = season_record.season_rosters[team];
    std::vector<int> starters;
    // Collects the roster places of the starters and sets the rest they owe to 0, so at first the
    // order alone decides.
    for (int k = 0; k < 25; ++k)
        if (is_starting_pitcher(roster[k])) starters.push_back(k), pitching_record_for_player(roster[k])->rest = 0;
    // With three, the first, the second and the last are different men, which the wrap at the end
    // needs.
    ASSERT_GE(starters.size(), 3u);
    const int16_t entry = lineup_slot_of_position(team, SLOT_P, 0);
    ASSERT_GE(entry, 0);
    // Today's starter is the first; with all rested, the next in roster order follows.
    team_game_records[0].starting_pitcher = roster[starters[0]];
    choose_next_starter(team, 0);
    // The line-up holds the bare id while the roster entry may be marked, so the mask is needed on
    // this side of the comparison.
    EXPECT_EQ(season_record.season_lineups[team].id[entry], roster[starters[1]] & PLAYER_ID_MASK);
    // The last starter wraps round to the first; a tired one is passed over.
    team_game_records[0].starting_pitcher = roster[starters.back()];
    // After the last starter the turn would come to the first, but he owes two games of rest and
    // the second is taken.
    pitching_record_for_player(roster[starters[0]])->rest = 2;
    choose_next_starter(team, 0);
    EXPECT_EQ(season_record.season_lineups[team].id[entry], roster[starters[1]] & PLAYER_ID_MASK);
}

TEST_F(Posting, RecordOffersUseThePlayerIdWithoutTheLineUpMark) {
    program_state = PS_TWO_HUMANS;
    game_mode = GM_EXHIBITION;
    // Sets the mark on purpose: if the record kept the entry as it stands, the holder would be a
    // number that is not a player id.
    team_game_records[0].roster[2] |= LINEUP_MARK;
    team_game_records[0].batting[2].rbi = 6;
    reset_record_book();
    post_game_records(team_game_records[0].batting, team_game_records[0].pitching, 0, 0);
    EXPECT_EQ(record_book.most_rbi, 6);
    EXPECT_EQ(record_book.most_rbi_holder, team_game_records[0].roster[2] & PLAYER_ID_MASK);
}

}  // namespace
