// The fielder positioning pages: a choice changes the fielding side's bytes of
// its page's fielders only, and those fielders stand at their new spots at once.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/options.h"
#include "frontend/item_draw.h"
#include "frontend/item_helpers.h"
#include "frontend/menu.h"
#include "frontend/park_chooser.h"
#include "match/match_state.h"
#include "onfield/actors.h"
#include "onfield/helpers.h"
#include "tests/support/league_env.h"

namespace {

// Builds a fielding side without a real match: seven bare actors, of which 0 to 3 are the
// infielders with roles 3 to 6 and 4 to 6 the outfielders with roles 7 to 9.
class Positioning : public testenv::LeagueTest {
protected:
    void SetUp() override {
        LeagueTest::SetUp();
        std::memset(fielder_alignment, 0, sizeof fielder_alignment);
        program_state = PS_POSITIONING;
        game_options.ScreenMode = 1;
        batting_side = 0;  // side 1 fields
        for (int k = 0; k < 4; ++k) {
            motion_[k] = {};
            motion_[k].role = uint16_t(3 + k);
            actor_[k].motion = &motion_[k];
            // The global tables now point into this fixture, which is why TearDown has to empty
            // them.
            infielder_actors[k] = &actor_[k];
        }
        for (int k = 0; k < 3; ++k) {
            motion_[4 + k] = {};
            motion_[4 + k].role = uint16_t(7 + k);
            actor_[4 + k].motion = &motion_[4 + k];
            outfielder_actors[k] = &actor_[4 + k];
        }
    }
    void TearDown() override {
        // The reference to the pointer matters: with a plain copy the table would keep its old
        // address after the fixture is gone.
        for (auto*& a : infielder_actors) a = nullptr;
        for (auto*& a : outfielder_actors) a = nullptr;
        menu_clear_all();
        LeagueTest::TearDown();
    }
    Actor actor_[7]{};
    ActorMotion motion_[7]{};
};

// Each case opens a page, makes one choice and then checks two things: which alignment bytes
// changed, and where the seven actors now stand.
TEST_F(Positioning, AChoiceMovesTheFieldingSidesFieldersOfItsPageOnly) {
    struct Case {
        const char* what;
        void (*open)();
        uint8_t* byte;
        uint8_t value;
        // A side's row is two runs of ALIGNED_FIELDERS bytes, depths first and then shifts. In
        // both the infield has places 0 to 3 and the outfield 4 to 6, so an outfield shift lands
        // at ALIGNED_FIELDERS + 4 to + 6.
        int first, count, offset;  // the bytes it sets
    };
    const Case cases[] = {
        {"infield depth", show_fielder_positioning, &game_options.infield_depth, 2, 0, 4, 0},
        {"infield shift", show_fielder_positioning, &game_options.infield_shift, 3, 0, 4, ALIGNED_FIELDERS},
        {"outfield depth", show_outfield_positioning, &game_options.outfield_depth, 1, 4, 3, 0},
        {"outfield shift", show_outfield_positioning, &game_options.outfield_shift, 2, 4, 3, ALIGNED_FIELDERS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the bytes of the case before would still be set and fail the checks for
        // zero.
        std::memset(fielder_alignment, 0, sizeof fielder_alignment);
        c.open();
        // Stands in for the menu: apply_positioning_choice finds the option byte and the chosen
        // value in these two globals.
        menu_value = c.byte;
        menu_choice = c.value;
        apply_positioning_choice();
        EXPECT_EQ(*c.byte, c.value);
        for (int i = 0; i < 2 * ALIGNED_FIELDERS; ++i) {
            const bool set = i >= c.offset + c.first && i < c.offset + c.first + c.count;
            EXPECT_EQ(fielder_alignment[1][i], set ? c.value : 0) << i;
            EXPECT_EQ(fielder_alignment[0][i], 0) << "the batting side's " << i;
        }
        // Every fielder stands at his spot of the new alignment.
        static const int entry[7] = {0, 1, 3, 2, 6, 5, 4};  // roles 3..9 -> alignment positions
        // Actors and alignment places are in different orders: actor 2, with role 5, takes place
        // 3, and actor 4, with role 7, takes place 6.
        for (int k = 0; k < 7; ++k) {
            int16_t x = -1, z = -1;
            fielder_alignment_spot(uint8_t(entry[k]), &x, &z);
            EXPECT_EQ(motion_[k].x, x) << k;
            EXPECT_EQ(motion_[k].z, z) << k;
        }
    }
}

// Page 7 is the infield and page 8 the outfield. The header follows the open page and the type of
// the item, 36 for depth and 37 for shift, whereas the label of the switch names the page it leads
// to.
TEST_F(Positioning, ThePagesNameTheirGroupAndSwitch) {
    show_fielder_positioning();
    EXPECT_EQ(positioning_page, 7);
    EXPECT_EQ(other_positioning_page(), 8);
    MenuItemDecl d{};
    d.type = 36;
    MenuNode n{};
    // The node points at the declaration, so changing d.type later changes what the same node
    // stands for.
    n.decl = &d;
    EXPECT_STREQ(fielder_header_text(&n), "INFIELD DEPTH");
    EXPECT_STREQ(field_area_label(), "OUTFIELD") << "the switch names the other page";
    switch_positioning_page();
    EXPECT_EQ(positioning_page, 8);
    d.type = 37;
    EXPECT_STREQ(fielder_header_text(&n), "OUTFIELD SHIFT");
    EXPECT_EQ(count_nodes_of_type(13), 3);
}

}  // namespace
