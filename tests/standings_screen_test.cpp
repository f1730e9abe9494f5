// The standings screen's printed columns.
#include <gtest/gtest.h>

#include <string>

#include "frontend/standings_screen.h"

namespace {

// Formats one value per case and compares the text, covering each column from 0 to 7 with its
// zero, sign or leading-digit forms.
TEST(StandingsScreen, EachColumnPrintsItsForm) {
    struct Case {
        int column;
        int32_t value;
        const char* text;
    };
    // Column 2 holds thousandths, column 3 half games (7 prints 3.5), and win-loss columns pack
    // wins in the low byte and losses in the next.
    const Case cases[] = {
        {0, 12, "12"},       {1, 0, "0"},         {2, 1000, "1.000"}, {2, 500, ".500"},   {2, 7, ".007"},
        {3, 0, "--"},        {3, 1, "0.5"},       {3, 4, "2"},        {3, 7, "3.5"},      {4, 7 | 3 << 8, "7-3"},
        {5, 3, "W3"},        {5, -2, "L2"},       {5, 0, "--"},       {6, 0, "0-0"},      {7, 41 | 40 << 8, "41-40"},
    };
    for (const Case& c : cases) {
        char text[16];
        format_standings_value(c.column, c.value, text);
        EXPECT_EQ(std::string(text), c.text) << "column " << c.column << " value " << c.value;
    }
}

}  // namespace
