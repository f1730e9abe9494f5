// Sound files and sox, both ways, and a tone played through the engine into
// a WAV file that sox measures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/audio.h"
#include "tests/support/host_fixture.h"
#include "tools/wavwrite/wavwriter.h"

namespace {

// Runs sox and the project's command-line programs through the shell and compares what they write
// or report with what the engine's loader and the wavwrite code give in-process. Tone makes a sine
// file in the fixture's folder. A test then loads that file with AUD_LoadSample, or parses it and
// has GameFile turn it into the bytes that sox, the loader and the player take in turn. Output
// collects a command's text and Field takes single numbers out of it. The tests pass files along
// under fixed names in dir_, so a later round of a loop overwrites the files of the one before.
std::string Output(const std::string& command) {
    std::string out;
    // Joining stderr to stdout matters because sox's stat effect prints its report on stderr.
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    // A pipe that can't be opened gives an empty string, which Field turns into -1.
    if (!p) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

// The number after `key` in sox's report, or -1.
double Field(const std::string& report, const std::string& key) {
    const size_t at = report.find(key);
    // strtod skips the padding between the key and its number and stops at the first character
    // that can't belong to it, so the key needs no trailing spaces.
    return at == std::string::npos ? -1 : std::strtod(report.c_str() + at + key.size(), nullptr);
}

// Copies the bytes because `at` need not be aligned for a uint32_t. The value comes out in the
// host's byte order, and the caller must make sure four bytes follow `at`.
uint32_t U32(const std::vector<uint8_t>& f, size_t at) {
    uint32_t v;
    std::memcpy(&v, f.data() + at, 4);
    return v;
}

struct Shape {
    int bits, channels;
};
const Shape kShapes[] = {{8, 1}, {8, 2}, {16, 1}, {16, 2}};

class WavSox : public testenv::HostFolderTest {
protected:
    // The null input (-n) leaves synth to make the signal, and vol scales it linearly, so level
    // 0.5 peaks at half of full scale.
    std::string Tone(const std::string& name, const Shape& s, double seconds = 0.2, double level = 0.5) {
        const std::string path = dir_ / name;
        const std::string cmd = std::string(SOX_PATH) + " -n -r 22050 -b " + std::to_string(s.bits) + " -c " +
                                std::to_string(s.channels) + " " + path + " synth " + std::to_string(seconds) +
                                " sine 440 vol " + std::to_string(level);
        // EXPECT, not ASSERT, because gtest's fatal checks can't be used in a function that
        // returns a value.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return path;
    }
};

TEST_F(WavSox, FilesSoxMakesLoadByTheHeaderRule) {
    for (const Shape& s : kShapes) {
        const std::vector<uint8_t> file = ioenv::ReadFile(Tone("t.wav", s));
        // A plain WAV header has 12 bytes of RIFF and 24 of format, which puts the data tag at 36,
        // its length at 40 and the samples at 44. The offsets used below hold only for that
        // layout.
        ASSERT_EQ(std::memcmp(file.data() + 36, "data", 4), 0) << "sox wrote more than 44 header bytes";
        AudSample* sample = AUD_LoadSample("PC:t.wav", 0);
        ASSERT_NE(sample, nullptr) << s.bits << " bits, " << s.channels << " channels";
        ASSERT_NE(sample->format, nullptr);
        EXPECT_EQ(sample->format->rate, 22050u);
        EXPECT_EQ(sample->format->channels, static_cast<uint32_t>(s.channels));
        EXPECT_EQ(sample->format->bytes_per_sample, static_cast<uint32_t>(s.bits / 8));
        EXPECT_EQ(sample->format->flags & AUDF_8BIT, s.bits == 8 ? AUDF_8BIT : 0u);
        // At 16 bits stereo, 0.2 s is 4410 frames or 17640 bytes, so the sample must hold 17596.
        ASSERT_EQ(sample->size, U32(file, 40) - 44);  // the last 44 bytes of the data are left out
        EXPECT_EQ(std::memcmp(sample->data, file.data() + 44, sample->size), 0);
        AUD_FreeSample(sample);
    }
}

TEST_F(WavSox, WrittenFilesReadBackInSoxAndWhole) {
    for (const Shape& s : kShapes) {
        wavwrite::Wave wave;
        std::string error;
        ASSERT_TRUE(wavwrite::Parse(ioenv::ReadFile(Tone("in.wav", s)), &wave, &error)) << error;
        const std::string out = dir_ / "game.wav";
        ioenv::WriteFile(out, wavwrite::GameFile(wave));

        const std::string sox = std::string(SOX_PATH) + " --i ";
        EXPECT_EQ(std::stoi(Output(sox + "-r " + out)), 22050);
        EXPECT_EQ(std::stoi(Output(sox + "-c " + out)), s.channels);
        EXPECT_EQ(std::stoi(Output(sox + "-b " + out)), s.bits);
        const size_t frames = wave.pcm.size() / wave.format.BlockAlign();
        // The game file's data is 44 bytes longer than the PCM, which makes up for the 44 the
        // loader drops. In frames that is 44, 22, 22 and 11 for the four shapes.
        EXPECT_EQ(std::stoul(Output(sox + "-s " + out)), frames + 44 / wave.format.BlockAlign());

        AudSample* sample = AUD_LoadSample("PC:game.wav", 0);
        ASSERT_NE(sample, nullptr);
        ASSERT_EQ(sample->size, wave.pcm.size());  // exactly the data, not the silence
        EXPECT_EQ(std::memcmp(sample->data, wave.pcm.data(), wave.pcm.size()), 0);
        AUD_FreeSample(sample);
    }

    // The program writes the same bytes; raw input takes its format from the options.
    const std::string in = Tone("in.wav", {16, 1});
    const std::string cmd = std::string(WAVWRITE_PATH) + " " + in + " " + (dir_ / "cli.wav");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    wavwrite::Wave wave;
    std::string error;
    ASSERT_TRUE(wavwrite::Parse(ioenv::ReadFile(in), &wave, &error));
    EXPECT_EQ(ioenv::ReadFile(dir_ / "cli.wav"), wavwrite::GameFile(wave));
    // Only the samples are written, with no header, so the program can learn rate, channels and
    // bits from nowhere but the options.
    ioenv::WriteFile(dir_ / "raw.pcm", wave.pcm);
    const std::string raw = std::string(WAVWRITE_PATH) + " -r 22050 -c 1 -b 16 " + (dir_ / "raw.pcm") + " " +
                            (dir_ / "raw.wav");
    ASSERT_EQ(std::system(raw.c_str()), 0);
    EXPECT_EQ(ioenv::ReadFile(dir_ / "raw.wav"), wavwrite::GameFile(wave));
    // The same raw file without the options must be refused with a non-zero exit status.
    EXPECT_NE(std::system((std::string(WAVWRITE_PATH) + " " + (dir_ / "raw.pcm") + " x.wav 2>/dev/null").c_str()), 0);
}

// Played through the engine's device with no sound hardware: the mix goes to
// a WAV file in real time, and sox measures its level and frequency.
TEST_F(WavSox, MixedToneHasItsLevelAndPitch) {
    struct Case {
        const char* what;
        std::string options;
        int files;
        double level;  // of each tone
        double max, hz;
        double seconds;  // at least
    };
    // 10 dB down is a factor of 10^(-10/20) = 0.31623, so a 0.5 tone peaks near 0.158. Twice the
    // pitch plays 0.6 s in about 0.3 s, hence the lower bound of 0.28. Two equal tones of 0.25
    // started together peak at 0.5.
    const Case cases[] = {
        {"half volume is 10 dB down", "-v 8192", 1, 0.5, 0.5 * 0.31623, 440, 0.55},
        {"twice the pitch", "-p 200", 1, 0.5, 0.5, 880, 0.28},
        {"two tones add", "", 2, 0.25, 0.5, 440, 0.55},
        {"8-bit source", "", 1, 0.5, 0.5, 440, 0.55},
    };
    for (const Case& c : cases) {
        // The source shape hangs on the label's exact text; a case with another label gets 16-bit
        // mono.
        const Shape shape = std::strcmp(c.what, "8-bit source") == 0 ? Shape{8, 1} : Shape{16, 1};
        std::string files;
        for (int i = 0; i < c.files; ++i) {
            wavwrite::Wave wave;
            std::string error;
            ASSERT_TRUE(wavwrite::Parse(ioenv::ReadFile(Tone("tone.wav", shape, 0.6, c.level)), &wave, &error));
            // Numbered names keep both files of the two-tone case, while tone.wav is reused.
            const std::string game = dir_ / ("game" + std::to_string(i) + ".wav");
            ioenv::WriteFile(game, wavwrite::GameFile(wave));
            files += " " + game;
        }
        const std::string mix = dir_ / "mix.wav";
        const std::string play = std::string(WAVPLAY_PATH) + " -o " + mix + " " + c.options + files;
        ASSERT_EQ(std::system(play.c_str()), 0) << play;
        const std::string stat = Output(std::string(SOX_PATH) + " " + mix + " -n stat");
        // The fixed 0.005 gives room to the quiet case: 0.158 may be off by about 0.0097, 0.5 by
        // 0.02.
        EXPECT_NEAR(Field(stat, "Maximum amplitude:"), c.max, c.max * 0.03 + 0.005) << c.what << "\n" << stat;
        // The spaces inside the key must match sox's report exactly, or Field returns -1 and the
        // check fails.
        EXPECT_NEAR(Field(stat, "Rough   frequency:"), c.hz, c.hz * 0.03) << c.what << "\n" << stat;
        EXPECT_GT(Field(stat, "Length (seconds):"), c.seconds) << c.what;
    }
}

}  // namespace

namespace {

// The same through SDL's audio device, with SDL's file-writing driver standing in for sound hardware.
TEST_F(WavSox, ToneThroughTheSdlDevice) {
    wavwrite::Wave wave;
    std::string error;
    ASSERT_TRUE(wavwrite::Parse(ioenv::ReadFile(Tone("tone.wav", {16, 1}, 0.6, 0.5)), &wave, &error));
    const std::string game = dir_ / "game.wav";
    ioenv::WriteFile(game, wavwrite::GameFile(wave));
    const std::string raw = dir_ / "device.raw";
    // The assignments before the command set the variables for this one run only, so the test's
    // own environment stays as it was.
    const std::string play = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw + " " + WAVPLAY_PATH + " -v 8192 " + game +
                             " 2>/dev/null";
    ASSERT_EQ(std::system(play.c_str()), 0) << play;
    // The device file has no header, so sox must be told the rate, width, sign and channel count.
    const std::string stat = Output(std::string(SOX_PATH) + " -t raw -r 22050 -b 16 -e signed -c 1 " + raw + " -n stat");
    EXPECT_NEAR(Field(stat, "Maximum amplitude:"), 0.5 * 0.31623, 0.01) << stat;
    EXPECT_NEAR(Field(stat, "Rough   frequency:"), 440, 440 * 0.03) << stat;
}

}  // namespace
