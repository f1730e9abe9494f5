// wavwrite: turns a WAV file, or raw PCM with -r, -c and -b, into a sound
// file for the game.
//   wavwrite [-r rate -c channels -b bits] input output
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/wavwrite/wavwriter.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: wavwrite [-r rate -c channels -b bits] input output\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long rate = 0, channels = 1, bits = 16;
    int i = 1;
    // Options are read in pairs, and the test on i + 1 means argv[i + 1] exists whenever a flag is
    // taken. The loop stops at the first argument without a dash, which leaves i on the input
    // path.
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        const unsigned long v = std::strtoul(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "-r") == 0)
            rate = v;
        else if (std::strcmp(argv[i], "-c") == 0)
            channels = v;
        else if (std::strcmp(argv[i], "-b") == 0)
            bits = v;
        else
            return Usage();
    }
    if (argc - i != 2) return Usage();
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "wavwrite: cannot read %s\n", argv[i]);
        return 1;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    wavwrite::Wave wave;
    // A nonzero rate selects raw PCM. Otherwise the input is parsed as WAV, and -c and -b have no
    // effect.
    if (rate) {
        // The limits are tested while the values are still unsigned long, so the narrowing casts
        // below cannot change them.
        if ((bits != 8 && bits != 16) || channels < 1 || channels > 2 || rate > 100000) return Usage();
        wave.format = {static_cast<uint32_t>(rate), static_cast<uint16_t>(channels), static_cast<uint16_t>(bits)};
        // Cuts an incomplete last block: with a block of 4 bytes, 10 input bytes leave 8.
        wave.pcm.assign(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(bytes.size() % wave.format.BlockAlign()));
    } else if (std::string error; !wavwrite::Parse(bytes, &wave, &error)) {
        std::fprintf(stderr, "wavwrite: %s: %s\n", argv[i], error.c_str());
        return 1;
    }
    const std::vector<uint8_t> file = wavwrite::GameFile(wave);
    std::ofstream out(argv[i + 1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // A failed open already puts the stream in a failed state, and write then does nothing, so
    // opening needs no test of its own.
    if (!out) {
        std::fprintf(stderr, "wavwrite: cannot write %s\n", argv[i + 1]);
        return 1;
    }
    return 0;
}
