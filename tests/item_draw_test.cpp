// Item drawing without a display: the state colours, and one table of items
// (type, state, bound byte, the globals the rules read) with the box each
// leaves for navigation: the greying rules of option items, labels, stacked
// buttons, picture items placed by their hot spots and dimmed arrows.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "engine/platform/memory.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/sprites.h"
#include "frontend/calendar.h"
#include "frontend/derby.h"
#include "frontend/item_draw.h"
#include "frontend/item_helpers.h"
#include "frontend/menu.h"
#include "tests/support/test_fonts.h"

namespace {

// Gives the drawing code sprites and fonts that have sizes and hot spots but no pictures, which is
// all it needs to work out boxes. The global sprite_sets is redirected to vectors owned by the
// fixture, so it is saved first and put back at the end.
class ItemDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 4u << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        // Taken before any entry is changed, as TearDown copies the whole array back.
        saved_.assign(sprite_sets, sprite_sets + SPRITE_SETS);
        glyphs_.assign(94, SpriteImage{});
        // Glyphs of height 10 with the hot spot 8 down put text at baseline 100 between 92 and
        // 102, as the plain choice row expects.
        for (auto& g : glyphs_) g.width = 8, g.height = 10, g.hot_y = 8;
        // The swap is given a pointer into glyphs_, so that vector must not be resized while
        // fonts_ is set.
        fonts_.emplace(glyphs_.data());
        // sico: frame 5 the stacked button; plmv: the arrows with hot spot (5, 4).
        sico_.assign(70, SpriteImage{});
        sico_[5].width = 448, sico_[5].height = 36;
        sprite_sets[SET_SICO].frames = sico_.data(), sprite_sets[SET_SICO].frame_count = 70;
        plmv_.assign(8, SpriteImage{});
        // With hot spot (5, 4), an arrow placed at (543, 50) covers 538 to 558 and 46 to 62, the
        // box expected of the month arrow.
        for (auto& f : plmv_) f.width = 20, f.height = 16, f.hot_x = 5, f.hot_y = 4;
        sprite_sets[SET_PLMV].frames = plmv_.data(), sprite_sets[SET_PLMV].frame_count = 8;
        game_options = {};
        prefs_head = {};
        game_options.ScreenMode = 1;
        program_state = PS_FRONT_END;
        menu_nodes = {};
        hot_node = nullptr;
    }
    // The memory pool was set up first and is shut down last, after the menu nodes and fonts have
    // been dropped.
    void TearDown() override {
        menu_clear_all();
        fonts_.reset();
        // Without this the global sets would keep pointing into sico_ and plmv_ after the fixture
        // is destroyed.
        std::copy(saved_.begin(), saved_.end(), sprite_sets);
        MEM_ShutDown();
    }
    std::vector<SpriteSet> saved_;
    std::vector<SpriteImage> glyphs_, sico_, plmv_;
    std::optional<testfonts::FontSwap> fonts_;
};

// The colour depends on more than the state. State 4 gives 238 for type 29 but 86 for types 1 and
// 330, and with param 2 state 6 gives 123 when the bound byte is 2 and -1 when it is 3.
TEST_F(ItemDrawing, EachStateHasItsColour) {
    uint8_t byte = 2;
    MenuItemDecl d{};
    d.type = 29, d.bound = &byte, d.param = 2;
    MenuNode n{};
    n.decl = &d;
    struct Case {
        uint16_t state, type;
        uint8_t byte;
        int16_t colour;
    };
    const Case cases[] = {{1, 29, 2, 123}, {2, 29, 2, -1}, {3, 29, 2, 15}, {4, 29, 2, 238}, {4, 1, 2, 86},
                          {4, 330, 2, 86}, {5, 29, 1, 123}, {5, 29, 0, -1}, {6, 29, 2, 123}, {6, 29, 3, -1},
                          {9, 29, 2, 123}, {10, 29, 1, -1}, {7, 29, 2, 238}, {8, 29, 2, 187}, {11, 29, 2, -1}};
    for (const Case& c : cases) {
        // The declaration points at the local byte, so storing the row's value here is what the
        // item reads.
        n.state = c.state, d.type = c.type, byte = c.byte;
        EXPECT_EQ(item_colour(&n, &d, 0), c.colour) << c.state << "/" << c.type;
    }
}

TEST_F(ItemDrawing, ItemsLeaveTheBoxTheirRulesAllow) {
    static uint8_t choice_byte;
    struct Case {
        const char* what;
        uint16_t type, state;
        // The address matters as well as the value: rows of the same type and state follow
        // different greying rules according to which option they are bound to.
        uint8_t* bound;
        uint8_t param;
        // Runs after the defaults are restored and just before the draw, so a row states only what
        // differs from them.
        std::function<void()> setup;
        bool box;
        std::array<int16_t, 4> expect;  // left, top, right, bottom when checked (right != 0)
    };
    // Rows mostly come in pairs where a single condition flips the result, such as ROUNDS TWO with
    // two derby players and with four. The stacked button's box is frame 5, 448 by 36, placed at
    // (96, 170), which ends at 544 and 206.
    std::vector<Case> cases = {
        {"dh rule in an exhibition", 29, NODE_CHOICE, &prefs_head.dh_rule, 1, [] { game_mode = GM_EXHIBITION; }, true, {}},
        {"dh rule in a season", 29, NODE_CHOICE, &prefs_head.dh_rule, 1, [] { game_mode = GM_SEASON; }, false, {}},
        {"dh rule in a pause menu", 29, NODE_CHOICE, &prefs_head.dh_rule, 1, [] { program_state = PS_PAUSE; }, false, {}},
        {"LO-RES without a 320-wide software mode", 29, NODE_CHOICE, &game_options.hi_res, 0,
         [] { mode_avail_lores[3] = 0; }, false, {}},
        {"LO-RES with one", 29, NODE_CHOICE, &game_options.hi_res, 0, [] { mode_avail_lores[3] = 1; }, true, {}},
        {"LO-RES with a hardware renderer and no hardware mode", 29, NODE_CHOICE, &game_options.hi_res, 0,
         [] { mode_avail_lores[3] = 1, mode_avail_lores[0] = 0, prefs_head.hardware_3d = 1; }, false, {}},
        {"HARDWARE ON without a hardware mode of the other widths", 29, NODE_CHOICE, &prefs_head.hardware_3d, 1,
         [] { game_options.hi_res = 1, mode_avail_hires[0] = 0; }, false, {}},
        {"HARDWARE ON with one", 29, NODE_CHOICE, &prefs_head.hardware_3d, 1,
         [] { game_options.hi_res = 1, mode_avail_hires[0] = 1; }, true, {}},
        {"HI-RES outside the front end", 29, NODE_CHOICE, &game_options.hi_res, 1,
         [] { program_state = PS_PAUSE_LINEUP; }, false, {}},
        {"ROUNDS TWO with two derby players", 14, NODE_CHOICE, &derby_rounds, 2, [] { derby_players = 2; }, false, {}},
        {"ROUNDS ONE with two derby players", 14, NODE_CHOICE, &derby_rounds, 1, [] { derby_players = 2; }, true, {}},
        {"ROUNDS THREE with four", 14, NODE_CHOICE, &derby_rounds, 3, [] { derby_players = 4; }, false, {}},
        {"ROUNDS TWO with four", 14, NODE_CHOICE, &derby_rounds, 2, [] { derby_players = 4; }, true, {}},
        {"ROUNDS THREE with six", 14, NODE_CHOICE, &derby_rounds, 3, [] { derby_players = 6; }, true, {}},
        {"a label", 2, NODE_LABEL, nullptr, 0, [] {}, false, {}},
        {"a choice never highlighted", 29, NODE_CHOICE_QUIET, &choice_byte, 0, [] {}, false, {}},
        {"a plain choice, fitted from its left edge", 11, NODE_PLAIN, nullptr, 0, [] {}, true, {151, 92, 168, 102}},
        {"a stacked button: frame 5 from its baseline (7 buttons)", 303, NODE_PLAIN, nullptr, 0,
         [] { stacked_button_count = 7; }, true, {96, 170, 544, 206}},
        {"a resting stacked button keeps its box", 303, NODE_RESTING, nullptr, 0,
         [] { stacked_button_count = 7; }, true, {96, 170, 544, 206}},
        {"the month arrow by its hot spot", 25, NODE_PLAIN, nullptr, 0, [] { calendar_month = 3; }, true,
         {538, 46, 558, 62}},
        {"the month arrow on the first month", 25, NODE_PLAIN, nullptr, 0, [] { calendar_month = 0; }, false, {}},
        {"the forward arrow on the last month", 26, NODE_PLAIN, nullptr, 0, [] { calendar_month = 6; }, false, {}},
        {"the team preview", 17, NODE_PLAIN, nullptr, 0, [] {}, false, {}},
        {"a back item", 332, NODE_PLAIN, nullptr, 0, [] {}, false, {}},
        {"a title", 1, NODE_LABEL, nullptr, 0, [] {}, false, {}},
    };
    for (Case& c : cases) {
        // Restores the options, program state and mode lists so that one row's changes do not leak
        // into the next. A new row that depends on game_mode, calendar_month or
        // stacked_button_count should set it in its setup, since those carry over.
        game_options = {};
        game_options.ScreenMode = 1;
        program_state = PS_FRONT_END;
        prefs_head = {};
        derby_players = 8;
        // Every mode starts out available, so a greyed row is caused by the entry its own setup
        // clears.
        std::fill(mode_avail_lores, mode_avail_lores + 6, 1);
        std::fill(mode_avail_hires, mode_avail_hires + 6, 1);
        c.setup();
        MenuItemDecl d{};
        d.type = c.type, d.state = c.state, d.text = "AB", d.bound = c.bound, d.param = c.param, d.pos = 100;
        if (c.type == 303) d.pos = 150;  // the third button: baseline 150 + 160 - 140
        d.text = c.type == 303 ? "AB" : d.text;
        MenuNode n{};
        n.decl = &d, n.state = c.state, n.pos = static_cast<uint16_t>(d.pos);
        n.left = c.type == 11 ? 151 : 100;
        // The left edge of a stacked button comes from here, while plain text starts at n.left.
        n.button_x = 96;
        draw_menu_item(&n, -1);
        // An item that cannot be navigated to is marked by NO_BOX in the right edge, so that field
        // alone answers whether a box was left.
        EXPECT_EQ(n.right != NO_BOX, c.box) << c.what;
        // A row with an empty expect list has 0 here and is checked only for having a box, not for
        // its place.
        if (c.box && c.expect[2]) {
            EXPECT_EQ(n.left, c.expect[0]) << c.what;
            EXPECT_EQ(n.top, c.expect[1]) << c.what;
            EXPECT_EQ(n.right, c.expect[2]) << c.what;
            EXPECT_EQ(n.bottom, c.expect[3]) << c.what;
        }
    }
}

// Differs from a greyed item, whose right edge becomes NO_BOX: for these types the draw must
// return without touching the node, so the box set beforehand survives.
TEST_F(ItemDrawing, TypesWithoutARoutineDrawNothingAndKeepTheirBox) {
    for (uint16_t type : {uint16_t{0}, uint16_t{350}, uint16_t{286}, uint16_t{18}, uint16_t{213}}) {
        MenuItemDecl d{};
        d.type = type, d.text = "AB";
        MenuNode n{};
        n.decl = &d;
        set_node_box(&n, 1, 2, 3, 4);
        draw_menu_item(&n, -1);
        EXPECT_EQ(n.right, 3) << type;
        EXPECT_EQ(n.left, 1) << type;
    }
}

// The byte equals param, so the choice is on. The same node is drawn twice, first with colour 1
// and then with -1, and only the second draw may set a box.
TEST_F(ItemDrawing, AnOnChoiceDrawnWithColourOneOnlyErasesItsMark) {
    uint8_t byte = 1;
    MenuItemDecl d{};
    d.type = 29, d.state = NODE_CHOICE, d.text = "AB", d.bound = &byte, d.param = 1, d.pos = 100;
    MenuNode n{};
    n.decl = &d, n.state = NODE_CHOICE, n.pos = 100, n.left = 200;
    // An arbitrary mark that a real box would overwrite, since the label starts at 200.
    n.right = 7;
    draw_menu_item(&n, 1);
    EXPECT_EQ(n.right, 7);  // nothing drawn: the box is as it was
    draw_menu_item(&n, -1);
    EXPECT_EQ(n.left, 200);  // the label keeps its place; the mark stands before it
    EXPECT_EQ(n.right, 200 + 18);
}

}  // namespace
