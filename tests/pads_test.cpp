// Pads fed from input ports through mapped sources.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/pads.h"
#include "sysapi/sysapi_kernel_test.h"

namespace {

// The time that Now hands to the pad code. It moves only where a test adds to it and is not reset
// between tests. The first test expects absolute times from 1001 on, so no test that advances the
// clock may run before it in the same process.
uint32_t g_now = 1000;
uint32_t Now() { return g_now; }

// A device with one BUTTONS port whose values the test sets.
struct FakePort {
    InpDevice device{};
    InpPort port{};
    std::vector<uint32_t> values;
    // The spare words lie in values behind the channel count the port announces, so a test can
    // tell whether they get read. The port points into the vector and the device points at the
    // port, so a FakePort must not be copied, and values should only be assigned lists of the same
    // size.
    explicit FakePort(uint32_t channels, uint32_t spare = 0) : values(channels + spare) {
        device.flags = INP_DEVF_DELIVERING;
        device.port_count = 1;
        device.ports = &port;
        port.type = INP_PORT_BUTTONS;
        port.channel_count = channels;
        port.values = values.data();
        port.device = &device;
    }
};

class PadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 1u << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        sysapi::SetTimeSource(Now);
        // Taken after the memory is set up but before the pad and its list are allocated, so that
        // TearDown can compare against an untouched heap.
        free_at_start_ = MEM_GetFree(0);
        pad_ = GPAD_New();
        ASSERT_NE(pad_, nullptr);
        pad_->sources = GPAD_NewSourceList();
        ASSERT_NE(pad_->sources, nullptr);
    }
    void TearDown() override {
        // The maps go first because they are reached through the list, which the next call frees.
        GPAD_FreeSourceMaps(pad_->sources);
        GPAD_FreeSourceList(pad_->sources);
        GPAD_Free(pad_);
        EXPECT_EQ(MEM_GetFree(0), free_at_start_);  // everything given back
        sysapi::SetTimeSource(nullptr);
        MEM_ShutDown();
    }
    // A port source on the pad mapping {channel, bit} pairs.
    PadSource* Source(FakePort& fp, std::vector<std::pair<uint32_t, uint32_t>> map) {
        PadSource* s = GPAD_NewSource(PortPadClass, &fp.port, pad_);
        EXPECT_NE(s, nullptr);
        if (!s) return nullptr;
        s->map = GPAD_NewMap(static_cast<uint32_t>(map.size()));
        // An entry is a zero first field, then the channel, then the bit: the pair {3, 9} lets
        // channel 3 drive bit 9.
        for (size_t i = 0; i < map.size(); ++i) s->map[i] = {0, map[i].first, map[i].second};
        GPAD_AddSource(pad_->sources, s);
        return s;
    }
    Pad* pad_ = nullptr;
    size_t free_at_start_ = 0;
};

TEST_F(PadsTest, HeldPressedChangedAndPreviousWordsWithTheChangeTime) {
    FakePort fp(4);
    Source(fp, {{0, 2}, {3, 9}});
    // The mask limits only change_time; pressed and changed still report bits outside it.
    pad_->change_mask = 1u << 2;
    struct Step {
        uint32_t ch0, ch3;
        uint32_t current, pressed, changed, previous, time;
    } steps[] = {
        {1, 0, 0x004, 0x004, 0x004, 0x000, 1001},  // bit 2 goes down
        {1, 0, 0x004, 0x000, 0x000, 0x004, 1001},  // held: not pressed again
        {1, 7, 0x204, 0x200, 0x200, 0x004, 1001},  // bit 9 is outside the mask: no new time
        {0, 7, 0x200, 0x000, 0x004, 0x204, 1004},  // release of bit 2 is a change
    };
    // changed holds the bits that differ between previous and current, and pressed those of them
    // now down. In the third step 0x004 becomes 0x204, so both are 0x200; in the fourth 0x204
    // becomes 0x200, so changed is 0x004 and pressed is 0.
    for (const Step& s : steps) {
        ++g_now;
        SCOPED_TRACE(g_now);
        fp.values[0] = s.ch0;
        fp.values[3] = s.ch3;
        ASSERT_EQ(GPAD_Update(pad_), ENG_OK);
        EXPECT_EQ(pad_->current, s.current);
        EXPECT_EQ(pad_->pressed, s.pressed);
        EXPECT_EQ(pad_->changed, s.changed);
        EXPECT_EQ(pad_->previous, s.previous);
        EXPECT_EQ(pad_->change_time, s.time);
    }
    // values is indexed by pad bit, not by port channel: the 7 on channel 3 arrives at index 9.
    EXPECT_EQ(pad_->values[9], 7u);  // the value that set the bit
    EXPECT_EQ(pad_->values[2], 0u);

    pad_->change_mask = 0;
    fp.values[0] = 1;
    // Bit 2 goes down again at 1005, but under an empty mask the time stays at 1004, that of its
    // release.
    ++g_now;
    GPAD_Update(pad_);
    EXPECT_EQ(pad_->change_time, 1004u);

    GPAD_ClearState(pad_);
    EXPECT_EQ(pad_->current | pad_->pressed | pad_->changed | pad_->previous, 0u);
}

// Bit 0 is set so that a source has something to clear. Bit 5 is mapped by no source and so
// survives the poll.
void SetBit5(Pad* pad) { pad->current |= 1u << 5 | 1u << 0; }
void AddBit6(Pad* pad) { pad->current |= 1u << 6; }

TEST_F(PadsTest, SourcesCombineALaterOneOverridesAndHooksFrameThePoll) {
    FakePort a(2), b(2);
    Source(a, {{0, 0}, {1, 1}});
    Source(b, {{0, 1}, {1, 3}});
    pad_->pre_update = SetBit5;
    pad_->post_update = AddBit6;
    a.values = {0, 1};  // bit 0 released by a's map although the pre-hook set it
    b.values = {0, 1};  // b maps bit 1 too and reads 0 for it
    // The pre-hook sets bits 0 and 5, a clears 0 and sets 1, b clears 1 and sets 3, and the
    // post-hook adds 6, which leaves 3, 5 and 6.
    ASSERT_EQ(GPAD_Update(pad_), ENG_OK);
    EXPECT_EQ(pad_->current, 1u << 3 | 1u << 5 | 1u << 6);
    b.values = {1, 0};
    ASSERT_EQ(GPAD_Update(pad_), ENG_OK);
    EXPECT_EQ(pad_->current, 1u << 1 | 1u << 5 | 1u << 6);

    GPAD_ClearHooks(pad_);
    EXPECT_EQ(pad_->pre_update, nullptr);
    EXPECT_EQ(pad_->post_update, nullptr);
}

TEST_F(PadsTest, ADeviceThatStopsDeliveringReleasesEverything) {
    FakePort fp(2);
    Source(fp, {{0, 0}, {1, 1}});
    fp.values = {1, 1};
    ASSERT_EQ(GPAD_Update(pad_), ENG_OK);
    ASSERT_EQ(pad_->current, 3u);
    fp.device.flags = 0;  // unplugged
    pad_->post_update = AddBit6;
    EXPECT_EQ(GPAD_Update(pad_), ENG_ERR_NOT_FOUND);
    EXPECT_EQ(pad_->current, 1u << 6);  // the post-update hook still runs
    // Bits 0 and 1 went and bit 6 came, so changed is 0x43: the words are worked out after the
    // hook, even when the update fails.
    EXPECT_EQ(pad_->changed, 3u | 1u << 6);
    EXPECT_EQ(pad_->previous, 3u);
}

TEST_F(PadsTest, AMapReadsZeroBeyondThePortAndIgnoresBitsAPadLacks) {
    // A one-button stick under a two-button map: the spare word after the
    // port's only channel must not be read.
    FakePort fp(1, 1);
    // Both words are 1, so a read of the spare one would show up as bit 1 or bit 4.
    fp.values = {1, 1};
    Source(fp, {{0, 0}, {1, 1}, {1, 4}, {0, 32}, {0, 200}});
    ASSERT_EQ(GPAD_Update(pad_), ENG_OK);
    EXPECT_EQ(pad_->current, 1u);
    EXPECT_EQ(pad_->values[1], 0u);
    EXPECT_EQ(pad_->values[4], 0u);
}

int g_detached = 0;
EngineResult RefuseAttach(PadSource*, Pad*) { return ENG_ERR_FAILED; }
EngineResult KeepDefaultPoll(PadSource*, Pad*) { return ENG_OK; }
void CountDetach(PadSource*) { ++g_detached; }

TEST_F(PadsTest, AttachingChecksThePadAndAFailedAttachLeavesNothing) {
    FakePort fp(1);
    EXPECT_EQ(PortPad_Attach(nullptr, pad_), ENG_ERR_NULL_ARG);
    PadSource src{};
    EXPECT_EQ(PortPad_Attach(&src, nullptr), ENG_ERR_NULL_ARG);
    Pad fake{};
    fake.magic = 0x44415048;
    EXPECT_EQ(PortPad_Attach(&src, &fake), ENG_ERR_WRONG_OBJECT);
    EXPECT_EQ(GPAD_NewSource(PortPadClass, &fp.port, &fake), nullptr);
    EXPECT_EQ(GPAD_NewSource(nullptr, &fp.port, pad_), nullptr);

    g_detached = 0;
    // The detach function runs even though attach refused, so a class's detach must cope with a
    // source that was never fully attached.
    const PadSourceClass refusing = {RefuseAttach, nullptr, CountDetach};
    EXPECT_EQ(GPAD_NewSource(&refusing, &fp.port, pad_), nullptr);
    EXPECT_EQ(g_detached, 1);

    // A class that installs no poll leaves the default one, which fails.
    const PadSourceClass lazy = {KeepDefaultPoll, nullptr, CountDetach};
    PadSource* s = GPAD_NewSource(&lazy, &fp.port, pad_);
    ASSERT_NE(s, nullptr);
    GPAD_AddSource(pad_->sources, s);
    EXPECT_EQ(GPAD_Update(pad_), ENG_ERR_NOT_SET_UP);
    // Clearing detaches and removes the sources but keeps the list itself, which TearDown still
    // frees.
    GPAD_ClearSources(pad_->sources);
    EXPECT_EQ(g_detached, 2);
    EXPECT_TRUE(LST_IsEmpty(pad_->sources));
}

TEST_F(PadsTest, MapsCarryTheirCount) {
    PadMapEntry* map = GPAD_NewMap(3);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(GPAD_MapCount(map), 3u);
    EXPECT_EQ(GPAD_MapCount(nullptr), 0u);
    // The block starts 4 bytes before the pointer handed out, so a map has to go back through
    // GPAD_FreeMap and not straight to the allocator.
    EXPECT_GE(MEM_BlockSize(reinterpret_cast<uint8_t*>(map) - 4), 4 + 3 * sizeof(PadMapEntry));
    GPAD_FreeMap(map);
    GPAD_FreeMap(nullptr);

    FakePort fp(1);
    PadSource* s = Source(fp, {{0, 0}});
    // The pointers are nulled as the maps are freed, which lets TearDown make the same call again.
    GPAD_FreeSourceMaps(pad_->sources);
    EXPECT_EQ(s->map, nullptr);
    EXPECT_EQ(GPAD_Update(pad_), ENG_OK);  // a source without a map reads nothing
    EXPECT_EQ(pad_->current, 0u);
}

}  // namespace
