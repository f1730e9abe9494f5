// Menu items drawn into the match overlays: the pause panel's rows and their
// greying, boxes moved by the panel's place on the screen, the positioning
// page's headers and area label, and the replay bar's controls and position.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/memory.h"
#include "foundation/decomp.h"
#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "frontend/item_draw.h"
#include "frontend/item_helpers.h"
#include "frontend/menu.h"
#include "frontend/overlay_items.h"
#include "frontend/preferences.h"
#include "match/layout.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "match/pause_menu.h"
#include "match/replay.h"
#include "onfield/actors.h"
#include "tests/support/solid_frames.h"
#include "tests/support/test_fonts.h"

namespace {

// The raster font's glyphs are made of this index, so reading 9 back from an image means the text
// kept its own colour, while 15, 122 or 123 means the row's state recoloured it.
constexpr uint8_t GLYPH = 9;  // the fonts' own colour
// Neither offset is zero, so a box left in panel coordinates cannot pass for one moved to the
// screen.
constexpr int16_t PANEL_X = 200, PANEL_Y = 100;
constexpr uint16_t PANEL_W = 200, PANEL_H = 150;
// One image of 77740 bytes serves both the replay bar and the positioning page's text, which are
// drawn through the same actor in these tests.
constexpr uint32_t BAR_BYTES = 460 * 169;

using solidframes::SolidFrame;

// Frames 35 to 38 differ in width, so a wrong icon order shifts the boxes. Their colours are 16
// apart, so an icon drawn one shade lighter cannot be taken for another.
std::vector<SolidFrame> gico_frames() {
    std::vector<SolidFrame> f(39, SolidFrame{1, 1, 0, 0, 1});
    f[35] = {20, 16, 0, 0, 40};
    f[36] = {24, 16, 0, 0, 56};
    f[37] = {28, 16, 0, 0, 72};
    f[38] = {32, 16, 0, 0, 88};
    return f;
}

// Stands in for a running match with two hand-built actors, one for the pause panel and one for
// the bar, whose buffers are the fixture's own vectors. A test makes a node, draws it, then reads
// the pixels from the vector and the box from the node.
class OverlayItems : public ::testing::Test {
protected:
    void SetUp() override {
        // The memory system gets 4 << 20 = 4194304 bytes and must be up before any test makes
        // nodes or a replay buffer.
        const TagWord mem[] = {0x1000301, 4u << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        game_options = {};
        // The resolution is chosen before the layout globals are computed from it; the row
        // positions used by the tests come from those globals.
        game_options.hi_res = 1;
        init_3d_game_resolution_dependant_globals();
        program_state = PS_PAUSE;
        pause_saved_state = PS_HUMAN_FIELDS;
        menu_player = 1;
        batting_side = 0;
        // The vector gets its full size before its data pointer is handed to the render block, as
        // a later resize could move the storage.
        panel_image_.assign(size_t(PANEL_W) * PANEL_H, 0);
        panel_render_ = {};
        panel_render_.buffer = panel_image_.data();
        panel_render_.buffer_size = uint32_t(panel_image_.size());
        panel_render_.picture_w = PANEL_W, panel_render_.picture_h = PANEL_H;
        panel_motion_ = {};
        panel_motion_.x = PANEL_X, panel_motion_.y = PANEL_Y;
        panel_ = Actor{nullptr, nullptr, nullptr, &panel_render_, nullptr, &panel_motion_};
        pause_panel_actor = &panel_;
        bar_image_.assign(BAR_BYTES, 0);
        bar_render_ = {};
        bar_render_.buffer = bar_image_.data();
        bar_render_.buffer_size = BAR_BYTES;
        bar_motion_ = {};
        bar_ = Actor{nullptr, nullptr, nullptr, &bar_render_, nullptr, &bar_motion_};
        derby_status_actor = &bar_;
        menu_nodes = {};
        hot_node = nullptr;
        // The shell's icons are run-length data decoded when drawn.
        for (int f = 0; f < sprite_sets[SET_GICO].frame_count; ++f) sprite_sets[SET_GICO].frames[f].flags = SPRITE_INTERFACE;
        scratch_.assign(4096, 0);
        // Decoding needs a work buffer. It belongs to the fixture, so teardown clears the global
        // pointer before the vector goes.
        decomp_buffer = scratch_.data(), decomp_buffer_size = scratch_.size();
    }
    void TearDown() override {
        pause_panel_actor = derby_status_actor = nullptr;
        decomp_buffer = nullptr, decomp_buffer_size = 0;
        // The replay buffer and the nodes are released while the memory system is still up, so the
        // shutdown has to come last.
        free_user_demo();
        menu_clear_all();
        MEM_ShutDown();
    }
    // Appends a node and returns it as the list's new tail. Position and left edge are both taken
    // from the declaration's pos, so a test wanting another left edge sets it after this call.
    MenuNode* Node(const MenuItemDecl* decl) {
        add_menu_node(decl, &menu_nodes, 0);
        MenuNode* n = menu_nodes.tail;
        n->left = decl->pos, n->pos = static_cast<uint16_t>(decl->pos);
        return n;
    }
    uint8_t PanelPixel(int x, int y) const { return panel_image_[size_t(y) * PANEL_W + size_t(x)]; }
    // The row length is the bar's current width, 180 with these frames, not a fixed size.
    uint8_t BarPixel(int x, int y) const { return bar_image_[size_t(y) * size_t(replay_bar_width()) + size_t(x)]; }
    void HoldAReplay() {
        // The buffer has to exist before its state can be marked as held.
        alloc_user_demo();
        replay_buffer->state = REPLAY_HELD;
    }

    testfonts::RasterFont font_{4, GLYPH};
    // As a member it is built before SetUp runs, which walks this set to flag its frames, and it
    // is destroyed after TearDown.
    solidframes::SolidSet gico_{SET_GICO, gico_frames()};
    std::vector<uint8_t> panel_image_, bar_image_, scratch_;
    ActorRender panel_render_{}, bar_render_{};
    ActorMotion panel_motion_{}, bar_motion_{};
    Actor panel_{}, bar_{};
};

// Baseline of a pause row; the raster glyphs stand on it, three rows high.
int16_t row_y(int param) { return static_cast<int16_t>(param * pause_row_h + pause_text_top); }

TEST_F(OverlayItems, PauseRowsAreDrawnIntoThePanelByParamAndBoxedOnTheScreen) {
    struct Case {
        const char* what;
        uint16_t type, state;
        uint8_t saved_state, player, batting;
        bool replay_held;
        bool boxed;
        uint8_t colour;  // of the text's pixels in the panel
    };
    // Type 335 is open to whoever is fielding: with two humans, player one is shut out while side
    // 0 bats and player two while side 1 does. Type 342 needs a held replay. A row that is shut
    // out gets colour 15 and no box, just like a resting one.
    const Case cases[] = {
        {"a plain row", 250, NODE_PLAIN, PS_HUMAN_FIELDS, 1, 0, false, true, GLYPH},
        {"the hot row", 250, NODE_HOT, PS_HUMAN_FIELDS, 1, 0, false, true, 123},
        {"a resting row keeps its colour, loses its box", 250, NODE_RESTING, PS_HUMAN_FIELDS, 1, 0, false, false, 15},
        {"the heading", 250, NODE_LABEL, PS_HUMAN_FIELDS, 1, 0, false, false, 122},
        {"positioning while the human fields", 335, NODE_PLAIN, PS_HUMAN_FIELDS, 1, 0, false, true, GLYPH},
        {"positioning while the human bats", 335, NODE_PLAIN, PS_HUMAN_BATS, 1, 0, false, false, 15},
        {"player one of two while side 0 bats", 335, NODE_PLAIN, PS_TWO_HUMANS, 1, 0, false, false, 15},
        {"player two of two while side 0 bats", 335, NODE_PLAIN, PS_TWO_HUMANS, 2, 0, false, true, GLYPH},
        {"player two of two while side 1 bats", 335, NODE_PLAIN, PS_TWO_HUMANS, 2, 1, false, false, 15},
        {"no replay held", 342, NODE_PLAIN, PS_HUMAN_FIELDS, 1, 0, false, false, 15},
        {"a replay held", 342, NODE_PLAIN, PS_HUMAN_FIELDS, 1, 0, true, true, GLYPH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(panel_image_.begin(), panel_image_.end(), 0);
        pause_saved_state = c.saved_state, menu_player = c.player;
        game_mode = GM_EXHIBITION, visiting_side = 0, half_inning = c.batting;  // side 0 bats the top
        // The buffer is freed for the other cases, so a replay held by one case cannot open the
        // row in the next.
        if (c.replay_held) HoldAReplay();
        else free_user_demo();
        const MenuItemDecl decl{c.type, c.state, "AB", nullptr, nullptr, nullptr, 0, 0, 3};
        MenuNode* n = Node(&decl);
        // With -1 no colour is forced, and the row's state and availability choose it.
        draw_menu_item(n, -1);
        // One above the baseline lies inside the three glyph rows, so this pixel belongs to the
        // text.
        EXPECT_EQ(PanelPixel(pause_text_x, row_y(3) - 1), c.colour);
        EXPECT_EQ(PanelPixel(pause_text_x, row_y(2) - 1), 0) << "the row above stays clear";
        if (c.boxed) {
            // The pixels are placed within the panel, but the box is on the screen: with the panel
            // at 200, the box starts at 200 + pause_text_x.
            EXPECT_EQ(n->left, PANEL_X + pause_text_x);
            EXPECT_EQ(n->right, PANEL_X + pause_text_x + shell_text_width("AB", 0));
            EXPECT_EQ(n->top, PANEL_Y + row_y(3) - 2);
        } else {
            EXPECT_EQ(n->right, NO_BOX);
        }
        menu_clear_all();
    }
}

// The row comes from the param alone, neither from the order of the nodes nor from their text, so
// two items with param 4 land on the same spot.
TEST_F(OverlayItems, RowsWithOneParamOverlap) {
    const MenuItemDecl a{250, NODE_PLAIN, "AAAA", nullptr, nullptr, nullptr, 0, 0, 4};
    const MenuItemDecl b{250, NODE_PLAIN, "B", nullptr, nullptr, nullptr, 0, 0, 4};
    MenuNode* na = Node(&a);
    MenuNode* nb = Node(&b);
    draw_menu_item(na, -1);
    draw_menu_item(nb, -1);
    EXPECT_EQ(na->top, nb->top);
    EXPECT_EQ(na->left, nb->left);
}

TEST_F(OverlayItems, HeadersDrawIntoThePositioningPanelAndOnlyTheAreaLabelKeepsABox) {
    const int16_t left = 150, pos = 60;
    const MenuItemDecl header{36, NODE_PLAIN, nullptr, nullptr, nullptr, nullptr, 0, left, 0};
    const MenuItemDecl label{38, NODE_PLAIN, nullptr, nullptr, nullptr, nullptr, 0, left, 0};
    MenuItemDecl h = header, l = label;
    h.pos = l.pos = pos;
    MenuNode* nh = Node(&h);
    // Node has just set the left edge to pos, which is 60, so the intended 150 is put back before
    // drawing.
    nh->left = left;
    draw_menu_item(nh, 200);
    EXPECT_EQ(nh->right, NO_BOX);
    // Image rows are rounded up to a multiple of 4, so a width of 5 would take 8 bytes a row.
    const size_t pitch = size_t((posn_panel_w + 3) & ~3);
    // Screen coordinates become an image offset by subtracting the panel's corner, and the extra 1
    // moves up from the baseline into the glyph.
    const size_t at = size_t(pos - posn_panel_y - 1) * pitch + size_t(left - posn_panel_x);
    EXPECT_EQ(bar_image_[at], 200);
    MenuNode* nl = Node(&l);
    nl->left = left;
    draw_menu_item(nl, 200);
    EXPECT_EQ(nl->left, left);
    // The label's text comes from field_area_label, as its declaration has none, and its box is
    // measured in the font of its own item type.
    EXPECT_EQ(nl->right, left + shell_text_width(field_area_label(), font_for_item_type(38)));
}

TEST_F(OverlayItems, EveryControlBuildsTheSameBarAndBoxesItsIconOnTheScreen) {
    replay_bar_x = 100, replay_bar_y = 300;
    // The seven icons add up to 20 + 32 + 24 + 28 + 24 + 32 + 20 = 180. The height is the 16 rows
    // of icons with 7 more below for the position strip.
    const int16_t widths[7] = {20, 32, 24, 28, 24, 32, 20};
    EXPECT_EQ(replay_bar_width(), 180);
    EXPECT_EQ(replay_bar_height(), 16 + 7);
    // The first and the last control are each drawn alone on a reset render block, so either one
    // must build the whole bar by itself.
    for (uint16_t first : {343, 349}) {
        SCOPED_TRACE(first);
        const MenuItemDecl d{first, NODE_PLAIN, nullptr, nullptr, nullptr, nullptr, 0, 0, 0};
        bar_render_ = {};
        bar_render_.buffer = bar_image_.data(), bar_render_.buffer_size = BAR_BYTES;
        draw_menu_item(Node(&d), -1);
        EXPECT_EQ(bar_render_.picture_w, 180);
        EXPECT_EQ(bar_render_.picture_h, 23);
        EXPECT_EQ(bar_render_.visible, 1);
        EXPECT_EQ(bar_motion_.x, 100);
        EXPECT_EQ(bar_motion_.y, 300);
        menu_clear_all();
    }
    int16_t x = 0;
    for (int k = 0; k < 7; ++k) {
        const MenuItemDecl d{static_cast<uint16_t>(343 + k), NODE_PLAIN, nullptr, nullptr, nullptr, nullptr, 0, 0, 0};
        MenuNode* n = Node(&d);
        draw_menu_item(n, -1);
        // x is the sum of the widths before this icon. For k = 2 it is 52, so the box runs from
        // 152 to 176 on the screen.
        EXPECT_EQ(n->left, 100 + x) << k;
        EXPECT_EQ(n->right, 100 + x + widths[k]) << k;
        EXPECT_EQ(n->top, 300);
        // The box ends with the icon at 300 + 16 and leaves out the position strip.
        EXPECT_EQ(n->bottom, 316);
        EXPECT_EQ(BarPixel(x + 1, 1), gico_frames()[replay_icons[k].frame].colour) << k;
        x = static_cast<int16_t>(x + widths[k]);
    }
}

TEST_F(OverlayItems, TheHotControlIsOneShadeLighter) {
    const MenuItemDecl d{345, NODE_PLAIN, nullptr, nullptr, nullptr, nullptr, 0, 0, 0};
    MenuNode* n = Node(&d);
    draw_menu_item(n, -1);
    // Type 345 is the third control, so its icon starts at 20 + 32 = 52. The plain shade is read
    // before the state changes, because the second draw overwrites the same pixel.
    const uint8_t plain = BarPixel(20 + 32 + 1, 1);
    n->state = NODE_HOT;
    draw_menu_item(n, -1);
    EXPECT_EQ(BarPixel(20 + 32 + 1, 1), plain + 1);
}

TEST_F(OverlayItems, ThePositionBarFillsWithThePlayback) {
    alloc_user_demo();
    const int16_t top = 16, length = replay_bar_width();
    struct Case {
        int16_t write, newest, playback;
        int32_t filled;  // pixels of colour 123 from x 1
    };
    // The strip has length - 2 = 178 columns to fill. With newest at -1 the recording runs from 0
    // to write - 1, so playback 50 of 99 fills 178 * 50 / 99 = 89. After a wrap at 149 it starts
    // at index 30 and ends at 29, which is 149 steps later and fills all 178.
    const Case cases[] = {
        {100, -1, 0, 0},
        {100, -1, 99, length - 2},
        {100, -1, 50, (length - 2) * 50 / 99},
        {30, 149, 30, 0},                         // after the wrap the oldest is the write index
        {30, 149, 29, length - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playback);
        replay_buffer->write_index = c.write, replay_buffer->newest_index = c.newest;
        replay_buffer->playback_index = c.playback;
        std::fill(bar_image_.begin(), bar_image_.end(), 0);
        add_replay_bar_task();
        EXPECT_EQ(replay_bar_task(), 1);
        // The outermost columns keep colour 1 as a border, which is why the fill is checked only
        // from column 1 to length - 2.
        EXPECT_EQ(BarPixel(0, top + 3), 1);
        EXPECT_EQ(BarPixel(length - 1, top + 6), 1);
        for (int32_t x = 1; x < length - 1; ++x)
            ASSERT_EQ(BarPixel(x, top + 3), x <= c.filled && c.filled > 0 ? 123 : 1) << x;
        // The image is wiped between the two runs, so a pixel that is still 0 shows that the
        // second run wrote nothing there.
        std::fill(bar_image_.begin(), bar_image_.end(), 0);
        replay_bar_task();
        EXPECT_EQ(BarPixel(0, top + 3), 0) << "an unchanged position draws nothing";
    }
}

}  // namespace
