// The season save and load slot screens: the four slot items, the empty slot
// that cannot be loaded, and summaries that name no club or month.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/options.h"
#include "frontend/item_draw.h"
#include "frontend/menu.h"
#include "frontend/season_slots.h"
#include "league/saved_games.h"
#include "tests/support/league_env.h"

namespace {

// Opens the season load and save screens without the main loop and draws their slot items by hand.
// Opening a screen fills the global menu_nodes list, which the tests walk for types 43 to 46.
// Drawing then decides whether a node keeps its box, and a right edge of NO_BOX means that the
// slot cannot be chosen.
class SlotScreens : public testenv::LeagueTest {
protected:
    void TearDown() override {
        // The menu goes first, while the league environment is still in place.
        menu_clear_all();
        LeagueTest::TearDown();
    }
    // The slot's node as the screen drew it: its box kept or removed.
    static bool reachable(uint16_t type) {
        for (MenuNode* n = menu_nodes.head; n; n = n->next)
            if (n->decl->type == type) return n->right != NO_BOX;
        ADD_FAILURE() << "no slot item " << type;
        return false;
    }
};

TEST_F(SlotScreens, EachScreenBuildsFourSlotsForItsAction) {
    open_load_season();
    EXPECT_EQ(slot_screen_saving, 0u);
    int slots = 0;
    for (MenuNode* n = menu_nodes.head; n; n = n->next)
        if (n->decl->type >= 43 && n->decl->type <= 46) {
            // The parameter is the slot's index, so type 44 stands for slot 1.
            EXPECT_EQ(n->decl->param, n->decl->type - 43);
            EXPECT_EQ(n->owned, 1u) << "the node frees its declaration";
            EXPECT_NE(n->decl->on_select, nullptr);
            ++slots;
        }
    EXPECT_EQ(slots, 4);
    open_save_season();
    EXPECT_EQ(slot_screen_saving, 1u);
    // Still four after a second screen was opened, so its nodes replaced the first screen's
    // instead of joining them.
    EXPECT_EQ(count_nodes_of_type(43) + count_nodes_of_type(44) + count_nodes_of_type(45) + count_nodes_of_type(46), 4);
}

TEST_F(SlotScreens, AnEmptySlotCanBeSavedIntoButNotLoaded) {
    // No directory file: every slot reads as empty.
    for (int saving = 0; saving < 2; ++saving) {
        SCOPED_TRACE(saving ? "save screen" : "load screen");
        if (saving) open_save_season();
        else open_load_season();
        for (MenuNode* n = menu_nodes.head; n; n = n->next)
            if (n->decl->type >= 43 && n->decl->type <= 46) {
                // A real box is given first, so a NO_BOX found afterwards was set by the drawing.
                n->left = 10, n->top = 10, n->right = 170, n->bottom = 90;
                draw_save_slot_item(ItemDraw{n, n->decl, 1, -1, 32767, -1});
            }
        EXPECT_EQ(reachable(44), saving == 1);
    }
}

TEST_F(SlotScreens, ASummaryKeepsItsBoxWhateverItsBytesSay) {
    open_load_season();
    struct Case {
        const char* what;
        SaveSlotSummary s;
    };
    const Case cases[] = {
        {"two clubs in July", {3, 17, 3, 4, 50, 40, 255, 255, 0}},
        {"no second club", {3, 127, 0, 1, 0, 0, 255, 255, 0}},
        {"a first club past the logos", {200, 250, 1, 1, 0, 0, 255, 255, 0}},
        {"a month past October", {4, 5, 9, 1, 0, 0, 255, 255, 0}},
    };
    MenuNode* slot = nullptr;
    for (MenuNode* n = menu_nodes.head; n; n = n->next)
        if (n->decl->type == 43) slot = n;
    ASSERT_NE(slot, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The summary is put straight into the directory in memory, with no save file behind it.
        prefs_head.slots[0] = c.s;
        // Only the corner is given. Drawing has to add the size, 160 by 80, which makes the far
        // edges 20 + 160 = 180 and 30 + 80 = 110.
        slot->left = 20, slot->top = 30;
        draw_save_slot_item(ItemDraw{slot, slot->decl, 1, -1, 32767, -1});
        EXPECT_EQ(slot->right, 180);
        EXPECT_EQ(slot->bottom, 110);
    }
}

}  // namespace
