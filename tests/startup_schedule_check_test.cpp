// The start-up's schedule check: the built-in sets are consistent, and each kind
// of damage is found, at most twenty times.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/credits.h"
#include "league/schedule.h"

namespace {

// Copies the 28 rows of a built-in schedule set into vectors that a test may alter, hands the
// check pointers to them and returns its count of findings. One test expects no findings in sets
// 1, 2 and 3. The other damages a fresh copy for each case and looks for the matching words in the
// report, then damages every row at once to reach the limit of twenty.
struct Rows {
    explicit Rows(int code) : length(season_length_of(code)) {
        for (int t = 0; t < 28; ++t) copies[t].assign(schedule_row(code, t), schedule_row(code, t) + length);
    }
    int check(std::string* text = nullptr) {
        const ScheduleEntry* rows[28];
        for (int t = 0; t < 28; ++t) rows[t] = copies[t].data();
        char buf[4096];
        const int n = check_schedule_rows(rows, length, buf, sizeof buf);
        if (text) *text = buf;
        return n;
    }
    // Declared before the copies and set in the initialiser list, because the constructor body
    // measures each row with it.
    int length;
    std::vector<ScheduleEntry> copies[28];
};

TEST(StartUpScheduleCheck, TheBuiltInSetsHaveNoFindings) {
    for (int code : {1, 2, 3}) EXPECT_EQ(Rows(code).check(), 0) << code;
}

TEST(StartUpScheduleCheck, EachDamageIsAFinding) {
    struct Case {
        const char* what;
        void (*damage)(Rows& r);
        const char* line;
    };
    const Case cases[] = {
        {"a club plays itself", [](Rows& r) { r.copies[3][0].opponent = 3; }, "plays itself"},
        {"the partner has no game that day", [](Rows& r) { r.copies[3][0].day = 250; }, "has no game"},
        {"both home", [](Rows& r) { r.copies[3][0].opponent ^= SCHED_AWAY; }, "same park bit"},
    };
    for (const Case& c : cases) {
        Rows r(2);
        c.damage(r);
        std::string text;
        EXPECT_GE(r.check(&text), 1) << c.what;
        EXPECT_NE(text.find(c.line), std::string::npos) << c.what << ": " << text;
    }
    Rows r(3);
    // Each of the 28 clubs now plays itself in its first game, so there are more faults than the
    // check may report.
    for (int t = 0; t < 28; ++t) r.copies[t][0].opponent = static_cast<uint8_t>(t);
    EXPECT_EQ(r.check(), 20) << "the check stops after twenty";
}

}  // namespace
