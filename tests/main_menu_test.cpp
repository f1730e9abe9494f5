// The season's month table and dates, and the option choice and toggle actions
// on the nodes of a screen.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/memory.h"
#include "foundation/options.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "league/season.h"

namespace {

TEST(SeasonDates, DaysFallInTheirMonths) {
    struct Case {
        uint16_t day, month, day_of_month;
    };
    const Case cases[] = {{0, 0, 0}, {29, 0, 29}, {30, 1, 0}, {60, 1, 30}, {61, 2, 0}, {122, 4, 0},
                          {183, 6, 0}, {213, 6, 30}};
    for (const Case& c : cases) {
        uint16_t dom = 99, month = 99;
        season_day_to_date(c.day, &dom, &month);
        EXPECT_EQ(month, c.month) << c.day;
        EXPECT_EQ(dom, c.day_of_month) << c.day;
    }
    // The start days run through the month lengths, and each 1st follows the weekday of the last.
    for (int m = 0; m < SEASON_MONTHS; ++m) {
        EXPECT_EQ(month_start_days[m + 1] - month_start_days[m], month_length(m)) << m;
        EXPECT_EQ(month_table[m].number, m);
        if (m) {
            EXPECT_EQ(month_table[m].first_weekday, (month_table[m - 1].first_weekday + month_length(m - 1)) % 7);
        }
    }
    EXPECT_STREQ(month_short_name(4), "Aug.");
    EXPECT_STREQ(month_short_name(7), "");
    EXPECT_EQ(month_length(-1), 0);
}

TEST(SwapBytes, ExchangesExactlyTheCount) {
    uint8_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
    swap_bytes(a, b, 3);
    EXPECT_EQ((std::vector<uint8_t>(a, a + 4)), (std::vector<uint8_t>{5, 6, 7, 4}));
    EXPECT_EQ((std::vector<uint8_t>(b, b + 4)), (std::vector<uint8_t>{1, 2, 3, 8}));
}

// Choices and toggles on nodes of a screen without a display.
class OptionActions : public ::testing::Test {
protected:
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 1u << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        menu_nodes = {};
        hot_node = nullptr;
        program_state = PS_FRONT_END;
    }
    void TearDown() override {
        menu_clear_all();
        MEM_ShutDown();
    }
};

TEST_F(OptionActions, AChoiceStoresItsValueAndAToggleFlips) {
    static uint8_t byte;
    static const MenuItemDecl items[] = {
        {29, NODE_CHOICE, "ZERO", select_option_choice, nullptr, &byte, 0, 100, 0},
        {29, NODE_CHOICE, "ONE", select_option_choice, nullptr, &byte, 0, 120, 1},
        {29, NODE_TOGGLE, "FLAG", toggle_option, nullptr, &byte, 0, 140, 0},
        {},
    };
    static const MenuItemDecl* const list[] = {items, nullptr};
    build_menu_nodes(list, &menu_nodes);
    struct Case {
        uint8_t before, choice, after;
    };
    // Choosing the value already on, or one the screen has no node for, still stores it.
    for (const Case c : {Case{0, 1, 1}, Case{1, 1, 1}, Case{1, 0, 0}, Case{7, 1, 1}}) {
        byte = c.before;
        menu_value = &byte;
        menu_choice = c.choice;
        select_option_choice();
        EXPECT_EQ(byte, c.after) << int(c.before) << " -> " << int(c.choice);
    }
    program_state = PS_POSITIONING;
    byte = 0, menu_choice = 1;
    select_option_choice();
    EXPECT_EQ(byte, 1);
    program_state = PS_FRONT_END;

    for (const Case c : {Case{0, 0, 1}, Case{1, 0, 0}, Case{5, 0, 0}}) {
        byte = c.before;
        menu_value = &byte;
        toggle_option();
        EXPECT_EQ(byte, c.after) << int(c.before);
    }
    menu_value = nullptr;
}

}  // namespace
