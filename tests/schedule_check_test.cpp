// The schedule validator on the game's three schedules and on damaged copies of them.
#include <gtest/gtest.h>

#include <vector>

#include "tools/schedule/schedule_check.h"

namespace {

// Holds one built-in schedule in vectors of its own, so a test can alter entries while the shared
// tables stay as they are for the tests that follow. Rows are indexed by club, 0 to 27, and each
// is in game order.
struct Copy {
    int code;
    int length;
    std::vector<std::vector<ScheduleEntry>> rows;
    explicit Copy(int c) : code(c), length(season_length_of(c)), rows(28) {
        // Only the season's games are copied, not the zero entries that pad the built-in rows
        // after them.
        for (int t = 0; t < 28; ++t) rows[t].assign(schedule_row(c, t), schedule_row(c, t) + length);
    }
    std::vector<std::string> check() const {
        // The validator takes one pointer per club. They are gathered anew on each call, so they
        // point at the rows as they stand after any damage.
        const ScheduleEntry* view[28];
        for (int t = 0; t < 28; ++t) view[t] = rows[t].data();
        return validate_schedule(code, view);
    }
    // The entry of club t's opponent for game i.
    ScheduleEntry& partner(int t, int i) {
        // The club number is the entry's opponent masked with SCHED_TEAM. The search goes by day
        // and not by index, since game i of one club need not be game i of the other.
        const ScheduleEntry& e = rows[t][i];
        for (ScheduleEntry& p : rows[e.opponent & SCHED_TEAM])
            if (p.day == e.day) return p;
        // With no entry on that day the club's own entry is returned, so the reference is valid in
        // either case.
        return rows[t][i];
    }
};

TEST(ScheduleCheck, TheBuiltInSchedulesAreValid) {
    for (int code = 1; code <= 4; ++code) {
        const auto findings = validate_built_in_schedule(code);
        // The streamed message is evaluated only when the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(findings.empty()) << code << ": " << findings.front();
    }
}

TEST(ScheduleCheck, DamagedCopiesAreCaught) {
    struct Damage { const char* name; void (*apply)(Copy&); } damages[] = {
        {"park bit flipped", [](Copy& c) { c.rows[3][5].opponent ^= SCHED_AWAY; }},
        {"partner removed", [](Copy& c) { c.partner(3, 5).day += 1; }},
        {"partner names another club", [](Copy& c) {
             ScheduleEntry& p = c.partner(3, 5);  // club 3 never plays club 27
             // Only the club number is replaced. The park bit is kept, so the wrong name is the
             // sole damage.
             p.opponent = static_cast<uint8_t>((p.opponent & SCHED_AWAY) | 27);
         }},
        {"day repeated", [](Copy& c) { c.rows[3][6].day = c.rows[3][5].day; }},
        {"day past 182", [](Copy& c) { c.rows[3][c.length - 1].day = 190; }},
        {"both sides of a game in the other park", [](Copy& c) {
             // With both bits flipped the two entries still agree with each other, so comparing
             // the pair is not enough to find this damage.
             c.partner(3, 5).opponent ^= SCHED_AWAY;
             c.rows[3][5].opponent ^= SCHED_AWAY;
         }},
    };
    // Code 4 is left out because it shares its rows with code 3.
    for (int code = 1; code <= 3; ++code)
        for (const Damage& d : damages) {
            Copy copy(code);
            // The copy has to pass before the damage, or a finding afterwards would prove nothing
            // about it.
            ASSERT_TRUE(copy.check().empty());
            d.apply(copy);
            EXPECT_FALSE(copy.check().empty()) << season_length_of(code) << " games: " << d.name;
        }
}

TEST(ScheduleCheck, AGameMovedToAnotherDayLosesItsPartner) {
    Copy copy(1);  // the 13-game rows leave room between games
    // Club 0 keeps its day while the opponent's entry moves to the next one, so the two no longer
    // meet.
    copy.partner(0, 4).day += 1;
    const auto findings = copy.check();
    ASSERT_FALSE(findings.empty());
    EXPECT_NE(findings.front().find("entries that day"), std::string::npos) << findings.front();
}

TEST(Schedule, RowsAreSharedAndPaddedAndCodesOutOfRangeReadAsThirteenGames) {
    for (int t = 0; t < 28; ++t) {
        EXPECT_EQ(schedule_row(3, t), schedule_row(4, t));
        // Games take indexes 0 to 161, so 162 and 163 are padding. The OR tests two fields for
        // zero at once.
        EXPECT_EQ(schedule_row(3, t)[162].day | schedule_row(3, t)[163].opponent, 0);
        EXPECT_EQ(schedule_row(1, t)[13].opponent | schedule_row(1, t)[15].day, 0);
    }
    // These compare addresses: the very same row is returned, not an equal one.
    EXPECT_EQ(schedule_row(0, 5), schedule_row(1, 5));
    EXPECT_EQ(schedule_row(9, 5), schedule_row(1, 5));
    EXPECT_EQ(season_length_of(0), 13);
    EXPECT_EQ(season_length_of(4), 162);
}

}  // namespace
