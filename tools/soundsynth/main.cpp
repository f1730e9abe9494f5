// soundsynth: writes one synthesised game sound, as an effect (.wav or .sss,
// RIFF/WAVE) or a streamed clip (.fad).
//   soundsynth recipe output [seed]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/fadwrite/fadwriter.h"
#include "tools/soundsynth/soundsynther.h"
#include "tools/wavwrite/wavwriter.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: soundsynth recipe output [seed]\n");
        return 2;
    }
    // Without a seed argument the value is 1. Text that does not begin with a number gives 0, as
    // strtoul reports no error here.
    const uint32_t seed = argc == 4 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1;
    const std::vector<int16_t> pcm = soundsynth::Make(argv[1], seed);
    // Make returns no samples for a name it does not know, so emptiness is the error signal.
    if (pcm.empty()) {
        std::fprintf(stderr, "soundsynth: no recipe %s\n", argv[1]);
        return 2;
    }
    const std::string out = argv[2];
    std::vector<uint8_t> file;
    // The extension alone picks the format. The match is case-sensitive, and a name that is
    // nothing but ".fad" is written as a wave.
    if (out.size() > 4 && out.compare(out.size() - 4, 4, ".fad") == 0) {
        file = fadwrite::Encode(pcm);
    } else {
        wavwrite::Wave w;
        w.format = {soundsynth::kRate, 1, 16};
        // Each 16-bit sample takes two bytes.
        w.pcm.resize(pcm.size() * 2);
        std::memcpy(w.pcm.data(), pcm.data(), w.pcm.size());
        file = wavwrite::GameFile(w);
    }
    std::ofstream f(out, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // A failed open leaves the stream in its fail state, so this test covers that as well as a
    // failed write.
    if (!f) {
        std::fprintf(stderr, "soundsynth: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
