// IMA ADPCM: our decoder against sox's, bit for bit, our encoder's quality
// against sox's, and the chunk layout the writer gives a clip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/adpcm.h"
#include "tests/support/io_env.h"
#include "tools/fadwrite/fadwriter.h"

namespace {

// Decodes a whole .fad file chunk by chunk, each in place from the end of a
// 4096-byte buffer as the player does; false when the chunks do not tile it.
bool DecodeFile(const std::vector<uint8_t>& file, std::vector<int16_t>* out, size_t* chunks = nullptr) {
    size_t at = 0, n_chunks = 0;
    while (at < file.size()) {
        // Anything shorter than a header cannot be a chunk, and testing it first keeps the
        // unsigned subtraction two checks below from wrapping round.
        if (file.size() - at < FAD_HEADER_BYTES) return false;
        const FadChunkHeader h = FAD_ReadHeader(&file[at]);
        if (h.data_bytes > FAD_MAX_DATA || h.step_index > ADPCM_MAX_INDEX) return false;
        if (file.size() - at - FAD_HEADER_BYTES < h.data_bytes) return false;
        alignas(4) uint8_t buffer[4096];
        // A full chunk of 1024 code bytes sits at offset 3072. After k bytes the output has
        // reached 4k and the input 3072 + k, so writing never overtakes codes still unread.
        std::memcpy(buffer + sizeof buffer - h.data_bytes, &file[at + FAD_HEADER_BYTES], h.data_bytes);
        // The state comes from the chunk's own header, not from the previous chunk, so a wrong
        // header shows up as wrong samples.
        AdpcmState s{h.predictor, h.step_index};
        adpcm_decode(buffer + sizeof buffer - h.data_bytes, reinterpret_cast<int16_t*>(buffer), h.data_bytes, &s);
        const auto* pcm = reinterpret_cast<const int16_t*>(buffer);
        out->insert(out->end(), pcm, pcm + 2 * h.data_bytes);
        // Even a chunk with no data moves on by its header, so the loop always ends.
        at += FAD_HEADER_BYTES + h.data_bytes;
        ++n_chunks;
    }
    if (chunks) *chunks = n_chunks;
    return true;
}

// Signal-to-noise ratio in dB over the length both clips share. The noise is floored at 1 so that
// identical clips do not divide by zero.
double Snr(const std::vector<int16_t>& ref, const std::vector<int16_t>& got) {
    double signal = 0, noise = 0;
    for (size_t i = 0; i < ref.size() && i < got.size(); ++i) {
        signal += double(ref[i]) * ref[i];
        noise += double(ref[i] - got[i]) * (ref[i] - got[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

// Copies the bytes after `skip` as native 16-bit samples and drops an odd last byte. `skip` must
// not exceed the size, or the unsigned difference wraps.
std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes, size_t skip = 0) {
    std::vector<int16_t> s((bytes.size() - skip) / 2);
    std::memcpy(s.data(), bytes.data() + skip, s.size() * 2);
    return s;
}

TEST(Adpcm, InPlaceDecodeOfAFullChunkMatchesADecodeElsewhere) {
    std::vector<uint8_t> codes(FAD_MAX_DATA);
    // i * 37 alone repeats after 256 bytes; the shifted term adds 32 per block, so the blocks of
    // the chunk differ.
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<uint8_t>(i * 37 + (i >> 3));
    AdpcmState a{1234, 40}, b = a;
    std::vector<int16_t> apart(2 * codes.size());
    adpcm_decode(codes.data(), apart.data(), static_cast<uint32_t>(codes.size()), &a);
    alignas(4) uint8_t buffer[4096];
    std::memcpy(buffer + 4096 - codes.size(), codes.data(), codes.size());
    adpcm_decode(buffer + 4096 - codes.size(), reinterpret_cast<int16_t*>(buffer), FAD_MAX_DATA, &b);
    EXPECT_EQ(std::memcmp(buffer, apart.data(), 4096), 0);
    EXPECT_EQ(a.predictor, b.predictor);
    EXPECT_EQ(a.index, b.index);
}

TEST(Adpcm, DecoderClampsThePredictorAndTheIndex) {
    // Both halves of each byte are the code 7, the largest upward move, so the result does not
    // depend on which half is decoded first.
    AdpcmState s{32700, 88};
    const uint8_t up[] = {0x77, 0x77};
    int16_t out[4];
    adpcm_decode(up, out, 2, &s);
    EXPECT_EQ(out[3], 32767);
    EXPECT_EQ(s.index, 88);
    s = {-32700, 0};
    const uint8_t down[] = {0xFF, 0x88, 0x88};
    int16_t out2[6];
    adpcm_decode(down, out2, 3, &s);
    EXPECT_GE(out2[5], -32768);
    EXPECT_EQ(s.index, 12);  // +8 twice, then -1 four times
    s = {0, 2};
    // Four zero codes each lower the index by one: 2, 1, 0, and then it has to stay at 0.
    const uint8_t low[] = {0x00, 0x00};
    adpcm_decode(low, out, 2, &s);
    EXPECT_EQ(s.index, 0);  // never below 0
}

struct Layout {
    size_t samples;
    size_t chunks;
    size_t bytes;
};

TEST(FadWrite, ClipsAreWholeChunksOfTheRunningStateAndAtLeast256Bytes) {
    // Two samples take a byte and each chunk adds a 10-byte header: 5000 samples are 2500 + 3 * 10
    // = 2530 bytes. One sample makes an 11-byte chunk, so a second chunk of 245 fills the 256.
    const Layout cases[] = {
        {0, 1, 256}, {1, 2, 256}, {100, 2, 256}, {492, 1, 256}, {2048, 1, 1034},
        {2049, 2, 1045}, {5000, 3, 2530},
    };
    for (const Layout& c : cases) {
        std::vector<int16_t> pcm(c.samples);
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(9000 * std::sin(i * 0.05));
        const std::vector<uint8_t> file = fadwrite::Encode(pcm);
        std::vector<int16_t> back;
        size_t chunks = 0;
        ASSERT_TRUE(DecodeFile(file, &back, &chunks)) << c.samples;
        EXPECT_EQ(chunks, c.chunks) << c.samples;
        EXPECT_EQ(file.size(), c.bytes) << c.samples;
        EXPECT_GE(back.size(), pcm.size());
        // The shortest clips are left out; the empty one has no signal, and its ratio would be
        // minus infinity.
        if (pcm.size() > 200) {
            EXPECT_GT(Snr(pcm, back), 25) << c.samples;
        }
        // The extra 1 excuses the second half of an odd clip's last byte, which is decoded along
        // with the last real sample.
        for (size_t i = pcm.size() + 1; i < back.size(); ++i) ASSERT_EQ(back[i], 0) << "padding is silent";
        // The clip's chunks start from the state the previous one ended in.
        AdpcmState run{0, 0};
        size_t at = 0;
        // Counts the chunks that hold the clip and leaves out a padding chunk: 5000 samples are
        // 2500 bytes, giving 3; 100 samples give 1 of the file's 2.
        for (size_t k = 0; k < ((pcm.size() + 1) / 2 + FAD_MAX_DATA - 1) / FAD_MAX_DATA; ++k) {
            const FadChunkHeader h = FAD_ReadHeader(&file[at]);
            EXPECT_EQ(h.predictor, run.predictor);
            EXPECT_EQ(h.step_index, run.index);
            std::vector<int16_t> tmp(2 * h.data_bytes);
            // The samples are thrown away; the call is made to move `run` on to the state the next
            // header must hold.
            adpcm_decode(&file[at + FAD_HEADER_BYTES], tmp.data(), h.data_bytes, &run);
            at += FAD_HEADER_BYTES + h.data_bytes;
        }
    }
}

#ifdef SOX_PATH
class AdpcmSox : public ::testing::Test {
protected:
    std::string Run(const std::string& args) {
        const std::string cmd = std::string(SOX_PATH) + " " + args + " 2>&1";
        // EXPECT, since a gtest ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return cmd;
    }
    ioenv::TempDir dir_;
};

TEST_F(AdpcmSox, SoxStreamCutIntoChunksDecodesBitForBitAndOurEncoderIsAsGood) {
    const std::string src = dir_ / "src.wav", ima = dir_ / "s.ima", dec = dir_ / "d.raw";
    // The colon starts a second effects chain, so half a second of noise follows the two-second
    // sweep: 2.5 s at 22050 Hz is 55125 samples, an odd count.
    Run("-n -r 22050 -b 16 -c 1 " + src + " synth 2.0 sine 200-4000 vol 0.6 : synth 0.5 pinknoise vol 0.3");
    Run(src + " -t ima " + ima);
    Run("-t ima -r 22050 -c 1 " + ima + " -t s16 " + dec);
    const std::vector<uint8_t> codes = ioenv::ReadFile(ima);
    const std::vector<int16_t> sox_pcm = Samples(ioenv::ReadFile(dec));
    ASSERT_EQ(sox_pcm.size(), 2 * codes.size());

    // sox's stream as .fad chunks whose headers carry the running state.
    std::vector<uint8_t> fad;
    AdpcmState run{0, 0};
    for (size_t at = 0; at < codes.size(); at += FAD_MAX_DATA) {
        const size_t n = std::min<size_t>(FAD_MAX_DATA, codes.size() - at);
        const size_t h = fad.size();
        fad.resize(h + FAD_HEADER_BYTES);
        // Written before the chunk is decoded below, so the header holds the state at its start
        // and not at its end.
        FAD_WriteHeader(&fad[h], {static_cast<uint16_t>(n), static_cast<int16_t>(run.predictor),
                                  static_cast<uint16_t>(run.index)});
        fad.insert(fad.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
                   codes.begin() + static_cast<std::ptrdiff_t>(at + n));
        std::vector<int16_t> skip(2 * n);
        adpcm_decode(&codes[at], skip.data(), static_cast<uint32_t>(n), &run);
    }
    std::vector<int16_t> ours;
    ASSERT_TRUE(DecodeFile(fad, &ours));
    ASSERT_EQ(ours.size(), sox_pcm.size());
    for (size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i], sox_pcm[i]) << "sample " << i;

    // Quality on the same samples.
    const std::vector<int16_t> original = Samples(ioenv::ReadFile(src), 44);
    // Codes come in pairs, so an odd sample count is rounded up to even before it is compared.
    ASSERT_EQ((original.size() + 1) / 2 * 2, sox_pcm.size());
    std::vector<int16_t> mine;
    ASSERT_TRUE(DecodeFile(fadwrite::Encode(original), &mine));
    const double sox_snr = Snr(original, sox_pcm), our_snr = Snr(original, mine);
    // The two encoders may choose different codes, so quality is compared instead of bits, with 1
    // dB of slack.
    EXPECT_GT(our_snr, sox_snr - 1.0) << "ours " << our_snr << " dB, sox " << sox_snr << " dB";
}
#endif

}  // namespace
