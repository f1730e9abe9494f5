// The committed 162-game rows are what the generator writes from its seed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/test_env.h"
#include "tools/schedule/schedule_gen.h"

TEST(ScheduleGen, TheCommittedRowsAreTheGeneratorsOutput) {
    Rows162 rows{};
    std::string error;
    ASSERT_TRUE(generate_schedule_162(SCHEDULE_162_SEED, rows, error)) << error;
    // Binary mode keeps line endings as they are, since the text is compared byte for byte. A file
    // that cannot be opened reads as empty and fails the comparison.
    std::ifstream in(testenv::SourceDir() + "/league/schedule162.cpp", std::ios::binary);
    std::stringstream committed;
    committed << in.rdbuf();
    EXPECT_EQ(committed.str(), schedule_162_source(rows, SCHEDULE_162_SEED));
    // The text comparison covers the source file; this covers the table linked into the test.
    for (int t = 0; t < 28; ++t)
        for (int i = 0; i < 162; ++i) {
            ASSERT_EQ(rows[t][i].day, schedule_162[t][i].day);
            ASSERT_EQ(rows[t][i].opponent, schedule_162[t][i].opponent);
        }
}
