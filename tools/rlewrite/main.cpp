// rlewrite <input> <output>: encodes a file's bytes in the game's run-length code.
#include <cstdio>

#include "tools/rlewrite/rlewriter.h"
#include "tools/toolfiles/toolfiles.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rlewrite <input> <output>\n");
        return 2;
    }
    std::vector<uint8_t> in;
    if (!toolfiles::ReadWhole(argv[1], in)) {
        std::fprintf(stderr, "rlewrite: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!toolfiles::WriteWhole(argv[2], rlew::Encode(in))) {
        std::fprintf(stderr, "rlewrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
