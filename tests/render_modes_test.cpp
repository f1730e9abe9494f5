/*
 * Checks the render-mode words: global flag words, each with an optional callback and a table of
 * attribute pointers, one for each bit. Setting, clearing or toggling bits updates the word and
 * then hands the new value to that word's callback. A recording callback collects these values, so
 * the tests can compare the exact sequence. All this state is global, so the fixture resets it
 * before and after each test. The fog defaults are checked at the end without the fixture.
 */
#include "engine/render/render_modes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Calls {
    std::vector<RenderModeWord> seen;
};

void Record(RenderModeWord word, void* context) { static_cast<Calls*>(context)->seen.push_back(word); }

// The reset afterwards matters as much as the one before: a callback left installed would keep a
// pointer to this fixture's calls, which are gone by the next test.
class RenderModes : public ::testing::Test {
protected:
    void SetUp() override { IK3d_RenderModeReset(); }
    void TearDown() override { IK3d_RenderModeReset(); }
    Calls calls;
};

TEST_F(RenderModes, EveryChangeNotifiesWithTheNewWord) {
    IK3d_RenderModeSetCallback(0, Record, &calls);
    EXPECT_TRUE(calls.seen.empty());  // installing does not call

    IK3d_RenderModeSet(0, RMODE_ZBUFFER);
    IK3d_RenderModeSet(0, RMODE_ZBUFFER);  // already set: still notifies
    IK3d_RenderModeToggle(0, RMODE_WIREFRAME);
    IK3d_RenderModeToggle(0, RMODE_WIREFRAME);
    IK3d_RenderModeClear(0, RMODE_ZBUFFER);
    IK3d_RenderModeNotify(0);
    // The trace: the depth bit gives 0x4000, twice; wireframe toggles in for 0x24000 and out for
    // 0x4000; clearing leaves 0; the bare notify repeats that 0 without a change.
    EXPECT_EQ(calls.seen, (std::vector<RenderModeWord>{0x4000, 0x4000, 0x24000, 0x4000, 0, 0}));
    EXPECT_EQ(IK3d_RenderModeGet(0), 0u);
}

// The callback sits on word 1 while words 0 and 2 change, so one call would mean that words share
// a callback.
TEST_F(RenderModes, WordsAreIndependentAndANullCallbackOnlyUpdates) {
    IK3d_RenderModeSetCallback(1, Record, &calls);
    IK3d_RenderModeSet(0, 0xE000);
    IK3d_RenderModeSet(2, 0x3);
    EXPECT_EQ(IK3d_RenderModeGet(0), 0xE000u);
    EXPECT_EQ(IK3d_RenderModeGet(2), 0x3u);
    EXPECT_EQ(IK3d_RenderModeGet(1), 0u);
    EXPECT_TRUE(calls.seen.empty());
}

TEST_F(RenderModes, WordFourHoldsAPointer) {
    static int options;
    // The word type must stay wide enough for a pointer, or the address would be cut short here.
    IK3d_RenderModeSet(RMODE_WORD_TEXTURE_SCALE, reinterpret_cast<RenderModeWord>(&options));
    EXPECT_EQ(reinterpret_cast<int*>(IK3d_RenderModeGet(RMODE_WORD_TEXTURE_SCALE)), &options);
    IK3d_RenderModeReset();
    EXPECT_EQ(IK3d_RenderModeGet(RMODE_WORD_TEXTURE_SCALE), 0u);
}

TEST_F(RenderModes, ResetClearsWordsCallbacksAndAttributes) {
    static float colour[4] = {1, 2, 3, 4};
    IK3d_RenderModeSetCallback(0, Record, &calls);
    IK3d_RenderModeSet(0, RMODE_FOG);
    // The pointer is put into the table directly, at the slot named by the bit, and the getter
    // must find it through the mask.
    render_mode_attributes[0][IK3d_RenderModeBitSlot(RMODE_FOG)] = colour;
    EXPECT_EQ(IK3d_RenderModeGetAttribute(0, RMODE_FOG), colour);

    IK3d_RenderModeReset();
    EXPECT_EQ(IK3d_RenderModeGet(0), 0u);
    EXPECT_EQ(IK3d_RenderModeGetAttribute(0, RMODE_FOG), nullptr);
    IK3d_RenderModeSet(0, RMODE_FOG);
    EXPECT_EQ(calls.seen.size(), 1u);  // only the call before the reset
}

TEST_F(RenderModes, AttributeSlotIsTheHighestBitAndMaskZeroFindsNothing) {
    static int a, b;
    render_mode_attributes[3][0] = &a;
    render_mode_attributes[3][31] = &b;
    EXPECT_EQ(IK3d_RenderModeGetAttribute(3, 1), &a);
    EXPECT_EQ(IK3d_RenderModeGetAttribute(3, 0x80000000u), &b);
    // 0x80000001 has bits 0 and 31 set; the highest wins, so slot 31 is read and not slot 0.
    EXPECT_EQ(IK3d_RenderModeGetAttribute(3, 0x80000001u), &b);
    EXPECT_EQ(IK3d_RenderModeBitSlot(0), -1);
    EXPECT_EQ(IK3d_RenderModeGetAttribute(3, 0), nullptr);
}

// No reset is done here, so this holds only while no earlier test in the program changes the fog.
TEST(FogSettings, Defaults) {
    EXPECT_EQ(IK3d_FogGetMode(), 0u);
    float start = 0, end = 0;
    IK3d_FogGetRange(&start, &end);
    EXPECT_EQ(start, 1000.0f);
    EXPECT_EQ(end, 3000.0f);
    EXPECT_EQ(IK3d_FogGetDensity(), 1.0f);
    for (float c : fog_settings.colour) EXPECT_EQ(c, 0.0f);
}

}  // namespace
