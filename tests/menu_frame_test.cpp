// Cursor navigation on small synthetic screens: the hit test and its tie, the
// strict and loose direction tests, the aligned search of a column, an empty
// screen, Esc on visible and invisible back items, and the end of a drag.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/memory.h"
#include "foundation/options.h"
#include "frontend/main_loop.h"
#include "frontend/menu.h"
#include "frontend/menu_frame.h"
#include "frontend/pictures.h"
#include "frontend/preferences.h"

namespace {

int g_back_runs;
void BackAction() { ++g_back_runs; }
int g_drops;
void DropAction() { ++g_drops; }

class Navigation : public ::testing::Test {
protected:
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 4u << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        game_options = {};
        menu_nodes = {};
        hot_node = nullptr;
        decls_.reserve(32);
    }
    void TearDown() override {
        menu_clear_all();
        MEM_ShutDown();
    }
    // A node of the type with its box (right NO_BOX: none).
    MenuNode* Add(uint16_t type, int16_t l, int16_t t, int16_t r, int16_t b) {
        MenuItemDecl d{};
        d.type = type;
        d.state = NODE_PLAIN;
        decls_.push_back(d);
        add_menu_node(&decls_.back(), &menu_nodes, 0);
        set_node_box(menu_nodes.tail, l, t, r, b);
        return menu_nodes.tail;
    }
    std::vector<MenuItemDecl> decls_;
};

TEST_F(Navigation, TheHitTestTakesTheNearestOverlapAndTheEarlierOnATie) {
    MenuNode* a = Add(2, 0, 0, 20, 20);
    MenuNode* b = Add(2, 20, 0, 40, 20);
    Add(2, 100, 100, 120, 120);
    // The query straddles both boxes' shared edge at equal distances.
    EXPECT_EQ(find_node_at(17, 10, 23, 11, menu_nodes.head), a);
    EXPECT_EQ(find_node_at(22, 10, 28, 11, menu_nodes.head), b);
    EXPECT_EQ(find_node_at(60, 60, 66, 61, menu_nodes.head), nullptr);
    // Boxless nodes never answer, and a boxless query finds nothing.
    clear_node_box(a);
    EXPECT_EQ(find_node_at(10, 10, 16, 11, menu_nodes.head), nullptr);
    EXPECT_EQ(find_node_at(10, 10, NO_BOX, 11, menu_nodes.head), nullptr);
}

TEST_F(Navigation, DirectionTestsStrictAndLoose) {
    struct Case {
        int test;
        int dx, dy;
        bool pass;
    };
    const Case cases[] = {
        {0, 0, -10, true},  {0, 10, -10, false}, {8, 10, -1, true},  {8, 10, 0, false},
        {2, 10, 3, true},   {2, 10, 10, false},  {10, 1, 50, true},  {4, 0, 10, true},
        {4, -10, 10, false}, {12, -50, 1, true}, {6, -10, 0, true},  {14, -1, -50, true},
        {1, 1, -1, true},   {1, 0, -1, false},   {9, 5, 4, true},    {3, 1, 1, true},
        {11, 5, -4, true},  {5, -1, 1, true},    {13, -5, -4, true}, {7, -1, -1, true},
        {15, 4, -5, true},  {15, 5, -5, false},
    };
    for (const Case& c : cases) EXPECT_EQ(direction_test(c.test, c.dx, c.dy), c.pass) << c.test << " " << c.dx << "," << c.dy;
}

TEST_F(Navigation, TheStrictTestComesFirstThenTheLooseOne) {
    Add(2, 190, 90, 210, 110);    // straight up of (200, 200): centre (200, 100)
    Add(2, 290, 150, 310, 170);   // up and far right: (300, 160), loose only
    int16_t tx, ty;
    ASSERT_TRUE(find_cursor_target(200, 200, &tx, &ty, 0));
    EXPECT_EQ(tx, 200);
    EXPECT_EQ(ty, 100);
    // Right: nothing strictly to the right, the loose test finds (300, 160).
    menu_clear_all();
    Add(2, 290, 150, 310, 170);
    ASSERT_TRUE(find_cursor_target(200, 200, &tx, &ty, 2));
    EXPECT_EQ(tx, 300);
    // Nothing at all to the left.
    EXPECT_FALSE(find_cursor_target(200, 200, &tx, &ty, 6));
}

TEST_F(Navigation, GoingUpAColumnBeatsANearerItemOfAnotherColumn) {
    // The hot item at left 100; above it in its column a wide item (centre (200, 170)), and
    // an item of another column at (130, 130), nearer by distance and strictly up.
    MenuNode* hot = Add(2, 100, 195, 140, 205);
    Add(2, 100, 165, 300, 175);
    Add(2, 120, 125, 140, 135);
    hot_node = hot;
    cursor_x = 120, cursor_y = 200;
    ASSERT_TRUE(move_cursor(cursor_x, cursor_y, true, false, false, false));
    EXPECT_EQ(cursor_x, 200);  // the column's item: vertically nearer
    EXPECT_EQ(cursor_y, 170);
    // Without a hot node there is no aligned search.
    hot_node = nullptr;
    cursor_x = 120, cursor_y = 200;
    ASSERT_TRUE(move_cursor(cursor_x, cursor_y, true, false, false, false));
    EXPECT_EQ(cursor_x, 130);
    EXPECT_EQ(cursor_y, 130);
}

TEST_F(Navigation, StackedButtonsAreReachedAtTheirRightEnd) {
    MenuNode* n = Add(303, 96, 90, 544, 126);
    int16_t tx, ty;
    node_target_point(n, &tx, &ty);
    EXPECT_EQ(tx, 544);
    EXPECT_EQ(ty, 108);
}

TEST_F(Navigation, AnEmptyScreenLeavesTheCursorWhereItIs) {
    cursor_x = 320, cursor_y = 200;
    EXPECT_FALSE(move_cursor(cursor_x, cursor_y, false, false, true, false));
    snap_cursor(cursor_x, cursor_y);
    EXPECT_EQ(cursor_x, 320);
    EXPECT_EQ(cursor_y, 200);
    EXPECT_EQ(select_first_of_types(back_item_types, 1), 0);
}

TEST_F(Navigation, EscPressesAVisibleBackItemAndActivatesAnInvisibleOne) {
    g_back_runs = 0;
    MenuNode* back = Add(331, 10, 10, 30, 20);
    decls_.back().on_select = BackAction;
    pointer_pressing = 0;
    EXPECT_EQ(select_first_of_types(back_item_types, 1), 1);
    EXPECT_EQ(pointer_pressing, 1);  // the press animation first
    EXPECT_EQ(g_back_runs, 0);
    EXPECT_EQ(cursor_x, 20);
    EXPECT_EQ(cursor_y, 15);
    pointer_pressing = 0;
    clear_node_box(back);
    EXPECT_EQ(select_first_of_types(back_item_types, 1), 1);
    EXPECT_EQ(g_back_runs, 1);  // at once
    EXPECT_EQ(pointer_pressing, 0);
    EXPECT_EQ(menu_choice, 0);
}

TEST_F(Navigation, AnActivationCopiesTheItemsValuesAndRunsItsAction) {
    uint8_t byte = 0;
    g_back_runs = 0;
    MenuNode* n = Add(29, 0, 0, 10, 10);
    MenuItemDecl& d = decls_.back();
    d.on_select = BackAction, d.bound = &byte, d.number = 7, d.param = 3;
    current_menu = reinterpret_cast<MenuList>(&d);  // activation always overwrites it
    pointer_clicked = 1;
    activate_menu_item(n);
    EXPECT_EQ(current_menu, nullptr);
    EXPECT_EQ(menu_value, &byte);
    EXPECT_EQ(menu_number, 7);
    EXPECT_EQ(menu_choice, 3);
    EXPECT_EQ(activated_type, 29);
    EXPECT_EQ(g_back_runs, 1);
    EXPECT_EQ(pointer_clicked, 0);
}

TEST_F(Navigation, ADragEndsOverNothingAndDropsTheEntry) {
    g_drops = 0;
    MenuNode* n = Add(4, 0, 0, 10, 10);
    drag_active = 1;
    drag_node = n;
    drop_action = DropAction;
    drag_image.pixels = static_cast<uint8_t*>(MEM_Alloc(64, 0));
    cursor_x = 600, cursor_y = 390;  // over no item
    finish_drag();
    EXPECT_EQ(drag_active, 0);
    EXPECT_EQ(drag_image.pixels, nullptr);
    EXPECT_EQ(n->state, NODE_RESTING);
    EXPECT_EQ(g_drops, 1);
    drag_node = nullptr;
    drop_action = nullptr;
}

int g_chain[2];
void Second() {
    ++g_chain[1];
    next_action = nullptr;
}
void First() {
    ++g_chain[0];
    next_action = Second;
}

TEST_F(Navigation, AChainedNextActionRunsRightAfterTheFirst) {
    g_chain[0] = g_chain[1] = 0;
    next_action = First;
    run_next_actions();
    EXPECT_EQ(g_chain[0], 1);
    EXPECT_EQ(g_chain[1], 1);
    EXPECT_EQ(next_action, nullptr);
}

}  // namespace
