/*
 * Checks the text lookup for DirectX result codes, the reports written to stderr, the counter that
 * suspends rendering, and the table of cycle statistics. A failing result is kept in
 * dx_last_result, and the error report later turns it into text. The statistics tests put fixed
 * cycle counts into the watches and compare the printed table. The last result, the polygon and
 * vertex totals, the suspend counter and the clock switch are shared by the whole process, so a
 * test has to leave them as the next one expects them.
 */
#include "engine/render/dx_errors.h"

#include "engine/render/dx_stats.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Strictly ascending order also rules out duplicate codes, so a code has one entry. A new entry
// must go to its sorted place, and the count here must be raised with it.
TEST(DxErrorText, TableIsAscendingAndEveryEntryIsFound) {
    int count = 0;
    const DxErrorEntry* table = DX_ErrorTable(&count);
    ASSERT_EQ(count, 130);
    for (int i = 1; i < count; i++) EXPECT_LT(table[i - 1].code, table[i].code) << "entry " << i;
    for (int i = 0; i < count; i++) {
        EXPECT_EQ(DX_ErrorText(static_cast<int32_t>(table[i].code)), table[i].text);
        EXPECT_GT(std::string(table[i].text).size(), 0u);
    }
}

// Two codes may share one text, as 0x8007000E and 0x8876017C do. A code between two known ones,
// such as 0x887602D6 between 0x887602BC and 0x887602EE, must give the fallback text and not that
// of a neighbour.
TEST(DxErrorText, KnownAndUnknownResults) {
    struct Case {
        uint32_t code;
        const char* text;
    } cases[] = {
        {0x00000000, "No error."},
        {0x80004001, "Action not supported."},
        {0x80004005, "Generic failure."},
        {0x8007000E, "DirectDraw does not have enough memory to perform the operation."},
        {0x8876017C, "DirectDraw does not have enough memory to perform the operation."},
        {0x80070057, "One or more of the parameters passed to the function are incorrect."},
        {0x88760078, "DirectDraw does not support the requested mode."},
        {0x887601C2,
         "Access to this surface is being refused because the surface memory is gone. The DirectDrawSurface object "
         "representing this surface should have Restore called on it."},
        {0x88760248,
         "Surface was not locked.  An attempt to unlock a surface that was not locked at all, or by this process, "
         "has been attempted."},
        {0x887602BC, "D3DERR_BADMAJORVERSION"},
        {0x887602EE, "D3DERR_LIGHT_SET_FAILED"},
        {0x8876030D, "D3DRMERR_BADOBJECT"},
        {0x88760313, "The file was not found."},
        {0x88760319, "D3DRMERR_UNABLETOEXECUTE"},
        // Codes of the groups' gaps and strangers.
        {0x887602D6, "Unrecognized error value."},
        {0x88760001, "Unrecognized error value."},
        {0x12345678, "Unrecognized error value."},
        {0xFFFFFFFF, "Unrecognized error value."},
    };
    for (const Case& c : cases) EXPECT_STREQ(DX_ErrorText(static_cast<int32_t>(c.code)), c.text) << std::hex << c.code;
}

// A report is the message, a line end, the text for dx_last_result and another line end. With an
// empty message the output therefore starts with a bare line end.
TEST(DxReport, ErrorAppendsTheResultTextAndALineEnd) {
    dx_last_result = static_cast<int32_t>(0x88760078);
    testing::internal::CaptureStderr();
    DX_ReportError("");
    DX_ReportError("SetDisplayMode to 640x480x16 failed");
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("\nDirectDraw does not support the requested mode.\n"
                       "SetDisplayMode to 640x480x16 failed\nDirectDraw does not support the requested mode.\n"),
              std::string::npos)
        << out;
}

// DX_ReportFormat keeps 510 characters and adds the line end, 511 in total. DX_DebugPrintf adds
// nothing, so it keeps 511 characters of the text and the "|" is cut off.
TEST(DxReport, LongTextsAreCutAndKeepTheirLineEnd) {
    std::string longText(2000, 'x');
    testing::internal::CaptureStderr();
    DX_ReportFormat("%s", longText.c_str());
    DX_ReportFormat("%s", "after");
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, std::string(510, 'x') + "\nafter\n");

    testing::internal::CaptureStderr();
    DX_DebugPrintf("%s|", longText.c_str());
    out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, std::string(511, 'x'));
}

// Two suspends need two resumes: after the first resume rendering is still off. The pairs must
// balance, because the counter outlives the test.
TEST(DxRendering, SuspendCounterNests) {
    ASSERT_EQ(DX_RenderingAllowed(), 1);
    DX_RenderingSuspend();
    DX_RenderingSuspend();
    DX_RenderingResume();
    EXPECT_EQ(DX_RenderingAllowed(), 0);
    DX_RenderingResume();
    EXPECT_EQ(DX_RenderingAllowed(), 1);
}

// The result is stored on success too, so a good call replaces an earlier error. Negative values
// count as failures; 0 and 1 do not.
TEST(DxFailed, StoresTheResult) {
    EXPECT_FALSE(DX_Failed(0));
    EXPECT_EQ(dx_last_result, 0);
    EXPECT_TRUE(DX_Failed(static_cast<int32_t>(0x887601C2)));
    EXPECT_EQ(static_cast<uint32_t>(dx_last_result), 0x887601C2u);
    EXPECT_FALSE(DX_Failed(1));  // success codes above 0
}

// The cycle table, with the clock switched on cheaply (no processor counter).
class DxStatsTest : public ::testing::Test {
protected:
    static bool NoCpuid(uint32_t, uint32_t*) { return false; }
    // The hooks go in before the watches are set up, so the clock finds no processor counter when
    // a test enables it.
    void SetUp() override {
        ClkTestHooks hooks{NoCpuid, nullptr, nullptr};
        CLK_SetTestHooks(&hooks);
        DX_StatsInit(&stats);
    }
    // The clock switch and the hooks are global, so both are put back for the tests that follow.
    void TearDown() override {
        CLK_Enable(0);
        CLK_SetTestHooks(nullptr);
    }
    // Writes the elapsed cycles directly, so the report does not depend on real timing. Watch i
    // gets 100 * i cycles, from 100 for the first after the frame to 600 for the sixth.
    void Fill(double total) {
        CLK_Enable(1);
        stats.watches[DXSTAT_FRAME].elapsed = static_cast<uint64_t>(total);
        for (int i = 1; i < DXSTAT_COUNT; i++) stats.watches[i].elapsed = 100 * i;
        stats.watches[DXSTAT_PUSH_MATRIX].count = 4;  // the others count 0, averaged as 1
    }
    std::string Report() {
        testing::internal::CaptureStderr();
        DX_ReportStats(&stats);
        return testing::internal::GetCapturedStderr();
    }
    DxStats stats{};  // the system record is zero-filled too
};

TEST_F(DxStatsTest, ModesOfTheSevenWatches) {
    EXPECT_EQ(stats.watches[DXSTAT_FRAME].mode, CLK_MODE_SET);
    for (int i = 1; i < DXSTAT_COUNT; i++) EXPECT_EQ(stats.watches[i].mode, CLK_MODE_ADD);
}

// With the clock off the report returns before it takes the totals, so the 5 polygons are still
// there afterwards.
TEST_F(DxStatsTest, NothingWhileTheClockIsOff) {
    CLK_Enable(0);
    dx_polygon_count = 5;
    EXPECT_EQ(Report(), "");
    EXPECT_EQ(DX_TakePolygonCount(), 5u);  // not taken
}

// The percentages are shares of the frame total: 100 of 10000 is 1.00. PUSH MATRIX has 200 cycles
// in 4 calls, an average of 50.00, while a watch with count 0 shows its whole time as the average.
TEST_F(DxStatsTest, TableAndTotalsAreTaken) {
    Fill(10000);
    dx_polygon_count = 12;
    dx_vertex_count = 36;
    std::string out = Report();
    EXPECT_EQ(out.find("\nRENDERING TIME (cycles): 10000, POLYGON TOTAL: 12, VERTEX TOTAL 36\n"), 0u) << out;
    EXPECT_NE(out.find("               PERCENT        CYCLES     OPS     AVE. CYCLES/OP \n"), std::string::npos);
    EXPECT_NE(out.find("POLYGON RENDER:   1.00           100       0             100.00 \n"), std::string::npos) << out;
    EXPECT_NE(out.find("PUSH MATRIX:      2.00           200       4              50.00 \n"), std::string::npos) << out;
    EXPECT_NE(out.find("TRANSFORM PURGE:  6.00           600       0             600.00 \n"), std::string::npos) << out;
    // 10000 - (100 + 200 + 300 + 400 + 500): the purge is not subtracted.
    EXPECT_NE(out.find("UNMEASURED:      85.00          8500 \n"), std::string::npos) << out;

    // The totals were zeroed by the first report.
    out = Report();
    EXPECT_NE(out.find("POLYGON TOTAL: 0, VERTEX TOTAL 0\n"), std::string::npos) << out;
}

// Shares of a total of 0 cannot be worked out, so the table is left out. The exact match also
// needs both global totals to be 0 here, so a test that raises them must take them again.
TEST_F(DxStatsTest, ZeroTotalPrintsOnlyTheFirstLine) {
    Fill(0);
    EXPECT_EQ(Report(), "\nRENDERING TIME (cycles): 0, POLYGON TOTAL: 0, VERTEX TOTAL 0\n");
}

}  // namespace
