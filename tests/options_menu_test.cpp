// The options screens' actions without a display: the derby's PLAYERS choice
// with its ROUNDS corrections, every option item bound to a byte of the option
// table with a value it allows, and leaving the options for the pause menu.
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "frontend/derby.h"
#include "frontend/menu.h"
#include "frontend/options_menu.h"
#include "frontend/preferences.h"

namespace {

TEST(OptionsMenu, ThePlayersChoiceCorrectsTheRoundsFirst) {
    struct Case {
        uint8_t players, rounds, choice;
        uint8_t want_players, want_rounds, want_remembered;
    };
    const Case cases[] = {
        {4, 3, 2, 2, 1, 2}, {4, 2, 2, 2, 1, 2}, {6, 3, 3, 3, 2, 3}, {6, 3, 4, 4, 2, 4},
        {2, 1, 4, 4, 1, 4}, {4, 3, 6, 6, 3, 6}, {8, 2, 3, 3, 2, 3},
        {3, 3, 3, 3, 3, 7},  // the count it has: nothing happens
    };
    for (const Case& c : cases) {
        derby_players = c.players, derby_rounds = c.rounds, derby_players_remembered = 7;
        menu_value = &derby_players;
        menu_choice = c.choice;
        derby_players_choice();
        EXPECT_EQ(derby_players, c.want_players) << int(c.players) << "/" << int(c.rounds) << " -> " << int(c.choice);
        EXPECT_EQ(derby_rounds, c.want_rounds) << int(c.players) << "/" << int(c.rounds) << " -> " << int(c.choice);
        EXPECT_EQ(derby_players_remembered, c.want_remembered);
        EXPECT_EQ(menu_value, &derby_players) << "the activation's byte stays";
    }
    menu_value = nullptr;
}

TEST(OptionsMenu, EveryOptionItemSetsAByteOfTheTableToAValueItAllows) {
    const MenuList pages[] = {menu_options_display, menu_options_settings, menu_options_gameplay,
                              menu_options_skills, menu_options_sound};
    int items = 0;
    for (MenuList page : pages)
        for (MenuList list = page; *list; ++list)
            for (const MenuItemDecl* d = *list; d->type; ++d) {
                if (!d->bound) continue;
                const OptionByte* rule = find_option_byte(d->bound);
                ASSERT_NE(rule, nullptr) << (d->text ? d->text : "");
                if (d->state == NODE_TOGGLE) {
                    EXPECT_EQ(rule->high, 1) << d->text;
                } else {
                    EXPECT_TRUE(option_value_allowed(*rule, d->param)) << d->text;
                }
                ++items;
            }
    EXPECT_EQ(items, 18 + 7 + 6 + 12 + 10);
}

TEST(OptionsMenu, LeavingForThePauseMenuOnlyAsksItToEnd) {
    options_return = 1;
    menu_back = 0;
    return_from_options();
    EXPECT_EQ(menu_back, 1);
    menu_back = 0;
}

}  // namespace
