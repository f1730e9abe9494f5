// The announcer and the crowd on the hand-stepped mixer: what the mix holds
// after each list, told apart by pitch (the speech clip a high tone, the
// crowd a low one). With QM_COMMENTARY_MIX set to a folder, each test's whole
// mix is written there as a WAV file.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/options.h"
#include "match/commentary.h"
#include "onfield/script_builtins.h"
#include "tests/support/io_env.h"
#include "tests/support/sound_env.h"

namespace {

using soundenv::Tone;

constexpr int SPEECH_CLIP = 2453, CROWD_CLIP = 2650;
constexpr double SPEECH_HZ = 1000, CROWD_HZ = 200;

class CommentarySound : public soundenv::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        WriteClip(ClipName(SPEECH_CLIP), fadwrite::Encode(Tone(1.5, SPEECH_HZ, 0.6)));
        WriteClip(ClipName(CROWD_CLIP), fadwrite::Encode(Tone(3.0, CROWD_HZ, 0.6)));
        WriteClip(ClipName(CROWD_CLIP + 1), fadwrite::Encode(Tone(3.0, CROWD_HZ, 0.6)));
        ASSERT_EQ(sound_startup(), ENG_OK);
        ASSERT_NE(speech_stream, nullptr);
        prefs_head.commentary = 1;
        reset_commentary_state();
        commentary_clip_ring = CommentaryClipRing{};
    }
    void TearDown() override {
        if (const char* dir = std::getenv("QM_COMMENTARY_MIX")) {
            const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            uint8_t header[44];
            sysapi::mixer::WavHeader(header, {22050, 1, 16}, static_cast<uint32_t>(mix_.size() * 2));
            std::vector<uint8_t> bytes(header, header + 44);
            bytes.resize(44 + mix_.size() * 2);
            std::memcpy(bytes.data() + 44, mix_.data(), mix_.size() * 2);
            ioenv::WriteFile(std::string(dir) + "/" + name + ".wav", bytes);
        }
        prefs_head.commentary = 0;
        SoundTest::TearDown();
    }
    void Say(std::initializer_list<uint16_t> clips) {
        for (uint16_t c : clips) comment_add_clip(c);
        play_commentary_clips();
    }
    // Runs the sound for `ms`; the mixed samples of that time.
    std::vector<int16_t> Run(int ms) {
        std::vector<int16_t> out;
        for (int t = 0; t < ms; t += DS_REFILL_MS) {
            Frame();
            std::vector<int16_t> m = Refill();
            out.insert(out.end(), m.begin(), m.end());
        }
        mix_.insert(mix_.end(), out.begin(), out.end());
        return out;
    }
    // The pitch of the last `ms` of the (mono) samples, by zero crossings; 0 for silence.
    static double Pitch(const std::vector<int16_t>& s, int ms) {
        const size_t frames = s.size(), n = std::min(frames, static_cast<size_t>(22050 * ms / 1000));
        if (n < 2) return 0;
        int crossings = 0;
        double energy = 0;
        for (size_t i = frames - n + 1; i < frames; ++i) {
            const int a = s[i - 1], b = s[i];
            crossings += (a < 0) != (b < 0);
            energy += double(b) * b;
        }
        if (energy / n < 100.0 * 100.0) return 0;
        return crossings / 2.0 / (n / 22050.0);
    }
    static bool Near(double hz, double want) { return hz > want * 0.8 && hz < want * 1.2; }
    std::vector<int16_t> mix_;
};

TEST_F(CommentarySound, SpeechCutsTheAmbientCrowdShort) {
    Say({CROWD_CLIP});
    EXPECT_EQ(commentary_state.last_list_ambient, 1);
    EXPECT_TRUE(Near(Pitch(Run(800), 200), CROWD_HZ));
    Say({SPEECH_CLIP});
    EXPECT_EQ(commentary_state.last_list_ambient, 0);
    EXPECT_TRUE(Near(Pitch(Run(600), 200), SPEECH_HZ)) << "the crowd clip had two seconds left";
    // Once the speech is over nothing is left of the crowd clip.
    EXPECT_EQ(Pitch(Run(1500), 300), 0);
}

TEST_F(CommentarySound, ACrowdListNeverCutsSpeech) {
    Say({SPEECH_CLIP});
    EXPECT_TRUE(Near(Pitch(Run(500), 200), SPEECH_HZ));
    Say({CROWD_CLIP});
    EXPECT_TRUE(Near(Pitch(Run(500), 200), SPEECH_HZ)) << "the speech goes on";
    // The crowd follows once the speech has played and its clip is buffered.
    bool crowd = false;
    for (int i = 0; i < 8 && !crowd; ++i) crowd = Near(Pitch(Run(400), 200), CROWD_HZ);
    EXPECT_TRUE(crowd);
}

TEST_F(CommentarySound, WithCommentaryOffOnlyCrowdListsPlay) {
    prefs_head.commentary = 0;
    Say({SPEECH_CLIP, CROWD_CLIP});
    EXPECT_EQ(Pitch(Run(800), 500), 0) << "a list with speech is dropped whole";
    Say({CROWD_CLIP + 1});
    EXPECT_TRUE(Near(Pitch(Run(800), 300), CROWD_HZ));
}

}  // namespace
