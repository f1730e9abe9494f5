// The DirectSound driver on the stand-in with a hand-stepped mixer: buffer
// fills, refills as the play cursor moves, ends, parameters and set-up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/platform/dsdrv.h"
#include "sysapi/mixer.h"
#include "sysapi/sysapi_kernel_test.h"
#include "tests/support/held_lock.h"
#include "tests/support/io_env.h"
#include "tests/support/wait_for.h"

namespace {

namespace mx = sysapi::mixer;

// Starts at 500000 and is never set back, so each later test goes on from where the last one left
// the time. It is atomic because one test advances it from a second thread.
std::atomic<uint32_t> g_now{500000};
uint32_t FakeClock() { return g_now.load(); }

// Counts runs of CountEnd. SetUp clears it for the fixture's tests; the real-time test at the end
// has no fixture and clears it itself.
int g_ends = 0;
EngineResult CountEnd(AudVoice*) {
    ++g_ends;
    return ENG_OK;
}

// 10592 bytes are 5296 frames of 16-bit mono, about 240 ms at 22050 Hz.
constexpr uint32_t kBlock = 10592;
// The buffer holds four blocks, 42368 bytes, so a block number runs from 0 to 3 and wraps.
constexpr uint32_t kBuffer = 4 * kBlock;

class DsDriver : public ::testing::Test {
protected:
    // The fake clock and the hand-stepped mixer go in before any module starts, so nothing in the
    // driver sees real time. Tasks, audio and driver then come up in that order, and TearDown
    // takes them down the other way round.
    void SetUp() override {
        sysapi::SetTimeSource(FakeClock);
        mx::SetManualClock(true);
        ioenv::Start();
        ASSERT_EQ(TM_SetUp(), ENG_OK);
        ASSERT_EQ(AUD_SetUp(nullptr), ENG_OK);
        ASSERT_NE(AUD_AddDriver(ds_driver), nullptr);
        g_ends = 0;
    }
    void TearDown() override {
        // A test that never got through Open holds no task lock, so there is none to give back.
        if (locked_) TM_UnlockTasks();
        for (AudSample* s : samples_) AUD_FreeBuffer(s);
        AUD_ShutDown();
        TM_ShutDown();
        ioenv::Stop();
        mx::SetManualClock(false);
        sysapi::SetTimeSource(nullptr);
    }

    // The game's device: 22050 Hz 16-bit mono, two voices; the timer thread kept out.
    void Open() {
        device_ = AUD_OpenDevice(-1);
        ASSERT_NE(device_, nullptr);
        AudFormat f{AUDF_FROM_RIFF, AUD_TYPE_PACKED, 22050, 1, 2, 11025};
        AUD_CopyFormat(device_, &f);
        ASSERT_EQ(AUD_SetDeviceFormat(device_, &f), ENG_OK);
        ASSERT_EQ(AUD_AllocVoices(device_, 2), 2u);
        // The first node of the device's voice list is read as the voice itself, which needs the
        // list node to sit at the start of AudVoice.
        voice_ = reinterpret_cast<AudVoice*>(device_->voices.next);
        dv_ = static_cast<DsVoice*>(voice_->driver_voice);
        // Held until TearDown. With the timer thread kept out, a refill happens only where a test
        // calls Refill.
        TM_LockTasks();
        locked_ = true;
    }

    // The bytes run from 1 to 251 and repeat, so no data byte can be taken for 16-bit silence. The
    // period does not divide a block: 10592 % 251 is 50, so the second block starts with 51 and a
    // block written in the wrong place shows. TearDown frees the sample.
    AudSample* Sample(uint32_t size) {
        AudSample* s = AUD_NewBuffer(size, 0);
        for (uint32_t i = 0; i < size; ++i) static_cast<uint8_t*>(s->data)[i] = static_cast<uint8_t>(1 + i % 251);
        samples_.push_back(s);
        return s;
    }

    // The sample, loop count and handler are set before AUD_PlayVoice, because that call already
    // fills the buffer: tests read the contents straight after it.
    void Play(AudSample* s, int32_t loops = 0) {
        AUD_SetSample(voice_, s);
        voice_->loops = loops;
        voice_->on_end = CountEnd;
        ASSERT_EQ(AUD_PlayVoice(voice_), ENG_OK);
    }

    // Moves the play cursor on by whole blocks (mono 16-bit: two bytes a frame).
    static void Blocks(uint32_t n) { mx::Step(n * kBlock / 2); }
    // Calls the refill routine directly, on the caller's thread. The clock is moved first because
    // the routine does nothing when too little time has passed since its last run; 33 ms is
    // enough, 10 ms is not.
    static void Refill(uint32_t ms = 33) {
        g_now += ms;
        DS_RefillTask(DS_GetRefillTask());
    }

    // Returns a copy, since the locked pointer may not be used after Unlock. A lock of the entire
    // buffer starts at byte 0 and does not wrap, so the first region holds everything.
    std::vector<uint8_t> Contents() {
        void *p1 = nullptr, *p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        EXPECT_EQ(dv_->buffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
        std::vector<uint8_t> v(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
        // Zero lengths tell Unlock that nothing was written.
        dv_->buffer->Unlock(p1, 0, p2, 0);
        return v;
    }

    AudDevice* device_ = nullptr;
    AudVoice* voice_ = nullptr;
    DsVoice* dv_ = nullptr;
    bool locked_ = false;
    std::vector<AudSample*> samples_;
};

TEST(DsGeometry, BlocksAndAttenuation) {
    struct Case {
        uint32_t rate, channels, bytes, block;
    };
    // The three sizes differ but last about the same: 5296 frames at 22050, 2648 at 11025 and
    // 10586 at 44100 are each about 240 ms.
    for (const Case& c : {Case{22050, 1, 2, 10592}, Case{11025, 1, 1, 2648}, Case{44100, 2, 2, 42344}}) {
        AudFormat f{0, 0, c.rate, c.channels, c.bytes, 0};
        EXPECT_EQ(DS_BlockSize(&f), c.block) << c.rate;
    }
    // Indexed by percent, in hundredths of a decibel. The checked entries fit 1000 * log2(i /
    // 100): 50 gives -1000 and 1 gives -6644. Zero has no logarithm, so it holds DirectSound's
    // lowest volume.
    EXPECT_EQ(attenuation_table[0], -10000);
    EXPECT_EQ(attenuation_table[1], -6644);
    EXPECT_EQ(attenuation_table[50], -1000);
    EXPECT_EQ(attenuation_table[100], 0);
}

TEST_F(DsDriver, ShortSampleIsFollowedBySilenceAndEndsAfterItsBlock) {
    Open();
    EXPECT_EQ(dv_->block_size, kBlock);
    EXPECT_EQ(dv_->buffer_size, kBuffer);
    AudSample* s = Sample(1000);
    Play(s);
    const std::vector<uint8_t> c = Contents();
    ASSERT_EQ(c.size(), kBuffer);
    EXPECT_EQ(std::memcmp(c.data(), s->data, 1000), 0);
    EXPECT_EQ(std::vector<uint8_t>(c.begin() + 1000, c.end()), std::vector<uint8_t>(kBuffer - 1000, 0));
    // This equals the 1000 bytes of the sample, not the 41368 zero bytes written after it.
    EXPECT_EQ(dv_->silence_left, 1000u);
    // The buffer loops even for a sample played once, so it never stops by itself; the refill has
    // to notice the end and stop it.
    EXPECT_TRUE(dsound_test::Inspect(dv_->buffer).looping);

    Refill();  // the cursor has not left block 0
    EXPECT_EQ(g_ends, 0);
    // The 1000 bytes have long been heard by now, but the end is only reported when a refill finds
    // the cursor in another block.
    Blocks(1);
    Refill();
    EXPECT_EQ(g_ends, 1);
    EXPECT_FALSE(voice_->flags & AUDV_PLAYING);
    EXPECT_FALSE(dsound_test::Inspect(dv_->buffer).playing);
}

TEST_F(DsDriver, SilenceAfter16BitDataOfOddLengthCoversEveryByte) {
    Open();
    // Fills the whole buffer with non-zero bytes first, so zeros found after the second Play must
    // have been written by it.
    Play(Sample(kBuffer));  // leaves no byte of the buffer 0
    AUD_StopVoice(voice_);
    // The odd length leaves 41367 bytes to silence, which is no whole number of 16-bit samples; a
    // fill counted in samples would miss one byte.
    AudSample* s = Sample(1001);
    Play(s);
    const std::vector<uint8_t> c = Contents();
    EXPECT_EQ(std::memcmp(c.data(), s->data, 1001), 0);
    EXPECT_EQ(std::vector<uint8_t>(c.begin() + 1001, c.end()), std::vector<uint8_t>(kBuffer - 1001, 0));
}

TEST_F(DsDriver, LoopingSampleContinuesWithoutAGap) {
    Open();
    AudSample* s = Sample(3000);
    Play(s, -1);
    // Compares buffer bytes with the sample repeated without end, where stream_at is the stream
    // position of the byte at from. It returns the first offset that differs, or to when all
    // match, so a failure prints the place.
    auto expect_stream = [&](const std::vector<uint8_t>& c, uint32_t from, uint32_t to, uint32_t stream_at) {
        for (uint32_t o = from; o < to; ++o)
            if (c[o] != static_cast<uint8_t*>(s->data)[(stream_at + o - from) % 3000]) return o;
        return to;
    };
    EXPECT_EQ(expect_stream(Contents(), 0, kBuffer, 0), kBuffer);
    Blocks(2);
    Refill();
    // The first fill used 42368 stream bytes, which is 14 rounds of 3000 and 368 more. Blocks 0
    // and 1 must therefore go on from byte 368 of the sample, not from its start.
    EXPECT_EQ(expect_stream(Contents(), 0, 2 * kBlock, kBuffer), 2 * kBlock);
    EXPECT_TRUE(voice_->flags & AUDV_PLAYING);
    EXPECT_GT(dv_->to_play, 0);
}

TEST_F(DsDriver, CursorWrapRefillsTheBlocksInBetween) {
    Open();
    AudSample* s = Sample(200000);
    Play(s);
    Blocks(3);
    Refill();
    EXPECT_EQ(dv_->last_block, 3u);
    // Block 3 plus two is 5, and 5 % 4 is block 1. The refill has to write blocks 3 and 0, the two
    // the cursor has left.
    Blocks(2);  // from block 3 to block 1
    Refill();
    EXPECT_EQ(dv_->last_block, 1u);
    // Counts bytes not yet played, not bytes not yet written: 200000 - 52960 is 147040.
    EXPECT_EQ(dv_->to_play, static_cast<int32_t>(200000 - 5 * kBlock));
    // Play wrote four blocks, the first refill three and the second two, block 3 and then block 0.
    // Block 0 thus holds the ninth block of the sample, which starts at 8 * 10592.
    const std::vector<uint8_t> c = Contents();
    // Block 0 was written last, with the sample's bytes from 84736 on.
    EXPECT_EQ(std::memcmp(c.data(), static_cast<uint8_t*>(s->data) + kBuffer + 4 * kBlock, kBlock), 0);
}

TEST_F(DsDriver, RefillIsPacedAndSkipsABusyDevice) {
    Open();
    Play(Sample(200000));
    Refill();
    Blocks(1);
    Refill(10);  // too soon after the last one: nothing
    EXPECT_EQ(dv_->last_block, 0u);

    {
        // The guard stays taken until the end of this scope, so a refill that waited for it would
        // hang here. It has to return and leave last_block alone.
        testenv::HeldElsewhere busy(*device_->guard);
        Refill();
        EXPECT_EQ(dv_->last_block, 0u);
    }
    // The skipped block is not lost: the next run finds the cursor in block 1 and catches up.
    Refill();
    EXPECT_EQ(dv_->last_block, 1u);
}

TEST_F(DsDriver, EndsSeenOnTheTimerThreadRunFromTheAudioTask) {
    Open();
    Play(Sample(1000));
    Blocks(1);
    // The join makes the refill finish before the checks. The voice stops at once, but its handler
    // is put off, unlike a refill on the main thread, which calls it directly.
    std::thread([] { Refill(); }).join();
    EXPECT_FALSE(voice_->flags & AUDV_PLAYING);
    EXPECT_EQ(g_ends, 0);
    audio_task.callback(&audio_task);
    EXPECT_EQ(g_ends, 1);
}

TEST_F(DsDriver, StopPauseAndResume) {
    Open();
    Play(Sample(200000));
    AUD_PauseVoice(voice_);
    Blocks(1);
    // The mixer has stepped a whole block, yet a paused buffer does not move. After the resume the
    // cursor counts from 0 again, so one block gives exactly kBlock.
    EXPECT_EQ(dsound_test::Inspect(dv_->buffer).play_cursor, 0u);
    AUD_ResumeVoice(voice_);
    Blocks(1);
    EXPECT_EQ(dsound_test::Inspect(dv_->buffer).play_cursor, kBlock);
    AUD_StopVoice(voice_);
    // Stopping by hand also runs the end handler, and the later refill must not run it a second
    // time.
    EXPECT_EQ(g_ends, 1);
    EXPECT_FALSE(dsound_test::Inspect(dv_->buffer).playing);
    Blocks(1);
    Refill();  // a stopped voice is left alone
    EXPECT_EQ(g_ends, 1);
}

TEST_F(DsDriver, ParametersBecomeVolumePanAndFrequency) {
    Open();
    struct Case {
        int32_t volume, pan, pitch;
        LONG ds_volume, ds_pan;
        DWORD hz;
    };
    // Volume 8192 of 16384 is 50 percent, so attenuation_table gives -1000. Pan 8192 is the
    // centre; 12288 lies halfway to the right, which leaves the other side 50 percent and gives
    // 1000. Pitch is a percentage of 22050 Hz, so 200 gives 44100.
    const Case cases[] = {
        {16384, 8192, 100, 0, 0, 22050},       {8192, 0, 200, -1000, -10000, 44100},
        {0, 16384, 50, -10000, 10000, 11025},  {20000, 12288, 100, 0, 1000, 22050},  // over full volume: clamped
    };
    for (const Case& c : cases) {
        AUD_RampSet(&voice_->combined.volume, c.volume);
        AUD_RampSet(&voice_->combined.pan, c.pan);
        AUD_RampSet(&voice_->combined.pitch, c.pitch);
        // The ramps are only inputs; the combined values are brought up to date here, before the
        // driver passes them to the buffer.
        AUD_UpdateParams(&voice_->combined);
        DS_ApplyParams(voice_);
        const dsound_test::BufferState st = dsound_test::Inspect(dv_->buffer);
        EXPECT_EQ(st.volume, c.ds_volume) << c.volume;
        EXPECT_EQ(st.pan, c.ds_pan) << c.pan;
        EXPECT_EQ(st.frequency, c.hz) << c.pitch;
    }
}

TEST_F(DsDriver, BufferFollowsTheSampleFormat) {
    Open();
    AudSample* s = Sample(500);
    AudFormat eight{AUDF_FROM_RIFF | AUDF_8BIT, 0, 11025, 1, 1, 11025};
    // The sample only points at this local format, so the pointer is cleared again before the test
    // returns.
    s->format = &eight;
    Play(s);
    EXPECT_EQ(dv_->block_size, 2648u);
    // Byte 600 lies past the 500 bytes of data. Unsigned 8-bit sound rests at 0x80, where 16-bit
    // sound rests at 0.
    EXPECT_EQ(Contents()[600], 0x80);  // 8-bit silence
    AUD_StopVoice(voice_);
    s->format = nullptr;  // the device's format again
    Play(s);
    EXPECT_EQ(dv_->block_size, kBlock);
    AUD_StopVoice(voice_);
}

TEST_F(DsDriver, DeviceFormatControl) {
    Open();
    AudFormat f{0, 0, 44100, 2, 2, 0};
    EXPECT_EQ(device_->ops->Control(device_, 0x1000002, &f), ENG_ERR_UNEXPECTED_TAG);
    EXPECT_EQ(device_->ops->Control(device_, 0x1000001, nullptr), ENG_ERR_FAILED);
    EXPECT_EQ(AUD_SetDeviceFormat(device_, &f), ENG_OK);
    EXPECT_EQ(mx::Output().rate, 44100u);
    EXPECT_EQ(mx::Output().channels, 2);
    AudFormat bad{0, 0, 50, 1, 2, 0};
    EXPECT_EQ(AUD_SetDeviceFormat(device_, &bad), ENG_ERR_FAILED);
    // The refused format must leave the primary running, as it was after the last good one.
    EXPECT_TRUE(dsound_test::Inspect(DS_GetPrimary()).playing);
}

TEST_F(DsDriver, OpenUnwindsItsTimerWhenThePrimaryFails) {
    // The failure is used up by one attempt, so the Open further down succeeds.
    dsound_test::FailNext(dsound_test::Fail::Primary);
    EXPECT_EQ(AUD_OpenDevice(-1), nullptr);
    // The failed open has to take back what it had started: the timer thread, the entry in the
    // task list and the refill task pointer.
    EXPECT_FALSE(TM_ThreadRunning());
    EXPECT_TRUE(LST_IsEmpty(&TM_TaskList()->head));
    EXPECT_EQ(DS_GetRefillTask(), nullptr);
    Open();
    EXPECT_TRUE(TM_ThreadRunning());
    EXPECT_NE(DS_GetRefillTask(), nullptr);
}

TEST(DsSetUp, FailuresGiveTheInitialisationCode) {
    for (dsound_test::Fail f : {dsound_test::Fail::CreateInstance, dsound_test::Fail::Initialize}) {
        dsound_test::FailNext(f);
        AudDriverInstance in{};
        EXPECT_EQ(DS_SetUp(&in), ENG_ERR_DSOUND_INIT);
        EXPECT_EQ(DS_GetObject(), nullptr);
        // A failed set-up reports no units and keeps no object, so the next attempt starts from
        // nothing.
        EXPECT_EQ(in.units, 0u);
    }
    AudDriverInstance in{};
    ASSERT_EQ(DS_SetUp(&in), ENG_OK);
    EXPECT_EQ(in.units, 1u);
    EXPECT_EQ(dsound_test::CooperativeLevel(DS_GetObject()), DSSCL_EXCLUSIVE);
    DS_ShutDown(&in);
    EXPECT_EQ(DS_GetObject(), nullptr);
}

}  // namespace

// Everything on its own threads: the mixer's clock moves the cursors and the
// timer thread refills, while the main thread starts and stops voices.
TEST(DsRealTime, VoicesPlayOutAndStopWhileTheThreadsRun) {
    ioenv::Start();
    ASSERT_EQ(TM_SetUp(), ENG_OK);
    ASSERT_EQ(AUD_SetUp(nullptr), ENG_OK);
    ASSERT_NE(AUD_AddDriver(ds_driver), nullptr);
    AudDevice* device = AUD_OpenDevice(-1);
    ASSERT_NE(device, nullptr);
    AudFormat f{AUDF_FROM_RIFF, AUD_TYPE_PCM, 22050, 1, 2, 44100};
    AUD_CopyFormat(device, &f);
    ASSERT_EQ(AUD_SetDeviceFormat(device, &f), ENG_OK);
    ASSERT_EQ(AUD_AllocVoices(device, 6), 6u);
    AudSample* shortest = AUD_NewBuffer(2205, MEMF_CLEAR);  // 50 ms
    // 8820 bytes are 200 ms at 44100 bytes a second.
    AudSample* looped = AUD_NewBuffer(8820, MEMF_CLEAR);
    g_ends = 0;

    AudVoice* v = AUD_GetVoice(device, 5);
    AUD_SetSample(v, shortest);
    v->on_end = CountEnd;
    ASSERT_EQ(AUD_PlayVoice(v), ENG_OK);
    // Ended by the refill on the timer thread; the handler waits for the audio task.
    EXPECT_TRUE(testenv::WaitFor([&] {
        // The refill leaves the handler to this task, so the wait has to run it on each try.
        audio_task.callback(&audio_task);
        return g_ends == 1;
    }));
    EXPECT_FALSE(AUD_VoicePlaying(v));

    // The main thread asks while the timer thread ends the voice.
    for (int i = 0; i < 5; ++i) {
        AUD_SetSample(v, shortest);
        ASSERT_EQ(AUD_PlayVoice(v), ENG_OK);
        // The voice cannot have ended yet: its end is seen only when the cursor leaves the first
        // block, about 240 ms after the start, although the sample lasts 50 ms.
        EXPECT_NE(AUD_VoicePlaying(v) & AUDV_PLAYING, 0u);
        // Odd rounds ask through the audio layer and even rounds ask the driver's own operation.
        if (i % 2)
            EXPECT_TRUE(testenv::WaitFor([&] { return AUD_VoicePlaying(v) == 0; }));
        else
            EXPECT_TRUE(testenv::WaitFor([&] { return v->ops->IsPlaying(v) == 0; }));
    }

    for (int i = 0; i < 200; ++i) {
        AudVoice* e = AUD_FindVoice(device, 1);
        AUD_StopVoice(e);
        // Both samples meet both loop settings within the first four rounds, and every seventh
        // round stops the group right after a start.
        AUD_SetSample(e, i % 2 ? looped : shortest);
        e->loops = i % 3 == 0 ? -1 : 0;
        AUD_PlayVoice(e);
        if (i % 7 == 0) AUD_StopGroup(device, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Voices may still be playing here, so audio is shut down before the two sample buffers they
    // read are freed.
    AUD_ShutDown();
    AUD_FreeBuffer(shortest);
    AUD_FreeBuffer(looped);
    TM_ShutDown();
    ioenv::Stop();
}
