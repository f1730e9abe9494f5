// The derby's screens: the selection items with their greying and boxes, and
// the bracket table's champion.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "engine/platform/memory.h"
#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "frontend/derby.h"
#include "frontend/item_draw.h"
#include "frontend/main_loop.h"
#include "frontend/menu.h"
#include "frontend/pictures.h"
#include "frontend/season_items.h"
#include "league/players.h"
#include "league/record_book.h"
#include "onfield/random.h"
#include "tests/support/test_fonts.h"

namespace {

// Drives the derby's screens and round closing directly, with no match: a test fills the global
// rows of hitters, home runs and longest hits, calls one function, and reads the result from the
// same globals, the menu nodes or the record book. Row r of derby_hitters holds the entrants of
// round r, and the row after the last round holds the champion. The fixture empties the rows and
// the menu before each test, because these globals outlive it.
constexpr uint16_t NONE = 0xFFFF;

// Gives glyphs and marks a size and leaves the rest of each image zeroed, which is enough to lay
// out text and boxes. Players 100 to 105 get names, and tests that pick their own hitters use
// these ids.
class DerbyScreens : public ::testing::Test {
protected:
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 4u << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        // The whole table is copied because its SET_DERBY entry is about to point into marks_,
        // which dies with the fixture; TearDown puts the copy back.
        saved_.assign(sprite_sets, sprite_sets + SPRITE_SETS);
        glyphs_.assign(94, SpriteImage{});
        for (auto& g : glyphs_) g.width = 8, g.height = 10, g.hot_y = 8, g.hot_x = 8;
        fonts_.emplace(glyphs_.data());
        marks_.assign(13, SpriteImage{});
        for (auto& f : marks_) f.width = 12, f.height = 12, f.hot_x = 6, f.hot_y = 6;
        sprite_sets[SET_DERBY].frames = marks_.data(), sprite_sets[SET_DERBY].frame_count = 13;
        game_options = {};
        game_options.ScreenMode = 1;
        menu_nodes = {};
        hot_node = nullptr;
        for (auto& row : derby_hitters)
            for (uint16_t& id : row) id = NONE;
        for (uint16_t& id : derby_candidates) id = NONE;
        for (int i = 0; i < 6; ++i) player_table[100 + i].name = names_[i];
        derby_players = 4;
    }
    void TearDown() override {
        menu_clear_all();
        for (int i = 0; i < 6; ++i) player_table[100 + i].name = nullptr;
        fonts_.reset();
        std::copy(saved_.begin(), saved_.end(), sprite_sets);
        MEM_ShutDown();
    }
    // The box the item leaves after drawing.
    bool has_box(uint16_t type, uint8_t param) {
        MenuItemDecl d{};
        d.type = type, d.param = param;
        MenuNode n{};
        n.decl = &d, n.state = NODE_PLAIN;
        draw_menu_item(&n, -1);
        return n.right != NO_BOX;
    }
    std::vector<SpriteSet> saved_;
    std::vector<SpriteImage> glyphs_, marks_;
    std::optional<testfonts::FontSwap> fonts_;
    const char* names_[6] = {"ANN ABLE", "BEN BAKER", "CAL COOK", "DAN DOYLE", "EVE EAST", "FAY FOX"};
};

TEST_F(DerbyScreens, SelectionItemsGreyAndLoseTheirBoxByTheHittersChosen) {
    struct Case {
        const char* what;
        int chosen;  // the first n candidates are hitters
        uint16_t type;
        uint8_t param;
        bool box;
    };
    // The candidates are 100 to 105 and the chosen hitters are the first of them. With two chosen,
    // candidate 1 is 101 and taken, candidate 2 is 102 and free, and candidate 10 is still NONE
    // from the fixture.
    const Case cases[] = {
        {"FILL with all four chosen", 4, 260, 0, false},
        {"CLEAR with all four chosen", 4, 261, 0, true},
        {"BEGIN with all four chosen", 4, 263, 0, true},
        {"FILL with none chosen", 0, 260, 0, true},
        {"CLEAR with none chosen", 0, 261, 0, false},
        {"BEGIN with none chosen", 0, 263, 0, false},
        {"BEGIN with two of four", 2, 263, 0, false},
        {"a candidate already a hitter", 2, 269, 1, false},
        {"a candidate still free", 2, 269, 2, true},
        {"an empty candidate", 2, 269, 10, false},
        {"a chosen hitter", 2, 270, 1, true},
        {"an empty hitter slot", 2, 270, 2, false},
        {"the mark of a chosen hitter", 2, 271, 0, true},
        {"the mark of an empty slot", 2, 271, 3, false},
    };
    for (const Case& c : cases) {
        // The row is emptied first, or the four hitters of the early cases would still stand in
        // the later ones.
        for (auto& id : derby_hitters[0]) id = NONE;
        for (int i = 0; i < 6; ++i) derby_candidates[i] = static_cast<uint16_t>(100 + i);
        for (int i = 0; i < c.chosen; ++i) derby_hitters[0][i] = static_cast<uint16_t>(100 + i);
        EXPECT_EQ(has_box(c.type, c.param), c.box) << c.what;
    }
    EXPECT_EQ(count_derby_hitters(), 2);
    EXPECT_EQ(is_derby_hitter(101), 1);
    // Slots 2 and 3 hold NONE, yet NONE itself must not count as a hitter.
    EXPECT_EQ(is_derby_hitter(NONE), 0);
    derby_hitters[0][5] = 104;  // beyond the four players' slots
    EXPECT_EQ(is_derby_hitter(104), 0);
}

TEST_F(DerbyScreens, TheBracketNamesAChampionOnlyWhenTheLastColumnHoldsOne) {
    derby_rounds = 2, derby_players = 4;
    round_counts[0] = 4, round_counts[1] = 2, round_counts[2] = 1;
    for (int i = 0; i < 4; ++i) derby_hitters[0][i] = static_cast<uint16_t>(100 + i);
    derby_hitters[1][0] = 102, derby_hitters[1][1] = 100;

    // One of two rounds is closed, so row 2 is still empty and no champion can be named. derby_tie
    // starts at 1 to show that drawing the table clears it.
    derby_round = 1, derby_tie = 1;
    draw_derby_table(menu_derby_standings);
    EXPECT_EQ(derby_champion, -1);
    EXPECT_EQ(derby_tie, 0);
    EXPECT_EQ(count_nodes_of_type(314), 1) << "RESUME";

    // Row 2, the one after the last round, now has its hitter, who becomes champion although he
    // stood second in row 1.
    derby_hitters[2][0] = 100;
    derby_round = 2;
    draw_derby_table(menu_derby_results);
    EXPECT_EQ(derby_champion, 100);
    EXPECT_EQ(count_nodes_of_type(315), 1) << "DONE";
    EXPECT_EQ(count_nodes_of_type(314), 0) << "the table's menu replaces the one before";
}

// The results follow the derby match as the shell's next action, once: the
// shell then runs the table's menu, the pointer drawn afresh over it.
TEST_F(DerbyScreens, TheResultsAfterTheMatchAreShownOnce) {
    derby_rounds = 1, derby_players = 2, derby_round = 1;
    round_counts[0] = 2, round_counts[1] = 1;
    derby_hitters[0][0] = 100, derby_hitters[0][1] = 101, derby_hitters[1][0] = 100;
    bkgnd_needs_load("pix\\tourney.pcx");  // its picture already shown
    pointer_hidden = 0;  // left up by the standings between rounds
    next_action = show_derby_results;
    next_action();  // once: the shell calls it again while it stays set
    clear_bkgnd_name();
    EXPECT_EQ(next_action, nullptr);
    EXPECT_EQ(derby_champion, 100);
    EXPECT_EQ(count_nodes_of_type(315), 1) << "DONE";
    EXPECT_EQ(pointer_hidden, 1) << "the standings' pixels under the pointer are not put back";
}

// One round closed by run_derby_round: the set-up, the row's home runs and longest,
// and what must come of it.
TEST_F(DerbyScreens, ClosingARoundRanksTheRowAndSendsOnlyHomeRunHittersOn) {
    // The result is 1 when the derby is decided and 0 when another round must be played.
    struct Case {
        const char* what;
        uint8_t rounds, players, outs;
        std::vector<uint8_t> home_runs;
        std::vector<uint16_t> longest;
        int result;
        std::vector<uint16_t> next_row;  // ids going on
        uint8_t rounds_after, round_after, tie;
    };
    // Ranking goes by home runs, then by longest, then by slot. In the third case 420 and 390 beat
    // 350 at one home run each; in the fourth a longest of 500 does not help the third hitter, who
    // has one home run against two. The number who homered also limits the rounds: two going on
    // from six need just one more round, so three rounds become two.
    const std::vector<Case> cases = {
        {"three rounds shorten to two when two hit", 3, 6, 3, {0, 2, 0, 1, 0, 0}, {0, 400, 0, 380, 0, 0}, 0,
         {101, 103}, 2, 1, 0},
        {"a bracket of two takes only the one who hit", 2, 4, 3, {0, 2, 0, 0}, {0, 400, 0, 0}, 1, {101}, 1, 1, 0},
        {"equal home runs go by the longest", 2, 4, 3, {1, 1, 1, 0}, {350, 420, 390, 0}, 0, {101, 102}, 2, 1, 0},
        {"equal on both keep their order", 1, 3, 3, {2, 2, 1}, {400, 400, 500}, 1, {100}, 1, 1, 0},
        {"no home run replays the round", 1, 4, 3, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, {}, 1, 0, 1},
    };
    for (const Case& c : cases) {
        derby_rounds = c.rounds, derby_players = c.players, derby_outs = c.outs;
        derby_setup(0);
        for (int k = 0; k < c.players; ++k) {
            derby_hitters[0][k] = static_cast<uint16_t>(100 + k);
            // Only 101 is the user's, so when he leads the next row the flag must have moved from
            // slot 1 to slot 0.
            human_hitter[k] = k == 1;
            derby_home_runs[0][k] = c.home_runs[size_t(k)];
            derby_longest[0][k] = c.longest[size_t(k)];
        }
        // run_derby_round expects derby_round to count the round just played, so 1 closes row 0.
        // When nobody homers it is put back to 0 and the same row plays again.
        derby_round = 1;
        EXPECT_EQ(run_derby_round(), c.result) << c.what;
        for (size_t k = 0; k < 8; ++k)
            EXPECT_EQ(derby_hitters[1][k], k < c.next_row.size() ? c.next_row[k] : NONE) << c.what << " slot " << k;
        EXPECT_EQ(human_hitter[0], !c.next_row.empty() && c.next_row[0] == 101) << c.what << ": the flag travels";
        EXPECT_EQ(derby_rounds, c.rounds_after) << c.what;
        EXPECT_EQ(derby_round, c.round_after) << c.what;
        EXPECT_EQ(derby_tie, c.tie) << c.what;
    }
}

TEST_F(DerbyScreens, TheChampionsEntryCarriesHisTotalsAndACappedRate) {
    reset_record_book();
    game_options.park_team = 9;
    derby_rounds = 2, derby_players = 3, derby_outs = 1;
    derby_setup(0);
    for (int k = 0; k < 3; ++k) derby_hitters[0][k] = static_cast<uint16_t>(100 + k);
    derby_home_runs[0][0] = 30, derby_longest[0][0] = 455;
    // 102 hits farther than the leader but does not win, so his 470 must stay out of the
    // champion's entry.
    derby_home_runs[0][2] = 5, derby_longest[0][2] = 470;
    derby_round = 1;
    ASSERT_EQ(run_derby_round(), 0);
    EXPECT_EQ(derby_totals[0].home_runs, 30);
    // Totals keep the slots of the first row: 102 stays at index 2 although he moves to slot 1 of
    // the next row.
    EXPECT_EQ(derby_totals[2].outs, 1);
    // The final: the first round's leader hits again and takes it.
    derby_home_runs[1][0] = 1, derby_longest[1][0] = 410;
    derby_round = 2;
    ASSERT_EQ(run_derby_round(), 1);
    const RankedRecord& r = record_book.ranked[0];
    EXPECT_EQ(r.player, 100);
    EXPECT_EQ(r.value, 455) << "his longest over all rounds";
    EXPECT_EQ(r.team, 9);
    EXPECT_EQ(r.key, 155) << "31 home runs x 10 / 2 outs";
    // Thirty more in a one-round derby with one out: 300, capped.
    reset_record_book();
    derby_rounds = 1;
    derby_setup(0);
    for (int k = 0; k < 3; ++k) derby_hitters[0][k] = static_cast<uint16_t>(100 + k);
    derby_home_runs[0][1] = 30;
    derby_round = 1;
    ASSERT_EQ(run_derby_round(), 1);
    EXPECT_EQ(record_book.ranked[0].player, 101);
    EXPECT_EQ(record_book.ranked[0].key, 255);
}

TEST_F(DerbyScreens, SetUpMendsAPairTheBracketForbids) {
    struct Case {
        uint8_t players, rounds, rounds_after;
    };
    // Three rounds need at least five hitters and two rounds at least three; a pair below that
    // drops to the most rounds that fit. So four hitters at three rounds get two, while five keep
    // all three.
    for (const Case& c : {Case{2, 2, 1}, Case{2, 3, 1}, Case{3, 3, 2}, Case{4, 3, 2}, Case{5, 3, 3}, Case{8, 2, 2}}) {
        derby_players = c.players, derby_rounds = c.rounds;
        derby_setup(0);
        EXPECT_EQ(derby_rounds, c.rounds_after) << int(c.players) << " players, " << int(c.rounds) << " rounds";
        EXPECT_EQ(round_counts[0], c.players);
        EXPECT_NE(derby_bracket_count(derby_rounds, derby_players, 1), 0);
    }
}

TEST_F(DerbyScreens, FillDrawsDistinctHittersFromTheFixedList) {
    derby_players = 4;
    derby_setup(0);
    // Slot 1 is taken beforehand by an id from the same list, so the draw could pick him again and
    // must pass him over.
    derby_hitters[0][1] = derby_fill_ids[5];
    rng_seed = 0x1234;
    fill_derby_hitters();
    EXPECT_EQ(count_derby_hitters(), 4);
    EXPECT_EQ(derby_hitters[0][1], derby_fill_ids[5]) << "a chosen hitter keeps his slot";
    for (int a = 0; a < 4; ++a) {
        const uint16_t id = derby_hitters[0][a];
        EXPECT_NE(std::find(std::begin(derby_fill_ids), std::end(derby_fill_ids), id), std::end(derby_fill_ids));
        for (int b = a + 1; b < 4; ++b) EXPECT_NE(id, derby_hitters[0][b]);
    }
    EXPECT_EQ(derby_hitters[0][4], NONE);
}

}  // namespace
