// flmwrite board <folder>: the six board animations dv_a.flm to dv_f.flm.
// flmwrite raw <out.flm> <picture>...: an animation from raw 64 x 64 8-bit
// pictures (4,096 bytes each), one a frame.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/flmwrite/flmwriter.h"
#include "tools/toolfiles/toolfiles.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: flmwrite board <folder>\n       flmwrite raw <out.flm> <picture>...\n");
    return 2;
}

// Encodes in memory before touching the file, so frames that Encode refuses leave whatever stands
// at path as it was. Either failure is reported here with its path, and the callers only turn
// false into exit code 1.
bool Write(const std::string& path, const std::vector<flmw::Picture>& frames) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!flmw::Encode(frames, bytes, error)) {
        std::fprintf(stderr, "flmwrite: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    if (!toolfiles::WriteWhole(path, bytes)) {
        std::fprintf(stderr, "flmwrite: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "board") == 0) {
        // The first animation that fails ends the run; the files written before it stay in the
        // folder.
        for (const flmw::Animation& a : flmw::BoardAnimations())
            if (!Write(std::string(argv[2]) + "/" + a.name + ".flm", a.frames)) return 1;
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "raw") == 0) {
        std::vector<flmw::Picture> frames;
        for (int i = 3; i < argc; i++) {
            flmw::Picture p;
            // A file of any other length is refused, one byte more or less included. Write runs
            // only after this loop, so one bad picture means no output at all.
            if (!toolfiles::ReadWhole(argv[i], p.px) || p.px.size() != flmw::kSide * flmw::kSide) {
                std::fprintf(stderr, "flmwrite: %s is not a 4096-byte picture\n", argv[i]);
                return 1;
            }
            frames.push_back(std::move(p));
        }
        return Write(argv[2], frames) ? 0 : 1;
    }
    return Usage();
}
