// The on-field helpers: alignment spots, dugouts, hands, the batter's box, the
// batting order, the nearest base, and line-up placement for a side.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/options.h"
#include "frontend/preferences.h"
#include "frontend/roster_book.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/helpers.h"
#include "tests/support/actor_fixture.h"

namespace {

// Checks the on-field helpers mostly through tables of cases: each test sets the globals a helper
// reads, such as the batting side, half inning, game mode or a player record, then compares what
// it returns or writes. The fixture starts every test with zeroed alignments in an exhibition
// game, so a test changes only what its cases need. Player writes a record's position byte and
// hands back the id, which lets a call set up a player in place.
class Helpers : public testenv::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        std::memset(fielder_alignment, 0, sizeof fielder_alignment);
        game_mode = GM_EXHIBITION;
        program_state = PS_HUMAN_BATS;
    }
    // A player id whose record has the given position byte.
    static uint16_t Player(uint16_t id, uint8_t position_byte) {
        // The hands tests use this byte for more than a position: 0x80 marks a left-handed thrower
        // and the bits from 5 up hold the batting hand.
        player_of(id).bytes[PB_POSITION] = position_byte;
        return id;
    }
};

TEST_F(Helpers, AlignmentSpotsOfTheFieldingSide) {
    struct Case {
        uint8_t position, depth, shift;
        int16_t x, z;
    };
    const Case cases[] = {
        {0, 0, 0, 1248, 288}, {0, 2, 1, 1452, 468}, {0, 4, 3, 924, 108},  {1, 3, 0, 1164, 660},
        {2, 1, 2, 348, 1164}, {3, 4, 1, 648, 1380}, {4, 0, 0, 840, 3360}, {4, 2, 2, 1080, 3600},
        {5, 1, 1, 2160, 2640}, {6, 2, 0, 3600, 840},
        // Out-of-table bytes from the scripts are clamped: outfield depth 3 is the deepest spot.
        {5, 3, 1, 2640, 3120}, {6, 9, 9, 3600, 480}, {1, 7, 5, 1320, 768},
    };
    for (const Case& c : cases) {
        // The helper takes the side that is not batting, so the bytes go into row 1.
        batting_side = 0;  // side 1 fields
        fielder_alignment[1][c.position] = c.depth;
        // A row holds the depth of every aligned fielder first and then their shifts, so a shift
        // sits ALIGNED_FIELDERS further on.
        fielder_alignment[1][ALIGNED_FIELDERS + c.position] = c.shift;
        int16_t x = -1, z = -1;
        fielder_alignment_spot(c.position, &x, &z);
        EXPECT_EQ(x, c.x) << int(c.position) << " " << int(c.depth) << " " << int(c.shift);
        EXPECT_EQ(z, c.z) << int(c.position) << " " << int(c.depth) << " " << int(c.shift);
        // With side 1 batting, side 0's zero bytes give the default spot. Clearing side 1's bytes
        // below must give the same spot, which shows both sides share one table, and it also
        // resets the row for the next case.
        batting_side = 1;  // side 0's bytes are all 0
        fielder_alignment_spot(c.position, &x, &z);
        int16_t x0 = -1, z0 = -1;
        fielder_alignment[1][c.position] = 0;
        fielder_alignment[1][ALIGNED_FIELDERS + c.position] = 0;
        batting_side = 0;
        fielder_alignment_spot(c.position, &x0, &z0);
        EXPECT_EQ(x, x0);
        EXPECT_EQ(z, z0);
    }
    int16_t x = 5, z = 6;
    // Position 7 is one past the highest in the cases, 6, and leaves both outputs untouched.
    fielder_alignment_spot(7, &x, &z);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(z, 6);
}

TEST_F(Helpers, DugoutsByHalfAndVisitingSide) {
    struct Case {
        uint8_t visiting, half;
        int16_t a0, a1, b0, b1;
    };
    // Pair a is 860, -700 when the visiting side equals the half, and swapped when they differ;
    // pair b is always the reverse of pair a.
    const Case cases[] = {{1, 1, 860, -700, -700, 860}, {1, 0, -700, 860, 860, -700},
                          {0, 1, -700, 860, 860, -700}, {0, 0, 860, -700, -700, 860}};
    for (const Case& c : cases) {
        visiting_side = c.visiting;
        half_inning = c.half;
        int16_t a, b;
        dugout_x_pair_a(&a, &b);
        EXPECT_EQ(a, c.a0);
        EXPECT_EQ(b, c.a1);
        dugout_x_pair_b(&a, &b);
        EXPECT_EQ(a, c.b0);
        EXPECT_EQ(b, c.b1);
    }
    EXPECT_TRUE(is_derby_or_practice() == false);
    for (uint8_t m : {GM_DERBY, GM_BATTING_PRACTICE, GM_PITCHING_PRACTICE, GM_FIELDING_PRACTICE}) {
        game_mode = m;
        EXPECT_TRUE(is_derby_or_practice()) << int(m);
    }
}

TEST_F(Helpers, HandsAndTheBattersBox) {
    batter_actor = add_actor(ROLE_BATTER, 16, nullptr);
    pitcher_actor = add_actor(ROLE_PITCHER, 0, nullptr);
    struct Case {
        uint8_t bats;         // 0 right, 1 left, 2 switch
        bool pitcher_lefty;
        uint8_t bats_left;
    };
    // A switch hitter bats from the side opposite the pitcher's throwing hand: left against a
    // right-hander, right against a left-hander. The value 3 counts as right.
    const Case cases[] = {{0, false, 0}, {0, true, 0}, {1, false, 1}, {1, true, 1},
                          {2, false, 1}, {2, true, 0}, {3, false, 0}};
    for (const Case& c : cases) {
        pitcher_actor->motion->player_id = Player(40, c.pitcher_lefty ? 0x80 : 0);
        // The hand goes in from bit 5 up: 1 becomes 0x20, 2 becomes 0x40. The pitcher's id must be
        // set first, since a switch hitter's side depends on it.
        set_batter_side_for(Player(41, static_cast<uint8_t>(c.bats << 5)));
        EXPECT_EQ(batter_side(), c.bats_left) << int(c.bats) << " " << c.pitcher_lefty;
        EXPECT_EQ(pitcher_throws_left(), c.pitcher_lefty ? 1 : 0);
    }
    int16_t x, z;
    // The two sides of the plate are mirror images, so both offsets change sign together.
    bats_left_of(batter_actor) = 1;
    batter_box_offsets(batter_actor, &x, &z);
    EXPECT_EQ(x, -26);
    EXPECT_EQ(z, 26);
    bats_left_of(batter_actor) = 0;
    batter_box_offsets(batter_actor, &x, &z);
    EXPECT_EQ(x, 26);
    EXPECT_EQ(z, -26);
    // In the practices the hands are the options: 0 LEFTY, 1 RIGHTY.
    game_mode = GM_BATTING_PRACTICE;
    for (uint8_t option : {0, 1}) {
        game_options.practice_batter_hand = option;
        game_options.practice_pitcher_hand = option;
        set_batter_side();
        // The option runs opposite to the result: option 0 is the left hand, which the queries
        // report as 1.
        EXPECT_EQ(batter_side(), option == 0 ? 1 : 0);
        EXPECT_EQ(pitcher_throws_left(), option == 0 ? 1 : 0);
    }
}

TEST_F(Helpers, BattingOrderSteps) {
    // The order has nine places, 0 to 8, and wraps at both ends.
    EXPECT_EQ(wrap_order_next(8), 0);
    EXPECT_EQ(wrap_order_next(0), 1);
    EXPECT_EQ(order_prev(0), 8);
    EXPECT_EQ(order_prev(5), 4);
    batting_side = 1;
    team_game_records[1].batting_order = 8;
    team_game_records[0].batting_order = 3;
    batting_order_next();
    EXPECT_EQ(team_game_records[1].batting_order, 0);
    batting_order_prev();
    batting_order_prev();
    // The steps go 8 to 0, then back through 8 to 7; the fielding side's place stays at 3.
    EXPECT_EQ(team_game_records[1].batting_order, 7);
    EXPECT_EQ(team_game_records[0].batting_order, 3);
}

TEST_F(Helpers, NearestBase) {
    struct Case {
        int16_t x, z;
        int base;
        uint8_t code;
    };
    // The midpoints fit bases on a square with sides of 1080. A tie goes to the base that comes
    // earlier in the order home, first, second, third, and the code is 0, 2, 4 or 6 in that same
    // order.
    const Case cases[] = {
        {10, 10, 4, 0},      {1000, 50, 1, 2},   {1100, 1000, 2, 4}, {-50, 1200, 3, 6},
        {540, 0, 4, 0},      // as near home as first: home
        {1080, 540, 1, 2},   // first and second: first
        {540, 1080, 2, 4},   // second and third: second
        {-900, -900, 4, 0},
    };
    for (const Case& c : cases) {
        uint8_t code = 99;
        EXPECT_EQ(nearest_base(c.x, c.z, &code), c.base) << c.x << "," << c.z;
        EXPECT_EQ(code, c.code) << c.x << "," << c.z;
        // The code output is optional; null only skips it.
        EXPECT_EQ(nearest_base(c.x, c.z, nullptr), c.base);
    }
}

TEST_F(Helpers, PlaceInLineupForASide) {
    program_state = PS_HUMAN_BATS;  // the match's team records
    TeamGameRecord& r = team_game_records[1];
    // Slots hold ids 100 to 124, and the first ten also get the high bit, the mark of a player in
    // the line-up.
    for (int s = 0; s < 25; ++s) r.roster[s] = static_cast<uint16_t>(100 + s);
    for (int e = 0; e < 10; ++e) {
        r.lineup.id[e] = static_cast<uint16_t>(100 + e);
        r.lineup.slot[e] = static_cast<uint8_t>(e);
        r.roster[e] |= 0x8000;
    }
    roster_side = 0;
    // The last argument picks side 1, whose record changes. The global roster_side must read 0
    // again afterwards.
    place_in_lineup_for_side(0, 12, 4, 0, 1);  // slot 12's player replaces entry 4's
    EXPECT_EQ(roster_side, 0);
    EXPECT_EQ(r.lineup.id[4], 112);
    EXPECT_EQ(r.lineup.slot[4], 4);
    // The newcomer's slot gains the mark, 112 becoming 0x8070, while entry 4 keeps its own slot
    // number.
    EXPECT_EQ(r.roster[12], 0x8000 | 112);
    EXPECT_EQ(r.roster[4], 104);  // his mark is gone

    // The player leaving is on no roster slot: no mark changes but the new one.
    const TeamGameRecord before = r;
    // 900 matches none of the ids 100 to 124, so there is no old mark to clear.
    r.lineup.id[6] = 900;
    place_in_lineup_for_side(0, 20, 6, 0, 1);
    EXPECT_EQ(r.lineup.id[6], 120);
    for (int s = 0; s < 25; ++s) EXPECT_EQ(r.roster[s], s == 20 ? (0x8000 | 120) : before.roster[s]) << s;

    place_in_lineup_for_side(0, -1, 3, 0, 1);  // no slot: nothing
    EXPECT_EQ(r.lineup.id[3], 103);
}

}  // namespace
