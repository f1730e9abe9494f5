// The audio system over a recording driver: voice choice, play and stop,
// ramps, parameter chains, the update task, queued ends and sample loading.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/platform/audio.h"
#include "sysapi/sysapi_kernel_test.h"
#include "tests/support/held_lock.h"
#include "tests/support/host_fixture.h"
#include "tests/support/io_env.h"

namespace {

// Runs the audio system over a driver that makes no sound but counts its calls and can be told to
// fail. The fixture installs it, opens one device with three voices and makes a sample; the tests
// then start voices, move this clock by hand and call the update or the audio task themselves, so
// nothing depends on real time. Sample loading is tested apart from that, with small files written
// to a host folder.
std::atomic<uint32_t> g_now{100000};
uint32_t FakeClock() { return g_now.load(); }

// Counts the calls into the driver and also holds the results it shall give. Both drivers share
// the one record, so the counts are sums, and the fixture resets it before each test.
struct Recorder {
    int creates = 0, destroys = 0, plays = 0, stops = 0, applies = 0, next_buffers = 0, closes = 0;
    EngineResult play_result = ENG_OK;
    bool open_fails = false;
    bool setup_fails = false;
    uint32_t units = 1;
    uint32_t last_code = 0;
};
Recorder g_rec;

EngineResult RecSetUp(AudDriverInstance* in) {
    in->units = g_rec.units;
    return g_rec.setup_fails ? ENG_ERR_FAILED : ENG_OK;
}
void RecShutDown(AudDriverInstance*) {}
EngineResult RecOpen(AudDevice* d) {
    // The limit that AUD_AllocVoices runs into when a test asks for ten voices.
    d->voice_max = 4;
    return g_rec.open_fails ? ENG_ERR_FAILED : ENG_OK;
}
void RecClose(AudDevice*) { ++g_rec.closes; }
EngineResult RecCreate(AudVoice*) {
    ++g_rec.creates;
    return ENG_OK;
}
void RecDestroy(AudVoice*) { ++g_rec.destroys; }
EngineResult RecPlay(AudVoice*) {
    ++g_rec.plays;
    return g_rec.play_result;
}
// Like the DirectSound driver: a stop ends the voice at once.
void RecStop(AudVoice* v) {
    ++g_rec.stops;
    AUD_VoiceEnded(v);
}
void RecPause(AudVoice*) {}
EngineResult RecResume(AudVoice*) { return ENG_OK; }
// Answers from the voice's own flags, as there is no hardware to ask.
uint32_t RecIsPlaying(AudVoice* v) { return v->flags & (AUDV_PLAYING | AUDV_PAUSED); }
void RecApply(AudVoice*) { ++g_rec.applies; }
EngineResult RecNext(AudVoice*) {
    ++g_rec.next_buffers;
    return ENG_OK;
}
EngineResult RecControl(AudDevice*, uint32_t code, void*) {
    g_rec.last_code = code;
    return ENG_OK;
}

AudVoiceOps g_rec_ops = {nullptr, RecCreate, RecDestroy, RecPlay, RecStop, RecPause, RecResume, RecIsPlaying,
                         RecApply, RecNext, RecControl};
AudDriver g_rec_driver = {"Recorder", 0, 0, 0, {'A', 'U', 'D', 'm'}, RecSetUp, RecShutDown, RecOpen, RecClose,
                          &g_rec_ops};
// A copy, so that it has an installed mark of its own while sharing the functions and the counts.
AudDriver g_rec_driver2 = g_rec_driver;

// An end or next-piece handler that counts its calls.
int g_calls = 0;
EngineResult CountCall(AudVoice*) {
    ++g_calls;
    return ENG_OK;
}

class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        sysapi::SetTimeSource(FakeClock);
        ioenv::Start();
        g_rec = Recorder{};
        ASSERT_EQ(AUD_SetUp(nullptr), ENG_OK);
        ASSERT_NE(AUD_AddDriver(&g_rec_driver), nullptr);
        // With -1 the choice is left to the audio system; only one device exists here, the one
        // later reached as number 0.
        device_ = AUD_OpenDevice(-1);
        ASSERT_NE(device_, nullptr);
        ASSERT_EQ(AUD_AllocVoices(device_, 3), 3u);
        // The voices hang in a ring whose head lies in the device, so the walk ends on coming back
        // to the head. The cast relies on the list node being the first member of AudVoice.
        for (ListNode* n = device_->voices.next; n != &device_->voices; n = n->next)
            voices_.push_back(reinterpret_cast<AudVoice*>(n));
        sample_ = AUD_NewBuffer(1000, 0);
        ASSERT_NE(sample_, nullptr);
    }
    void TearDown() override {
        AUD_FreeBuffer(sample_);
        AUD_ShutDown();
        ioenv::Stop();
        sysapi::SetTimeSource(nullptr);
    }
    // Gives the voice the shared sample and plays it. Pausing comes last, since only a playing
    // voice can be paused.
    void Start(AudVoice* v, int32_t priority, bool pause = false) {
        AUD_SetSample(v, sample_);
        v->priority = priority;
        ASSERT_EQ(AUD_PlayVoice(v), ENG_OK);
        if (pause) AUD_PauseVoice(v);
    }

    AudDevice* device_ = nullptr;
    std::vector<AudVoice*> voices_;
    AudSample* sample_ = nullptr;
};

TEST_F(Audio, VoiceChoiceByGroupAndPriority) {
    // Idle voices: the first in list order.
    EXPECT_EQ(AUD_FindVoice(device_, -1), voices_[0]);
    Start(voices_[0], 10);
    EXPECT_EQ(AUD_FindVoice(device_, 1), voices_[1]);

    // All busy: the lowest priority; a paused one wins a tie; 127 is never taken.
    Start(voices_[1], 5);
    Start(voices_[2], 5, true);
    EXPECT_EQ(AUD_FindVoice(device_, 1), voices_[2]);
    // The paused voice now has 6, so voice 1 with 5 is the lowest; being paused only decides
    // between equals.
    voices_[2]->priority = 6;
    EXPECT_EQ(AUD_FindVoice(device_, 1), voices_[1]);
    for (AudVoice* v : voices_) v->priority = AUD_KEEP_PRIORITY;
    EXPECT_EQ(AUD_FindVoice(device_, 1), nullptr);

    // Claiming moves a voice to its group and stops it; releasing brings it back.
    voices_[1]->priority = 3;
    // All three are playing and voice 1 has the lowest priority with 3, so it is the one taken
    // away from its sound.
    AudVoice* got = AUD_GetVoice(device_, 0x1000);
    ASSERT_EQ(got, voices_[1]);
    EXPECT_EQ(got->group, 0x1000);
    EXPECT_TRUE(got->flags & AUDV_CLAIMED);
    EXPECT_FALSE(got->flags & AUDV_PLAYING);
    EXPECT_EQ(AUD_FindVoice(device_, 0x1000), got);
    AUD_ReleaseVoice(got);
    EXPECT_EQ(got->group, AUD_GROUP_FREE);
    EXPECT_FALSE(got->flags & AUDV_CLAIMED);
}

TEST_F(Audio, PlayRefusesBusyVoicesAndVoicesWithoutSample) {
    AudVoice* v = voices_[0];
    EXPECT_EQ(AUD_PlayVoice(v), ENG_ERR_NO_SAMPLE);
    Start(v, 1, true);
    // A paused voice still counts as busy, and the refused play must leave it paused.
    EXPECT_EQ(AUD_PlayVoice(v), ENG_ERR_VOICE_BUSY);
    EXPECT_TRUE(v->flags & AUDV_PAUSED);
    AUD_ResumeVoice(v);
    EXPECT_EQ(v->flags & (AUDV_PLAYING | AUDV_PAUSED), AUDV_PLAYING);
    EXPECT_EQ(AUD_PlayVoice(v), ENG_ERR_VOICE_BUSY);

    // A driver failure is returned and the voice stays idle.
    g_rec.play_result = ENG_ERR_FAILED;
    AUD_SetSample(voices_[1], sample_);
    EXPECT_EQ(AUD_PlayVoice(voices_[1]), ENG_ERR_FAILED);
    EXPECT_FALSE(voices_[1]->flags & AUDV_PLAYING);
}

TEST_F(Audio, StopEndsTheVoiceAndResetsItsParameters) {
    g_calls = 0;
    AudVoice* v = voices_[0];
    v->on_end = CountCall;
    Start(v, 1);
    v->loops = 3;
    AUD_RampSet(&v->params.volume, 100);
    // The driver's stop reports the end from inside this call and on this thread, so the handler
    // has already run when AUD_StopVoice returns.
    AUD_StopVoice(v);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(v->sample, nullptr);
    EXPECT_EQ(v->loops, 0);
    // The target is kept in 16.16 fixed point, so the plain value is in the upper half.
    EXPECT_EQ(v->params.volume.target >> 16, AUD_VOLUME_FULL);
    EXPECT_EQ(v->flags & (AUDV_PLAYING | AUDV_PAUSED), 0u);
    AUD_StopVoice(v);  // idle: nothing happens
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_rec.stops, 1);
}

TEST_F(Audio, PieceDoneLoopsThenDetaches) {
    g_calls = 0;
    AudVoice* v = voices_[0];
    v->next_piece = CountCall;
    Start(v, 1);
    // Two loops mean two further passes: each finished piece takes one off and asks the driver for
    // the next buffer. The third finds 0 left and detaches the sample. The next_piece handler is
    // called all three times.
    v->loops = 2;
    AUD_PieceDone(v);
    AUD_PieceDone(v);
    EXPECT_EQ(v->sample, sample_);
    EXPECT_EQ(v->loops, 0);
    EXPECT_EQ(g_rec.next_buffers, 2);
    AUD_PieceDone(v);
    EXPECT_EQ(v->sample, nullptr);
    EXPECT_EQ(g_rec.next_buffers, 2);
    EXPECT_EQ(g_calls, 3);

    AUD_SetSample(v, sample_);
    // A count of -1 loops without end and is never reduced.
    v->loops = -1;
    for (int i = 0; i < 5; ++i) AUD_PieceDone(v);
    EXPECT_EQ(v->loops, -1);
    EXPECT_EQ(v->sample, sample_);
}

TEST_F(Audio, RampsGlideAtTheirRateAndCapTheirStep) {
    Ramp r;
    AUD_RampInit(&r, 0);
    // The default glides over the full volume range in one second: 16384 x 65536 / 1000 =
    // 1073741.8 a millisecond, cut to 1073741.
    EXPECT_EQ(r.rate, 1073741u);
    AUD_RampTo(&r, 16384);
    g_now += 250;
    EXPECT_EQ(AUD_RampUpdate(&r), 1);
    // 250 x 1073741 = 268435250, just short of 4096 x 65536 = 268435456, so the whole part is
    // 4095.
    EXPECT_EQ(AUD_RampValue(&r), 4095);
    g_now += 2000;  // capped at 1000 ms, lands on the target
    EXPECT_EQ(AUD_RampUpdate(&r), 1);
    EXPECT_EQ(AUD_RampValue(&r), 16384);
    // Cleared by hand to see that an update of a ramp at rest returns 0 and does not set it again.
    r.flags &= ~RAMP_CHANGED;
    EXPECT_EQ(AUD_RampUpdate(&r), 0);
    EXPECT_EQ(r.flags & RAMP_CHANGED, 0u);

    // A ramp at rest restarts its clock: the idle time does not count.
    g_now += 5000;
    AUD_RampTo(&r, 0);
    g_now += 500;
    AUD_RampUpdate(&r);
    // Half a second takes off half the range. Had the five idle seconds been counted, the ramp
    // would already stand at 0.
    EXPECT_EQ(AUD_RampValue(&r), 8192);
    AUD_RampSet(&r, 77);
    AUD_RampUpdate(&r);
    EXPECT_EQ(AUD_RampValue(&r), 77);

    // A zero duration is the fastest ramp, not a division by zero.
    AUD_RampSetRate(&r, 0, 16384);
    EXPECT_EQ(r.cap, 1u);
}

TEST_F(Audio, CombinedParametersMultiplyAndOffset) {
    struct Case {
        int32_t dst_vol, src_vol, dst_pitch, src_pitch, dst_pan, src_pan;
        int32_t vol, pitch, pan;
    };
    // Volumes multiply with 16384 as one: 8192 x 8192 / 16384 = 4096. Pitches multiply as
    // percentages: 200 x 50 / 100 = 100. Pans add their distances from the centre 8192 and are
    // held to 0 to 16384: 16000 + 12000 - 8192 = 19808 becomes 16384, and 1000 + 2000 - 8192
    // becomes 0.
    const Case cases[] = {
        {8192, 8192, 100, 100, 8192, 8192, 4096, 100, 8192},
        {16384, 16384, 200, 50, 12288, 4096, 16384, 100, 8192},
        {16384, 0, 100, 150, 16000, 12000, 0, 150, 16384},
        {16384, 16384, 100, 100, 1000, 2000, 16384, 100, 0},
    };
    for (const Case& c : cases) {
        ParamSet dst, src;
        AUD_InitParams(&dst);
        AUD_InitParams(&src);
        AUD_RampSet(&dst.volume, c.dst_vol);
        AUD_RampSet(&dst.pitch, c.dst_pitch);
        AUD_RampSet(&dst.pan, c.dst_pan);
        AUD_RampSet(&src.volume, c.src_vol);
        AUD_RampSet(&src.pitch, c.src_pitch);
        AUD_RampSet(&src.pan, c.src_pan);
        // Both sets are brought up to date first, because combining works on the current values
        // and not on the targets.
        AUD_UpdateParams(&dst);
        AUD_UpdateParams(&src);
        EXPECT_TRUE(AUD_ParamsChanged(&src));
        AUD_CombineParams(&dst, &src);
        EXPECT_EQ(AUD_RampValue(&dst.volume), c.vol);
        EXPECT_EQ(AUD_RampValue(&dst.pitch), c.pitch);
        EXPECT_EQ(AUD_RampValue(&dst.pan), c.pan);
        // Combining uses up the source's changed mark, so whoever shares a source among several
        // voices must look at the mark before the first combine.
        EXPECT_FALSE(AUD_ParamsChanged(&src));
    }
}

TEST_F(Audio, DeviceUpdateIsPacedAndReachesEveryVoiceOfAChangedParent) {
    ParamSet shared;
    AUD_InitParams(&shared);
    for (AudVoice* v : voices_) {
        Start(v, 1);
        v->parent = &shared;
    }
    g_rec.applies = 0;
    g_now += 40;
    // This first update takes in the changes from starting the voices. The count is cleared after
    // it, so that only the new volume is measured.
    AUD_UpdateDevice(device_);
    g_rec.applies = 0;

    // Both voices under the shared set take its new volume, not just the first.
    AUD_RampSet(&shared.volume, 8192);
    AUD_RampUpdate(&shared.volume);
    g_now += 28;  // under 90 % of the period: nothing
    EXPECT_EQ(AUD_UpdateDevice(device_), ENG_OK);
    EXPECT_EQ(g_rec.applies, 0);
    g_now += 1;
    EXPECT_EQ(AUD_UpdateDevice(device_), ENG_OK);
    EXPECT_EQ(g_rec.applies, 3);
    for (AudVoice* v : voices_) EXPECT_EQ(AUD_RampValue(&v->combined.volume), 8192);
    // The refused call at 28 ms did not restart the interval, so the 28 and the 1 add up.
    EXPECT_EQ(device_->last_interval, 29u);

    // Nothing changed: nothing applied.
    g_now += 40;
    AUD_UpdateDevice(device_);
    EXPECT_EQ(g_rec.applies, 3);

    // A device held by another thread is busy.
    testenv::HeldElsewhere busy(*device_->guard);
    g_now += 40;
    EXPECT_EQ(AUD_UpdateDevice(device_), ENG_ERR_DEVICE_BUSY);
}

TEST_F(Audio, EndsFromAnotherThreadWaitForTheAudioTask) {
    g_calls = 0;
    AudVoice* v = voices_[0];
    v->on_end = CountCall;
    Start(v, 1);
    // The join makes sure the end has been reported before the checks, so the outcome does not
    // depend on timing.
    std::thread([v] { AUD_VoiceEnded(v); }).join();
    EXPECT_FALSE(v->flags & AUDV_PLAYING);  // the state changes at once
    EXPECT_EQ(g_calls, 0);
    // Runs the audio task by hand. It calls the waiting end handler once; the second run finds
    // nothing left to do.
    audio_task.callback(&audio_task);
    EXPECT_EQ(g_calls, 1);
    audio_task.callback(&audio_task);
    EXPECT_EQ(g_calls, 1);

    // Played again before the task ran: the old end is dropped.
    Start(v, 1);
    std::thread([v] { AUD_VoiceEnded(v); }).join();
    // The voice is busy with a new sound when the task runs. Calling the handler now would report
    // the end of a sound that is still playing.
    Start(v, 1);
    audio_task.callback(&audio_task);
    EXPECT_EQ(g_calls, 1);
}

TEST_F(Audio, DevicesCountUnitsOverDriversAndShutDownFreesEverything) {
    // Applies to drivers added from here on. Device numbers run on over the drivers: 0 is the
    // first driver's single unit, 1 and 2 are the two of the second, and 3 is past the end.
    g_rec.units = 2;
    AudDriverInstance* second = AUD_AddDriver(&g_rec_driver2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(g_rec_driver2.installed, 1u);
    AudDevice* d2 = AUD_OpenDevice(2);  // unit 1 of the second driver
    ASSERT_NE(d2, nullptr);
    EXPECT_EQ(d2->instance, second);
    EXPECT_EQ(d2->unit, 1u);
    // Opening a unit that is already open returns the same device and counts one more user.
    EXPECT_EQ(AUD_OpenDevice(2), d2);
    EXPECT_EQ(d2->refs, 2u);
    EXPECT_EQ(AUD_OpenDevice(0), device_);
    EXPECT_EQ(AUD_OpenDevice(3), nullptr);
    EXPECT_EQ(AUD_AllocVoices(d2, 10), 4u);  // the driver's maximum

    g_rec.open_fails = true;
    // Number 1 is used because it is not open yet; an open device would be returned without asking
    // the driver.
    EXPECT_EQ(AUD_OpenDevice(1), nullptr);
    g_rec.setup_fails = true;
    AudDriver third = g_rec_driver;
    EXPECT_EQ(AUD_AddDriver(&third), nullptr);

    AudFormat f{AUDF_FROM_RIFF, 1, 22050, 1, 2, 0};
    EXPECT_EQ(AUD_SetDeviceFormat(device_, &f), ENG_OK);
    // The format is passed on to the driver's control function, where the recorder keeps the code.
    EXPECT_EQ(g_rec.last_code, 0x1000001u);

    AUD_ShutDown();
    // Three voices of the first device and four of the second. Each device is closed once, even
    // the one opened twice, and the device whose opening failed is not closed at all.
    EXPECT_EQ(g_rec.destroys, 7);
    EXPECT_EQ(g_rec.closes, 2);
    EXPECT_EQ(g_rec_driver2.installed, 0u);
    ASSERT_EQ(AUD_SetUp(nullptr), ENG_OK);  // for TearDown
}

TEST(AudioFormat, RatesAndConversions) {
    AudFormat pcm{0, AUD_TYPE_PCM, 22050, 1, 2, 0};
    AudFormat packed{0, AUD_TYPE_PACKED, 22050, 1, 2, 0};
    // 22050 x 1 x 2 = 44100 bytes a second; packed data takes a quarter of that, 11025.
    EXPECT_EQ(AUD_FormatRate(&pcm), 44100u);
    EXPECT_EQ(AUD_FormatRate(&packed), 11025u);
    // The conversions read this field, which the initialiser left at 0.
    packed.bytes_per_second = AUD_FormatRate(&packed);
    EXPECT_EQ(AUD_MsToBytes(&packed, 10000), 110250u);
    // 333 x 11025 / 1000 = 3671.3, cut down to whole bytes.
    EXPECT_EQ(AUD_MsToBytes(&packed, 333), 3671u);
    EXPECT_EQ(AUD_BytesToMs(&packed, 33075), 3000);
    AudFormat none{};
    EXPECT_EQ(AUD_BytesToMs(&none, 100), 0);  // no rate: no division by zero
}

// Writes each file into the fixture's host folder and loads it back through a "PC:" path.
class SampleLoad : public testenv::HostFolderTest {
protected:
    // A 44-byte header whose offset-40 field is `field`, then `data` bytes.
    static std::vector<uint8_t> Wav(uint32_t field, uint32_t data, uint16_t channels = 1, uint16_t bits = 16) {
        std::vector<uint8_t> f(44 + data);
        auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
        auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&f[at], &v, 2); };
        std::memcpy(&f[0], "RIFFxxxxWAVEfmt ", 16);
        put32(16, 16);
        put16(20, 1);
        put16(22, channels);
        put32(24, 22050);
        put32(28, 22050u * channels * bits / 8);
        put16(32, static_cast<uint16_t>(channels * bits / 8));
        put16(34, bits);
        std::memcpy(&f[36], "data", 4);
        put32(40, field);
        // A pattern that shows where the data starts: byte 3 must be 21 after loading, and being
        // off by one would give 14 or 28.
        for (uint32_t i = 0; i < data; ++i) f[44 + i] = static_cast<uint8_t>(i * 7);
        return f;
    }

};

TEST_F(SampleLoad, RiffHeaderRuleAndRawFiles) {
    ioenv::WriteFile(dir_ / "a.wav", Wav(1000, 1000, 2, 8));
    AudSample* s = AUD_LoadSample("PC:a.wav", 0);
    ASSERT_NE(s, nullptr);
    // The size field is taken to include the 44-byte header: 1000 - 44 = 956, although 1000 bytes
    // of data follow it in the file.
    EXPECT_EQ(s->size, 956u);  // the field less the header
    ASSERT_NE(s->format, nullptr);
    EXPECT_EQ(s->format->rate, 22050u);
    EXPECT_EQ(s->format->channels, 2u);
    EXPECT_EQ(s->format->bytes_per_sample, 1u);
    EXPECT_EQ(s->format->bytes_per_second, 44100u);
    EXPECT_EQ(s->format->flags, AUDF_FROM_RIFF | AUDF_8BIT);
    EXPECT_EQ(static_cast<uint8_t*>(s->data)[3], 21);
    AUD_FreeSample(s);

    // Raw data: the whole file, header bytes included, and no format.
    std::vector<uint8_t> raw = ioenv::Pattern(300);
    ioenv::WriteFile(dir_ / "b.raw", raw);
    s = AUD_LoadSample("PC:b.raw", 0);
    ASSERT_NE(s, nullptr);
    // No format tells the caller that the rate and sample width are not known from the file.
    EXPECT_EQ(s->format, nullptr);
    ASSERT_EQ(s->size, 300u);
    EXPECT_EQ(std::memcmp(s->data, raw.data(), 300), 0);
    AUD_FreeSample(s);
}

TEST_F(SampleLoad, DamagedFilesGiveNull) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // A field of 43 or 0 would go below zero once the 44 header bytes are taken off, and as an
    // unsigned size become huge. A field of 1000 calls for 956 bytes where only 500 follow. A file
    // of 43 bytes is too short to hold the header at all.
    const Case cases[] = {
        {"size field below the header", Wav(43, 100)},
        {"size field of zero", Wav(0, 100)},
        {"data shorter than the field says", Wav(1000, 500)},
        {"shorter than a header", std::vector<uint8_t>(43, 1)},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        ioenv::WriteFile(dir_ / "bad.wav", c.bytes);
        EXPECT_EQ(AUD_LoadSample("PC:bad.wav", 0), nullptr) << c.what;
    }
    EXPECT_EQ(AUD_LoadSample("PC:missing.wav", 0), nullptr);
}

}  // namespace
