// pcxwrite [--pal <output.pal>] <input.ppm> <output.pcx>: writes a binary PPM
// picture of at most 256 colours as a PCX picture (index 0 is the colour of the
// top-left pixel), and optionally its palette as a .pal file.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/pcxwrite/pcxwriter.h"
#include "tools/toolfiles/toolfiles.h"

namespace {
int Fail(const std::string& what) {
    std::fprintf(stderr, "pcxwrite: %s\n", what.c_str());
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    const char* pal = nullptr;
    int first = 1;
    if (argc == 5 && std::strcmp(argv[1], "--pal") == 0) {
        pal = argv[2];
        first = 3;
    }
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: pcxwrite [--pal <output.pal>] <input.ppm> <output.pcx>\n");
        return 2;
    }
    std::vector<uint8_t> file, rgb, out;
    std::string error;
    uint32_t w = 0, h = 0;
    pcxw::Picture picture;
    if (!toolfiles::ReadWhole(argv[first], file)) return Fail(std::string("cannot read ") + argv[first]);
    if (!pcxw::ReadPpm(file, w, h, rgb, error) || !pcxw::IndexColours(w, h, rgb, picture, error) ||
        !pcxw::EncodePcx(picture, out, error))
        return Fail(std::string(argv[first]) + ": " + error);
    if (!toolfiles::WriteWhole(argv[first + 1], out)) return Fail(std::string("cannot write ") + argv[first + 1]);
    if (pal) {
        std::vector<uint8_t> bytes;
        if (!pcxw::EncodePal(pcxw::To6Bit(picture.palette).data(), bytes, error)) return Fail(error);
        if (!toolfiles::WriteWhole(pal, bytes)) return Fail(std::string("cannot write ") + pal);
    }
    return 0;
}
