// Effects, crowd, volumes and music requests on the game's sound device,
// with the mixed output measured by sox.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/platform/tasks.h"
#include "foundation/options.h"
#include "sysapi/dsound.h"
#include "tests/support/sound_env.h"
#include "tools/wavwrite/wavwriter.h"

namespace {

using soundenv::Tone;

// Drives the game's sound calls against a test sound device and checks voices, groups, ramps and
// flags, or the samples the mixer puts out. The fixture writes a 0.2 s, 440 Hz tone for every
// effect name, then starts the sound system and loads the effect bank, in that order because the
// bank reads those clips. Tests reach voices through the device's linked list and advance time by
// hand with mixer steps, refills, frames or direct calls to the crowd task. The last test leaves
// the fixture out, since it needs start-up to find no device.
std::vector<uint8_t> EffectFile(const std::vector<int16_t>& pcm) {
    wavwrite::Wave w;
    w.format = {22050, 1, 16};
    w.pcm.resize(pcm.size() * 2);
    std::memcpy(w.pcm.data(), pcm.data(), w.pcm.size());
    return wavwrite::GameFile(w);
}

class SoundLayer : public soundenv::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        for (int id = 0; id < SFX_COUNT; ++id)
            WriteClip(std::string("sfx/") + sfx_names[id], EffectFile(Tone(0.2, 440, 0.9)));
        ASSERT_EQ(sound_startup(), ENG_OK);
        ASSERT_NE(sound_device, nullptr);
        ASSERT_EQ(sfx_bank_load(), static_cast<uint32_t>(SFX_COUNT));
    }
    // The options are global and the volume test changes them, so they go back to their defaults
    // before the next test.
    void TearDown() override {
        game_options = GameOptions{};
        SoundTest::TearDown();
    }
    // The voices effects may take.
    std::vector<AudVoice*> EffectVoices() {
        std::vector<AudVoice*> v;
        // The list is circular with its head inside the device, so the walk ends on returning to
        // the head. The casts need the list node to be the first thing in a voice.
        for (ListNode* n = sound_device->voices.next; n != &sound_device->voices; n = n->next)
            if (reinterpret_cast<AudVoice*>(n)->group == AUD_GROUP_FREE) v.push_back(reinterpret_cast<AudVoice*>(n));
        return v;
    }
    // sox's report on what the mixer makes of one effect.
    std::string Measure(int32_t id) {
        EXPECT_NE(play_sfx(id, 10, 0), nullptr);
        std::vector<int16_t> mix = sysapi::mixer::Step(22050 / 5);
        const std::string path = dir_ / "mix.wav";
        std::vector<uint8_t> file(44 + mix.size() * 2);
        sysapi::mixer::WavHeader(file.data(), {22050, 1, 16}, static_cast<uint32_t>(mix.size() * 2));
        std::memcpy(file.data() + 44, mix.data(), mix.size() * 2);
        ioenv::WriteFile(path, file);
        std::string out;
        // sox prints its statistics on the error stream, so that is joined to the output the pipe
        // reads.
        FILE* p = popen(("sox " + path + " -n stat 2>&1").c_str(), "r");
        char buf[256];
        while (p && std::fgets(buf, sizeof buf, p)) out += buf;
        if (p) pclose(p);
        // Frees the effect voices so that the next measurement holds one effect alone.
        AUD_StopGroup(sound_device, AUD_GROUP_FREE);
        return out;
    }
    // Reads the number after the key. A missing key gives -1, which also fails a case expecting
    // 0.0, so absent sox output can't pass as silence.
    static double Field(const std::string& report, const std::string& key) {
        const size_t at = report.find(key);
        return at == std::string::npos ? -1 : std::strtod(report.c_str() + at + key.size(), nullptr);
    }
};

TEST_F(SoundLayer, TheDevice) {
    EXPECT_EQ(sound_device->format.rate, 22050u);
    EXPECT_EQ(sound_device->format.type, AUD_TYPE_PACKED);
    // Packed sound takes half a byte a sample: 22050 / 2 = 11025.
    EXPECT_EQ(sound_device->format.bytes_per_second, 11025u);
    EXPECT_EQ(sound_device->voice_count, SOUND_VOICES);
    EXPECT_EQ(EffectVoices().size(), 4u) << "the stream and the play list hold one each";
}

TEST_F(SoundLayer, EffectsTakeVoicesByPriority) {
    std::vector<AudVoice*> taken;
    // Fills all four effect voices at priority 10, so each later request has to win a voice from
    // one of them.
    for (int i = 0; i < 4; ++i) taken.push_back(play_sfx(1, 10, 1));
    for (AudVoice* v : taken) ASSERT_NE(v, nullptr);
    EXPECT_EQ(play_sfx(2, 5, 0), nullptr) << "every voice plays something that matters more";
    AUD_PauseVoice(taken[2]);
    EXPECT_EQ(play_sfx(2, 10, 0), taken[2]) << "an equal priority takes a voice, a paused one first";
    // Voice 1 now stands at 3 against 10 for the others, so a request at 4 can win only that one.
    taken[1]->priority = 3;
    EXPECT_EQ(play_sfx(3, 4, 0), taken[1]) << "the lowest priority goes";
    EXPECT_EQ(taken[1]->priority, 4);
    EXPECT_EQ(taken[1]->loops, 0);
    EXPECT_EQ(taken[1]->parent, &sfx_params);
    // Priority 100 would beat every voice here, so the null comes from the effect number.
    EXPECT_EQ(play_sfx(99, 100, 0), nullptr);
}

TEST_F(SoundLayer, TheCrowdKeepsItsVoiceAndItsLevel) {
    crowd_loop_start();
    ASSERT_NE(crowd_voice, nullptr);
    EXPECT_EQ(crowd_voice->priority, AUD_KEEP_PRIORITY);
    EXPECT_EQ(crowd_voice->group, CROWD_GROUP);
    // Five requests for four effect voices: at least one has to displace something, and it must
    // not be the crowd.
    for (int i = 0; i < 5; ++i) EXPECT_NE(play_sfx(0, 126, 0), crowd_voice);
    crowd_set_level(CROWD_STEADY, 45, 0, 100);
    // The level belongs to the crowd and not to its voice, so it has to survive the voice being
    // given up and taken again.
    crowd_loop_stop();
    EXPECT_EQ(crowd_voice, nullptr);
    crowd_loop_start();
    ASSERT_NE(crowd_voice, nullptr);
    EXPECT_EQ(crowd_level, 45);
    // One level step is 163 volume units, so 45 gives 7335. The ramp's present value is checked,
    // not its target, to show that a restart does not fade in.
    EXPECT_EQ(AUD_RampValue(&crowd_voice->params.volume), 45 * 163) << "at once";

    crowd_set_level(CROWD_HOLDING, 80, 60, 500);
    // Ramp targets keep 16 fraction bits, hence the shift: 80 * 163 = 13040.
    EXPECT_EQ(crowd_voice->params.volume.target >> 16, 80 * 163);
    // The hold lasts 60 runs of the task. The crowd then heads for level 30 (4890) and is steady
    // again within ten more runs.
    for (int i = 0; i < 60; ++i) crowd_task(nullptr);
    EXPECT_EQ(crowd_mode, CROWD_SETTLING);
    EXPECT_EQ(crowd_voice->params.volume.target >> 16, 30 * 163);
    for (int i = 0; i < 10; ++i) crowd_task(nullptr);
    EXPECT_EQ(crowd_mode, CROWD_STEADY);
    const int32_t pitch = crowd_voice->params.pitch.target >> 16;
    EXPECT_GE(pitch, 90);
    EXPECT_LE(pitch, 109);
}

TEST_F(SoundLayer, VolumesMeasuredInTheMix) {
    struct Case {
        uint8_t option;
        double max;
    };
    // 1/3 is 5461 of 16384: the driver's table attenuates that by 15.99 dB.
    for (const Case c : {Case{3, 0.9}, Case{1, 0.9 * 0.15885}, Case{0, 0.0}, Case{200, 0.9}}) {
        SCOPED_TRACE(int(c.option));
        game_options.sfx_volume = c.option;
        apply_volume_levels();
        EXPECT_EQ(AUD_RampValue(&sfx_params.volume), volume_levels[c.option > 3 ? 3 : c.option]);
        const std::string stat = Measure(9);
        // The tolerance is a fixed 0.01 plus 3 percent: about 0.037 at full volume, 0.014 at one
        // third, and 0.01 for silence.
        EXPECT_NEAR(Field(stat, "Maximum amplitude:"), c.max, 0.01 + c.max * 0.03) << stat;
        // Silence has no frequency to measure.
        if (c.max > 0) {
            EXPECT_NEAR(Field(stat, "Rough   frequency:"), 440, 15) << stat;
        }
    }
    game_options.music_volume = 1;
    apply_volume_levels();
    EXPECT_EQ(AUD_RampValue(&stream_params.volume), 5461);
}

TEST_F(SoundLayer, QueuedEffectsPlayBackToBack) {
    sfx_queue_add(5);
    sfx_queue_add(6);
    sfx_queue_play();
    AudVoice* v = nullptr;
    // Queueing returns no voice, so the play list's voice is found by its group.
    for (ListNode* n = sound_device->voices.next; n != &sound_device->voices; n = n->next)
        if (reinterpret_cast<AudVoice*>(n)->group == static_cast<int32_t>(PLAYLIST_GROUP))
            v = reinterpret_cast<AudVoice*>(n);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(AUD_VoicePlaying(v));
    size_t loud = 0;
    // The limit of 60 refills turns a voice that never ends into a failure below instead of a
    // hang.
    for (int i = 0; i < 60 && AUD_VoicePlaying(v); ++i) {
        for (int16_t x : Refill()) loud += x > 3000 || x < -3000;
        TSK_Run();
    }
    EXPECT_FALSE(AUD_VoicePlaying(v));
    // Both 0.2 s items went out, one after the other.
    EXPECT_GT(loud, 2 * 22050 / 5 * 8 / 10);
    EXPECT_LT(loud, 2 * 22050 / 5);
}

TEST_F(SoundLayer, PauseResumeAndStopReachEveryVoiceAndTheStream) {
    WriteClip(ClipName(40), fadwrite::Encode(Tone(3.0)));
    AudVoice* effect = play_sfx(1, 10, 1);
    ASSERT_NE(effect, nullptr);
    const uint32_t clips[] = {CLIPS_BEGIN, 40, CLIPS_END};
    play_clip_list(clips);
    // The stream does not play at once; it gets up to 20 frames to start.
    for (int i = 0; i < 20 && !stream_is_playing(speech_stream); ++i) Frame();
    ASSERT_TRUE(stream_is_playing(speech_stream));
    sound_pause();
    EXPECT_EQ(AUD_VoicePlaying(effect), AUDV_PAUSED);
    EXPECT_EQ(AUD_VoicePlaying(speech_stream->voice), AUDV_PAUSED);
    EXPECT_TRUE(speech_stream->flags.load() & SF_PAUSED);
    sound_resume();
    EXPECT_EQ(AUD_VoicePlaying(effect), AUDV_PLAYING);
    EXPECT_EQ(AUD_VoicePlaying(speech_stream->voice), AUDV_PLAYING);
    EXPECT_FALSE(speech_stream->flags.load() & SF_PAUSED);
    sound_stop_all(0);
    EXPECT_EQ(AUD_VoicePlaying(effect), 0u);
    EXPECT_FALSE(stream_is_playing(speech_stream));
    EXPECT_FALSE(stream_is_active(speech_stream));
}

TEST_F(SoundLayer, ModeMusicAsksForItsTrack) {
    ASSERT_EQ(speech_stream_start(), ENG_OK);
    game_mode = GM_EXHIBITION;
    play_mode_music();
    EXPECT_STREQ(music_request, "mn_exib");
    // A request is already pending from exhibition mode, so this also shows that an empty track
    // clears it.
    game_mode = GM_SEASON;
    play_mode_music();
    EXPECT_EQ(music_request, nullptr) << "track 6 is empty: silence";
    game_mode = GM_DERBY;
    play_mode_music();
    EXPECT_EQ(music_request, nullptr);
    speech_mode();
    play_music_track(2);
    EXPECT_EQ(music_request, nullptr) << "only in music mode";
}

// A tool may take the speech stream away (matchrun without speech) and the
// program end while it is away: the stream still holds a voice of the device,
// so it must go before the device does. The freed device and its lock are
// filled with garbage, as later blocks reuse them; touching them would hang.
TEST_F(SoundLayer, AStreamTakenAwayGoesBeforeTheDevice) {
    ASSERT_NE(speech_stream, nullptr);
    // Only the global pointer is cleared; the stream itself lives on until the stream system shuts
    // down.
    speech_stream = nullptr;
    sfx_bank_free();
    sound_shutdown();
    std::vector<void*> reuse;
    // Many blocks of each size make it likely that the freed memory is among those overwritten.
    for (size_t size : {sizeof(AudDevice), sizeof(std::recursive_mutex), sizeof(AudVoice)})
        for (int i = 0; i < 64; ++i)
            if (void* p = MEM_Alloc(size, 0)) std::memset(p, 0xFF, size), reuse.push_back(p);
    stream_system_shutdown();
    for (void* p : reuse) MEM_Free(p);
    EXPECT_EQ(speech_stream, nullptr);
}

TEST(SoundWithoutADevice, EveryCallDoesNothing) {
    ioenv::Start();
    ASSERT_EQ(TM_SetUp(), ENG_OK);
    dsound_test::FailNext(dsound_test::Fail::CreateInstance);
    // A missing device is not an error: start-up succeeds and leaves the device null.
    EXPECT_EQ(sound_startup(), ENG_OK);
    EXPECT_EQ(sound_device, nullptr);
    EXPECT_EQ(speech_stream, nullptr);
    EXPECT_EQ(sfx_bank_load(), 0u);
    EXPECT_EQ(play_sfx(1, 10, 0), nullptr);
    crowd_loop_start();
    EXPECT_EQ(crowd_voice, nullptr);
    crowd_set_level(CROWD_HOLDING, 80, 5, 100);
    crowd_task(nullptr);
    sfx_queue_add(1);
    sfx_queue_play();
    sfx_queue_clear();
    const uint32_t clips[] = {CLIPS_BEGIN, 7, CLIPS_END};
    play_clip_list(clips);
    EXPECT_EQ(speech_stream_start(), ENG_ERR_FAILED);
    apply_volume_levels();
    play_mode_music();
    // From here on the calls pass by returning.
    sound_pause();
    sound_resume();
    sound_stop_all(1);
    sound_stop_all(0);
    sfx_bank_free();
    sound_shutdown();
    stream_system_shutdown();
    TM_ShutDown();
    ioenv::Stop();
}

}  // namespace
