// fadwrite: turns a WAV file of 16-bit mono PCM at 22050 Hz into a streamed
// sound file (.fad) for the game.
//   fadwrite input.wav output.fad
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/fadwrite/fadwriter.h"
#include "tools/wavwrite/wavwriter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fadwrite input.wav output.fad\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fadwrite: cannot read %s\n", argv[1]);
        return 1;
    }
    // The extra parentheses round the first argument keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    wavwrite::Wave wave;
    if (std::string error; !wavwrite::Parse(bytes, &wave, &error)) {
        std::fprintf(stderr, "fadwrite: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Nothing is resampled or mixed down later: the encoder takes bare samples and is told no
    // rate, so any other format has to stop here.
    if (wave.format.rate != FAD_RATE || wave.format.channels != 1 || wave.format.bits != 16) {
        std::fprintf(stderr, "fadwrite: %s: not 16-bit mono at 22050 Hz\n", argv[1]);
        return 1;
    }
    // The division drops an odd trailing byte, and the copy takes the samples in the machine's own
    // byte order, which matches WAV data on a little-endian machine.
    std::vector<int16_t> samples(wave.pcm.size() / 2);
    std::memcpy(samples.data(), wave.pcm.data(), samples.size() * 2);
    const std::vector<uint8_t> file = fadwrite::Encode(samples);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // This also catches an output file that could not be opened, because writing to such a stream
    // leaves it failed.
    if (!out) {
        std::fprintf(stderr, "fadwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
