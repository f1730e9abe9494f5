// The menu engine without a display: building and freeing a screen's nodes
// with its build-time actions, the layout rules as one table, the frame tasks,
// the item-type table and the message box's measure.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/memory.h"
#include "foundation/options.h"
#include "frontend/item_draw.h"
#include "frontend/main_loop.h"
#include "frontend/menu.h"
#include "frontend/popups.h"
#include "frontend/transitions.h"
#include "tests/support/test_fonts.h"

namespace {

// Every glyph 8 wide and 10 high, 8 above the baseline: 11 a character in
// style 0 (gill14's spacing of 3 in the shell), 10 for capitals in style 3, 9
// in the others.
class Menu : public ::testing::Test {
protected:
    // The engine keeps its state in globals that outlive a test, so those the tests rely on are
    // reset here. The memory manager comes up first, with 4 MiB, since some tests allocate
    // declarations from it. In the threadsafe style a death test's child starts the binary anew
    // and runs this setup again.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        const TagWord mem[] = {0x1000301, 4u << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        // 94 images cover the printable characters from '!' to '~', so a character's glyph sits at
        // its code minus '!'.
        glyphs_.assign(94, SpriteImage{});
        for (auto& g : glyphs_) g.width = 8, g.height = 10, g.hot_y = 8;
        // The font reads this array in place: a width changed later in a test shows up in the
        // measure. So glyphs_ must be filled first and not be resized while fonts_ holds a value.
        fonts_.emplace(glyphs_.data());
        game_options = {};
        game_options.ScreenMode = 1;
        program_state = PS_FRONT_END;
        menu_nodes = {};
        hot_node = nullptr;
        clear_frame_tasks();
    }
    // Nodes go first, while the memory manager that the owned declarations came from is still up.
    void TearDown() override {
        menu_clear_all();
        fonts_.reset();
        MEM_ShutDown();
    }
    // Follows the next links from the head, so an index here is the order of building. The
    // pointers are good until menu_clear_all.
    std::vector<MenuNode*> Nodes() const {
        std::vector<MenuNode*> v;
        for (MenuNode* n = menu_nodes.head; n; n = n->next) v.push_back(n);
        return v;
    }
    std::vector<SpriteImage> glyphs_;
    std::optional<testfonts::FontSwap> fonts_;
};

// Fields not given stay zero or null. A wholly zero declaration, written {} in the lists below,
// ends a list.
MenuItemDecl Item(uint16_t type, const char* text, int16_t pos = 100, uint16_t state = NODE_PLAIN) {
    MenuItemDecl d{};
    d.type = type, d.state = state, d.text = text, d.pos = pos;
    return d;
}

int g_action_runs;
uint8_t g_state_seen;
// build_decl points at the declaration whose action is running, which is how an action without
// arguments reaches its param.
void CountAction() {
    ++g_action_runs;
    g_state_seen = build_decl->param;
}
int g_task_a, g_task_b;
// A task returns 0 to leave the list and 1 to stay for the next frame.
int TaskOnce() { return ++g_task_a, 0; }
int TaskKeep() { return ++g_task_b, 1; }
// Only fills a slot in the task list, so that a build has something to clear; it adds nothing
// itself.
int AddsTask() { return 1; }

TEST_F(Menu, BuildingRunsTheBuildActionsInOrderAndMakesNodesOfTheRest) {
    g_action_runs = 0;
    // Type 313 is a build action: its on_select runs during the build and no node is made. Type 9
    // makes a node.
    MenuItemDecl first[] = {Item(313, nullptr), Item(9, "PLAY BALL"), {}};
    first[0].on_select = CountAction;
    first[0].param = 7;
    MenuItemDecl second[] = {Item(303, "QUIT", 148, NODE_RESTING), {}};
    // Two levels of ending: a zero declaration closes each inner list, a null pointer closes the
    // outer one.
    const MenuItemDecl* list[] = {first, second, nullptr};
    // A task and a set menu_back stand for what the previous screen left, so the zeros checked
    // below come from the build and not from the setup.
    add_frame_task(AddsTask);
    menu_back = 1;
    build_menu_nodes(list, &menu_nodes);
    EXPECT_EQ(g_action_runs, 1);
    EXPECT_EQ(g_state_seen, 7);
    EXPECT_EQ(frame_task_count, 0);  // the old screen's tasks go
    EXPECT_EQ(menu_back, 0);
    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 2u);
    // The node points at the caller's declaration instead of a copy. It is first[1] because
    // first[0] was the build action.
    EXPECT_EQ(nodes[0]->decl, &first[1]);
    EXPECT_EQ(nodes[1]->prev, nodes[0]);
    EXPECT_EQ(nodes[1]->state, NODE_RESTING);
    EXPECT_EQ(nodes[1]->pos, 148);
    // Building copies state and pos but works out no box; that is left to layout_menu.
    EXPECT_EQ(nodes[1]->right, 0);
    EXPECT_EQ(menu_nodes.tail, nodes[1]);

    // Owned declarations go with their node, an owned build action right after it runs.
    auto* owned = static_cast<MenuItemDecl*>(MEM_Alloc(sizeof(MenuItemDecl), 0));
    *owned = Item(313, nullptr);
    owned->on_select = CountAction;
    // The last argument, 1, hands the declaration over to the engine, so it must come from
    // MEM_Alloc and not be touched once it has been freed.
    add_menu_node(owned, &menu_nodes, 1);
    EXPECT_EQ(g_action_runs, 2);
    auto* slot = static_cast<MenuItemDecl*>(MEM_Alloc(sizeof(MenuItemDecl), 0));
    *slot = Item(43, "slot");
    add_menu_node(slot, &menu_nodes, 1);
    EXPECT_EQ(Nodes().size(), 3u);
    // hot_node points into the list, so clearing has to null it too or it would dangle.
    hot_node = menu_nodes.head;
    menu_clear_all();
    EXPECT_EQ(menu_nodes.head, nullptr);
    EXPECT_EQ(menu_nodes.tail, nullptr);
    EXPECT_EQ(hot_node, nullptr);

    // A list of build actions only makes no node.
    MenuItemDecl only[] = {Item(313, nullptr), {}};
    only[0].on_select = CountAction;
    const MenuItemDecl* list2[] = {only, nullptr};
    build_menu_nodes(list2, &menu_nodes);
    EXPECT_EQ(menu_nodes.head, nullptr);
}

TEST_F(Menu, LayoutPlacesEachKindOfItemByItsRule) {
    struct Case {
        const char* what;
        std::vector<MenuItemDecl> items;
        // Both are globals that the layout reads, set anew for each case.
        uint8_t program_state, screen_mode;
        // node index, left, right (NO_BOX: not checked), pos
        std::vector<std::array<int, 4>> expect;
    };
    const MenuItemDecl H = Item(2, "");  // an empty header: width 0
    // Three empty headers leave 560 / 4 = 140 for each gap, so from 40 they land on 180, 320 and
    // 460. An item is centred under its header: "AB" is 18 wide, 180 - 9 = 171, and its right edge
    // 189 is rounded down to 188. Stacked buttons start at 96 and keep odd right edges, such as 96
    // + 27 = 123. The title is 40 wide around 320, hence 300; types 11, 10 and 12 centre on 160,
    // 320 and 480.
    std::vector<Case> cases = {
        {"options pages: three empty headers centre columns on 180, 320, 460",
         {H, H, H, Item(29, "AB"), Item(30, "ABCD"), Item(31, "A")},
         10, 1,
         {{0, 180, 180, 100}, {1, 320, 320, 100}, {2, 460, 460, 100},
          {3, 171, 188, 100}, {4, 302, 338, 100}, {5, 456, 464, 100}}},
        {"stacked buttons at 70 + 40k whatever pos says",
         {Item(9, "AB", 148), Item(303, "ABC", 148), Item(303, "A", 5)},
         10, 1,
         {{0, 96, 96 + 18, 70}, {1, 96, 96 + 27, 110}, {2, 96, 96 + 9, 150}}},
        {"titles and centred labels",
         {Item(1, "ABCD"), Item(11, "AB"), Item(12, "AB"), Item(10, "AB")},
         10, 1,
         {{0, 300, NO_BOX, 100}, {1, 151, 168, 100}, {2, 471, 488, 100}, {3, 311, 328, 100}}},
        {"save-slot boxes in groups of four",
         {Item(43, ""), Item(44, ""), Item(45, ""), Item(46, ""), Item(47, "")},
         10, 1,
         {{0, 133, 293, 100}, {1, 346, 506, 100}, {2, 133, 293, 100}, {3, 346, 506, 100}, {4, 133, 293, 100}}},
        {"without headers column items keep a zero box",
         {Item(29, "AB"), Item(13, "AB")},
         10, 1,
         {{0, 0, 0, 100}, {1, 0, 0, 100}}},
        {"headers with widths share the gap",
         {Item(2, "AB"), Item(2, "ABCD"), Item(13, "A"), Item(14, "A")},
         10, 1,
         // W = 22 + 44 = 66; gap = (560 - 66) / 3 = 164; first at 204, second at 204 + 22 + 164 = 390
         {{0, 204, 226, 100}, {1, 390, 434, 100}, {2, 211, 220, 100}, {3, 408, 416, 100}}},
        {"fielder pages at low resolution: one fifth of the gap from 60",
         {H, H},
         PS_POSITIONING, 2,
         {{0, 60 + 42, 60 + 42, 100}, {1, 60 + 84, 60 + 84, 100}}},
    };
    for (Case& c : cases) {
        program_state = c.program_state;
        game_options.ScreenMode = c.screen_mode;
        // The table leaves out the closing declaration, so it is added here. data() is taken
        // afterwards because the push may move the vector.
        c.items.push_back({});
        const MenuItemDecl* list[] = {c.items.data(), nullptr};
        build_menu_nodes(list, &menu_nodes);
        layout_menu(menu_nodes.head);
        const auto nodes = Nodes();
        for (const auto& e : c.expect) {
            const MenuNode* n = nodes[size_t(e[0])];
            EXPECT_EQ(n->left, e[1]) << c.what << " node " << e[0];
            if (e[2] != NO_BOX) {
                EXPECT_EQ(n->right, e[2]) << c.what << " node " << e[0];
            }
            EXPECT_EQ(n->pos, e[3]) << c.what << " node " << e[0];
        }
        // The next case must start from an empty list, or its node indexes would be off.
        menu_clear_all();
    }
}

TEST_F(Menu, ATextBoxIsFittedToItsGlyphsAndRoundedDownToEven) {
    glyphs_['B' - '!'].width = 6;  // "ABB" is 9 + 7 + 7 = 23 wide in style 4
    MenuItemDecl items[] = {Item(11, "ABB", 200), {}};
    const MenuItemDecl* list[] = {items, nullptr};
    build_menu_nodes(list, &menu_nodes);
    layout_menu(menu_nodes.head);
    const MenuNode* n = menu_nodes.head;
    // The label centres on 160 and half of 23 is taken as 11, which gives 149.
    EXPECT_EQ(n->left, 149);
    EXPECT_EQ(n->right, 172);  // 149 + 23, rounded down to even
    // pos is the baseline: the glyphs rise 8 above it, 200 - 8 = 192, and are 10 high, so the box
    // ends at 202.
    EXPECT_EQ(n->top, 192);
    EXPECT_EQ(n->bottom, 202);
}

TEST_F(Menu, AColumnItemWithoutItsHeaderEndsTheGame) {
    // Type 31 belongs under the third header, and this list has just one.
    MenuItemDecl items[] = {Item(2, ""), Item(31, "A"), {}};
    const MenuItemDecl* list[] = {items, nullptr};
    // The exit(0) is reached only if the layout returns; the code then differs from 255 and the
    // test fails.
    EXPECT_EXIT(
        {
            build_menu_nodes(list, &menu_nodes);
            layout_menu(menu_nodes.head);
            std::exit(0);
        },
        testing::ExitedWithCode(255), "Can't find header to put menu item under.");
}

TEST_F(Menu, QueriesCountTypesOrdinalsAndHeaders) {
    MenuItemDecl items[] = {Item(338, "A"), Item(2, ""), Item(338, "B"), Item(36, ""), Item(338, "C"), {}};
    const MenuItemDecl* list[] = {items, nullptr};
    build_menu_nodes(list, &menu_nodes);
    const auto nodes = Nodes();
    EXPECT_EQ(count_nodes_of_type(338), 3);
    // Ordinals count from 0 among nodes of the same type: the 338s are nodes 0, 2 and 4, so node 4
    // has ordinal 2.
    EXPECT_EQ(node_type_ordinal(nodes[4]), 2);
    // Headers count from 1, and type 36 counts as one beside type 2. So header 2 is node 3, and
    // asking for a third gives null.
    EXPECT_EQ(find_header_node(menu_nodes.head, 2), nodes[3]);
    EXPECT_EQ(find_header_node(menu_nodes.head, 3), nullptr);
}

TEST_F(Menu, SelectableStatesAndTheHighlightOfTogglesAndChoices) {
    uint8_t byte = 2;
    MenuItemDecl items[] = {Item(2, "A"), Item(29, "B", 100, NODE_CHOICE), Item(4, "C", 100, NODE_LABEL), {}};
    // The bound byte equals param, 2 and 2, so this choice matches its current value.
    items[1].bound = &byte;
    items[1].param = 2;
    const MenuItemDecl* list[] = {items, nullptr};
    build_menu_nodes(list, &menu_nodes);
    const auto nodes = Nodes();
    for (uint16_t s = 0; s <= 12; ++s) {
        // The states are tried on a copy, which leaves the listed node plain for the highlight
        // checks.
        MenuNode n = *nodes[0];
        n.state = s;
        EXPECT_EQ(node_selectable(&n), s == 1 || s == 2 || s == 5 || s == 6 || s == 10) << s;
    }
    highlight_node(nodes[0]);
    EXPECT_EQ(nodes[0]->state, NODE_HOT);
    unhighlight_node(nodes[0]);
    EXPECT_EQ(nodes[0]->state, NODE_PLAIN);
    highlight_node(nodes[1]);  // a choice keeps its state
    EXPECT_EQ(nodes[1]->state, NODE_CHOICE);
    unhighlight_node(nodes[1]);
    EXPECT_EQ(nodes[1]->state, NODE_CHOICE);
}

TEST_F(Menu, FrameTasksThatEndMakeRoomAndTheOneBehindWaitsAFrame) {
    g_task_a = g_task_b = 0;
    add_frame_task(TaskOnce);
    add_frame_task(TaskKeep);
    // The pass runs slot 0, TaskOnce returns 0, and TaskKeep slides into slot 0. The pass goes on
    // at slot 1, finds the list at its end, and TaskKeep waits for the next pass.
    run_frame_tasks();
    EXPECT_EQ(g_task_a, 1);
    EXPECT_EQ(g_task_b, 0);  // it moved up into the slot the pass had done
    EXPECT_EQ(frame_task_count, 1);
    run_frame_tasks();
    EXPECT_EQ(g_task_a, 1);
    EXPECT_EQ(g_task_b, 1);
}

TEST_F(Menu, ATwentyFirstFrameTaskEndsTheGame) {
    // The same function may be listed many times; each add takes a slot of its own.
    for (int i = 0; i < FRAME_TASKS; ++i) add_frame_task(TaskKeep);
    EXPECT_EQ(frame_task_count, FRAME_TASKS);
    EXPECT_EXIT(
        {
            add_frame_task(TaskKeep);
            std::exit(0);
        },
        testing::ExitedWithCode(255), "Too many frame tasks");
}

// A plain table lookup, so it needs neither the fixture's memory nor its fonts.
TEST(ItemTypes, EveryTypeMapsToItsFamily) {
    using F = ItemFamily;
    // Numbers outside the table, on either side, give None instead of reading past it.
    EXPECT_EQ(item_family(0), F::None);
    EXPECT_EQ(item_family(350), F::None);
    EXPECT_EQ(item_family(-1), F::None);
    const std::pair<int, F> rows[] = {
        {1, F::Title},      {330, F::Title},       {2, F::Text},         {9, F::Text},       {29, F::Text},
        {303, F::Text},     {334, F::Text},        {4, F::Plain},        {316, F::Controller},
        {314, F::FixedButton}, {325, F::ColumnText}, {337, F::Capsule},  {331, F::Back},     {332, F::Back},
        {17, F::Picture},   {304, F::Picture},     {59, F::Picture},     {73, F::Roster},    {208, F::Roster},
        {296, F::Roster},   {302, F::Roster},      {43, F::Data},        {27, F::Data},      {284, F::Data},
        {36, F::Overlay},   {38, F::Overlay},      {349, F::Overlay},    {286, F::None},     {313, F::None},
        {213, F::None},     {18, F::None},         {340, F::None},
    };
    for (auto [type, family] : rows) EXPECT_EQ(item_family(type), family) << type;
}

TEST_F(Menu, ThePopupMeasureLeavesOutCaretsAndCountsEveryLine) {
    // The longest line has 27 characters at 9 each, spaces included, which makes 243. The empty
    // line counts at full height: four lines of 10 and three gaps of 4 make 52.
    const PopupMeasure m = measure_popup_text(help_texts[0], 4, 4);
    EXPECT_EQ(m.lines, 4);  // "HELP", "", "Enter  = Select", "Arrows = Change selections."
    EXPECT_EQ(m.line_height, 10);
    EXPECT_EQ(m.width, 27 * 9);
    EXPECT_EQ(m.height, 4 * 10 + 3 * 4);
}

TEST_F(Menu, ARunTransitionWithNothingArmedOnlyEndsTheZoom) {
    // Starts from a mode other than normal, so that the change can be seen.
    zoom_mode = ZOOM_HIDDEN;
    run_transition(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(zoom_mode, ZOOM_NORMAL);
}

}  // namespace
