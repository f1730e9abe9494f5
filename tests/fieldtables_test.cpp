// The field table generator: the curve description it reads, the curves it
// draws through the knots, and the reference sizes it takes from the pose table.
#include <gtest/gtest.h>

#include <string>

#include "foundation/sprfile.h"
#include "onfield/field_tables.h"
#include "tests/support/io_env.h"
#include "tests/support/test_env.h"
#include "tools/fieldtables/fieldtablegen.h"

namespace {

// Each text is parsed into a fresh CurveSource, so no case sees knots from the one before. An
// empty expected message means the text must read; otherwise the parse must fail and its message
// must contain the given part.
TEST(FieldTables, CurveDescriptionsAreCheckedLineByLine) {
    struct Case {
        const char* text;
        const char* error;  // a part of the message, or "" when it reads
    };
    // A line holds the word pitch, a type number and knots written as distance:value,value. The
    // first knot must be at 0 and the last at 773, so 5 and 772 are refused at the ends, while 900
    // is already refused as a knot.
    const Case cases[] = {
        {"# nothing\n\n", ""},
        {"pitch 2 0:0,0 380:-11,11 773:10,-10  # curve\n", ""},
        {"curve 2 0:0,0 773:1,1\n", "expected"},
        {"pitch 10 0:0,0 773:1,1\n", "expected"},
        {"pitch 2 0:0,0 773:1\n", "bad knot"},
        {"pitch 2 0:0,0 900:1,1\n", "bad knot"},
        {"pitch 2 0:0,0 380:200,0 773:1,1\n", "bad knot"},
        {"pitch 2 0:0,0 500:1,1 400:1,1 773:0,0\n", "ascend"},
        {"pitch 2 5:0,0 773:1,1\n", "runs from distance 0"},
        {"pitch 2 0:0,0 772:1,1\n", "runs from distance 0"},
        {"pitch 2 0:0,0 773:1,1\npitch 2 0:0,0 773:1,1\n", "line 2: pitch type 2 is given twice"},
    };
    for (const Case& c : cases) {
        fieldtab::CurveSource curves;
        std::string error;
        const bool ok = fieldtab::ParseCurves(c.text, curves, error);
        EXPECT_EQ(ok, std::string(c.error).empty()) << c.text << error;
        if (!ok) {
            // This runs after a refusal alone, since a text that reads has no message to look for.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(FieldTables, CurvesPassTheirKnotsWithoutOvershoot) {
    // The lateral value is -20 at both 200 and 380, which gives a flat stretch to test, and the
    // vertical value turns at 380, where a smooth curve could easily swing past 40.
    const std::vector<fieldtab::Knot> knots = {{0, 0, 0}, {200, -20, 30}, {380, -20, 40}, {773, 15, -40}};
    const fieldtab::Curve c = fieldtab::BuildCurve(knots);
    for (const fieldtab::Knot& k : knots) {
        EXPECT_EQ(c[size_t(k.distance)][0], k.lateral) << k.distance;
        EXPECT_EQ(c[size_t(k.distance)][1], k.vertical) << k.distance;
    }
    // Between knots of equal value the curve stays flat; between others it stays
    // within its knots' values.
    for (int d = 200; d <= 380; ++d) EXPECT_EQ(c[size_t(d)][0], -20) << d;
    // The lateral value falls from 0 to -20 here and then stays level, so a curve that overshot
    // would dip below -20 just before 200.
    for (int d = 0; d <= 200; ++d) {
        EXPECT_LE(c[size_t(d)][0], 0);
        EXPECT_GE(c[size_t(d)][0], -20);
    }
    for (int d = 380; d <= 773; ++d) {
        EXPECT_LE(c[size_t(d)][1], 40);
        EXPECT_GE(c[size_t(d)][1], -40);
    }
    // A curve without knots must be zero rather than undefined, because a description that names
    // no pitch type is accepted.
    const fieldtab::Curve none = fieldtab::BuildCurve({});
    EXPECT_EQ(none[400][0], 0);
}

TEST(FieldTables, PlayerSetsTakeTheirNominalSizeAndTheOthersNone) {
    animasm::PoseTable poses;
    std::string error;
    // The table names just two sets, so a size of 0 below shows what a set left out of the table
    // gets.
    ASSERT_TRUE(animasm::ParsePoseTable("set dflda 0\nblock run 5 7\nset obtaa 180\nblock all 1 56\n", poses, error));
    const auto sizes = fieldtab::ReferenceSizes(poses);
    EXPECT_EQ(sizes[SET_DFLDA].w, 26);
    EXPECT_EQ(sizes[SET_DFLDA].h, 70);
    EXPECT_EQ(sizes[SET_OBTAA].h, 255);
    EXPECT_EQ(sizes[SET_OFLDA].w, 0) << "not in this table";
    EXPECT_EQ(sizes[SET_GICO].w, 0);
}

// The game's tables are what the generator makes of the committed sources.
TEST(FieldTables, TheBuiltTablesComeFromTheCommittedSources) {
    // The texts are read from the source tree while the test runs, and the tables compared with
    // them are part of the program, so a change to one without the other fails here.
    const std::string curves_text = ioenv::ReadText(testenv::SourceDir() + "/data/field/pitch_curves.txt");
    const std::string pose_text = ioenv::ReadText(testenv::SourceDir() + "/data/sprites/poses.txt");
    fieldtab::CurveSource curves;
    animasm::PoseTable poses;
    std::string error;
    ASSERT_TRUE(fieldtab::ParseCurves(curves_text, curves, error)) << error;
    ASSERT_TRUE(animasm::ParsePoseTable(pose_text, poses, error)) << error;
    for (int t = 0; t < PITCH_CURVE_TYPES; ++t) {
        const fieldtab::Curve c = fieldtab::BuildCurve(curves[size_t(t)]);
        for (int d = 0; d < PITCH_CURVE_POINTS; ++d) {
            // The assertion stops at the first wrong point instead of reporting each following
            // one. Types count from 1 in the message and from 0 in the array.
            ASSERT_EQ(c[size_t(d)][0], pitch_shadow_tables[t][d][0]) << t + 1 << " at " << d;
            ASSERT_EQ(c[size_t(d)][1], pitch_shadow_tables[t][d][1]) << t + 1 << " at " << d;
        }
    }
    const auto sizes = fieldtab::ReferenceSizes(poses);
    for (int i = 0; i < REFERENCE_SETS; ++i) {
        EXPECT_EQ(sizes[size_t(i)].w, reference_size_640[i].w) << SPR_SETS[i].name;
        EXPECT_EQ(sizes[size_t(i)].h, reference_size_640[i].h) << SPR_SETS[i].name;
        // Every player and umpire set is drawn in the world at its nominal size.
        EXPECT_EQ(reference_size_640[i].w != 0, !spr_interface_set(i)) << SPR_SETS[i].name;
    }
}

}  // namespace
