// The synthesised sounds: every recipe makes sound, the loops join their
// start without a step, and the default game folder holds what the game loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "foundation/adpcm.h"
#include "foundation/sound.h"
#include "tests/support/io_env.h"
#include "tests/support/test_env.h"
#include "tools/soundsynth/soundsynther.h"

namespace {

// Checks generated sounds twice: first straight from the synthesiser, then as the files the build
// left in the game folder. The first test measures each recipe's length, loudness and loop seam in
// memory. The second mounts the folder, loads effects through the game's own loader and walks the
// clip files chunk by chunk, and is skipped when no folder was built.
const char* const kRecipes[] = {"swish",       "bat",         "glove",          "glove2",      "radar",
                                "cheers",      "boos",        "crowd_loop",     "crowd_cheer", "crowd_groan",
                                "crowd_applause", "crowd_murmur", "tune"};

TEST(SoundSynth, RecipesMakeSoundAndLoopsJoin) {
    for (const char* r : kRecipes) {
        SCOPED_TRACE(r);
        const std::vector<int16_t> s = soundsynth::Make(r, 3);
        ASSERT_GT(s.size(), 2000u);
        int peak = 0, step = 0;
        // The largest jump between neighbouring samples becomes the measure for the seam: if it is
        // 900 inside the sound, a jump of 850 from last to first is no more audible than the rest.
        for (size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::abs(int(s[i])));
            if (i) step = std::max(step, std::abs(s[i] - s[i - 1]));
        }
        EXPECT_GT(peak, 8000);
        if (soundsynth::Loops(r)) {
            EXPECT_LE(std::abs(s.back() - s.front()), step) << "the end joins the start";
        }
    }
    // The second argument varies the sound, so different values must not give the same samples.
    EXPECT_NE(soundsynth::Make("crowd_murmur", 1), soundsynth::Make("crowd_murmur", 2));
    EXPECT_TRUE(soundsynth::Make("nothing").empty());
}

// What the build put in the game folder reads as the game reads it.
TEST(GameFolderSounds, EffectsLoadAndClipsAreWholeChunks) {
    const std::string game = testenv::BinaryDir() + "/game/";
    if (!std::filesystem::exists(game + "sfx")) GTEST_SKIP() << "no game folder built";
    ioenv::Start();
    ioenv::MountHost("PC:", game.c_str(), 2);
    for (int id = 0; id < SFX_COUNT; ++id) {
        // Effects 5 to 12 are speech and may be missing; any other effect that fails to load fails
        // the test.
        const bool spoken = id >= 5 && id <= 12;
        AudSample* s = AUD_LoadSample((std::string("sfx\\") + sfx_names[id]).c_str(), 0);
        if (spoken && !s) continue;  // built without espeak-ng
        ASSERT_NE(s, nullptr) << sfx_names[id];
        ASSERT_NE(s->format, nullptr);
        EXPECT_EQ(s->format->rate, 22050u);
        EXPECT_EQ(s->format->channels, 1u);
        EXPECT_EQ(s->format->bytes_per_sample, 2u);
        AUD_FreeSample(s);
    }
    size_t clips = 0;
    for (const auto& e : std::filesystem::directory_iterator(game + "snd")) {
        if (e.path().extension() != ".fad") continue;
        const std::vector<uint8_t> f = ioenv::ReadFile(e.path().string());
        // An empty file would pass the walk below, with both sides 0.
        ASSERT_GE(f.size(), FAD_MIN_FILE) << e.path();
        size_t at = 0;
        while (at + FAD_HEADER_BYTES <= f.size()) {
            const FadChunkHeader h = FAD_ReadHeader(&f[at]);
            ASSERT_LE(h.data_bytes, FAD_MAX_DATA) << e.path();
            ASSERT_LE(h.step_index, ADPCM_MAX_INDEX) << e.path();
            // Each header gives the way to the next. If the last one claims 10 bytes more than
            // remain, the walk ends 10 past the file's size; stray bytes too few for a header
            // leave it short.
            at += FAD_HEADER_BYTES + h.data_bytes;
        }
        EXPECT_EQ(at, f.size()) << e.path() << ": nothing after the last chunk";
        ++clips;
    }
    EXPECT_GE(clips, 42u) << "at least the crowd clips";
    EXPECT_TRUE(std::filesystem::exists(game + "music/mn_exib.fad"));
    ioenv::Stop();
}

}  // namespace
