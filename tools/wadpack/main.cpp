// wadpack: packs a folder into an archive.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/wadpack/wadpacker.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: wadpack [-p] [-k key-bits] [-u unit] [-s] <folder> <archive>\n"
                 "  -p  bit-packed directory entries\n"
                 "  -k  bits of the CRC-32 that form a key (1 to 32, default 32)\n"
                 "  -u  offset unit in bytes (default 1)\n"
                 "  -s  store each file's size in front of its data\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    WadPackOptions options;
    int i = 1;
    // Options end at the first argument without a leading '-', so the folder and the archive come
    // last.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (!std::strcmp(argv[i], "-p")) {
            options.packed = true;
        } else if (!std::strcmp(argv[i], "-s")) {
            options.size_in_data = true;
        } else if ((!std::strcmp(argv[i], "-k") || !std::strcmp(argv[i], "-u")) && i + 1 < argc) {
            // Text that is no number gives 0, which WadPackImage refuses for both options.
            const unsigned long v = std::strtoul(argv[i + 1], nullptr, 10);
            (argv[i][1] == 'k' ? options.key_bits : options.unit) = static_cast<uint32_t>(v);
            // Steps over the value. A -k or -u with nothing after it fails the test above and ends
            // in the usage text.
            ++i;
        } else {
            return Usage();
        }
    }
    if (argc - i != 2) return Usage();
    std::vector<WadMember> members;
    std::vector<uint8_t> image;
    std::string error;
    // Packing runs only if reading worked, so the message comes from the step that failed. The
    // archive is opened after both, and a failure here leaves an existing one untouched.
    if (!WadReadFolder(argv[i], members, error) || !WadPackImage(members, options, image, error)) {
        std::fprintf(stderr, "wadpack: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(argv[i + 1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // Closed before the test so that a failed final flush is caught too.
    out.close();
    if (!out) {
        std::fprintf(stderr, "wadpack: cannot write %s\n", argv[i + 1]);
        return 1;
    }
    std::printf("wadpack: %zu files, %zu bytes\n", members.size(), image.size());
    return 0;
}
