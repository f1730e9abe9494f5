// sprwrite set <name> <frame list> <folder>: writes <name>.hdr and <name>.spr
//   from a frame list: one line per frame, "<width> <height> <hot x> <hot y> <picture.pgm>",
//   the picture an 8-bit binary PGM of colour indices (its size is the frame's raster).
// sprwrite join <output> <input>...: writes the inputs back to back ("sprhdrs.bin"
//   from .hdr files, a multi-load file from .spr files).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/sprwrite/sprwriter.h"
#include "tools/toolfiles/toolfiles.h"

namespace {

// Reads the picture's size into w and h and its indices into pixels. On failure error is set, and
// w and h may already have changed.
bool ReadPgm(const std::string& path, int& w, int& h, std::vector<uint8_t>& pixels, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!toolfiles::ReadWhole(path, bytes)) {
        error = "cannot read " + path;
        return false;
    }
    // The header is parsed from at most the first 64 bytes, so the text parser gets little of the
    // pixel data.
    std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
    std::istringstream in(head);
    std::string magic;
    int maxval = 0;
    in >> magic >> w >> h >> maxval;
    if (magic != "P5" || !in || w < 1 || h < 1 || maxval != 255) {
        error = path + ": not an 8-bit binary PGM";
        return false;
    }
    // One whitespace byte separates the header from the pixels. For a header of "P5", "10 20" and
    // "255" on three lines, parsing stops at 12 and the pixels start at 13, so the file needs at
    // least 213 bytes; bytes beyond that are ignored.
    const size_t start = static_cast<size_t>(in.tellg()) + 1;
    if (bytes.size() < start + size_t(w) * size_t(h)) {
        error = path + ": shorter than its picture";
        return false;
    }
    pixels.assign(bytes.begin() + static_cast<ptrdiff_t>(start),
                  bytes.begin() + static_cast<ptrdiff_t>(start + size_t(w) * size_t(h)));
    return true;
}

// Reads and encodes all frames before writing, so a bad line or picture leaves the output files
// untouched. Returns the exit status.
int Set(const std::string& name, const std::string& list, const std::string& folder) {
    std::ifstream in(list);
    if (!in) {
        std::fprintf(stderr, "sprwrite: cannot read %s\n", list.c_str());
        return 1;
    }
    sprw::Set set{name, {}};
    std::string line, error;
    // Picture paths are relative to the list's own folder: "art/list.txt" gives "art/". Without a
    // slash, find_last_of returns npos, which plus one wraps to 0 and leaves the base empty.
    const std::string base = list.substr(0, list.find_last_of('/') + 1);
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        sprw::Frame f;
        std::string pgm;
        if (!(fields >> f.width >> f.height >> f.hot_x >> f.hot_y >> pgm)) {
            std::fprintf(stderr, "sprwrite: %s: bad line: %s\n", list.c_str(), line.c_str());
            return 1;
        }
        // The list line gives the frame's size and hot spot, while the raster size comes from the
        // picture; the two may differ.
        if (!ReadPgm(pgm[0] == '/' ? pgm : base + pgm, f.decode_w, f.decode_h, f.pixels, error)) {
            std::fprintf(stderr, "sprwrite: %s\n", error.c_str());
            return 1;
        }
        set.frames.push_back(std::move(f));
    }
    sprw::Encoded enc;
    if (!sprw::EncodeSet(set, enc, error)) {
        std::fprintf(stderr, "sprwrite: %s\n", error.c_str());
        return 1;
    }
    // The header goes first, so if the data file fails, the new header is already on disk.
    for (const auto& [suffix, bytes] : {std::pair{".hdr", &enc.header}, {".spr", &enc.data}}) {
        const std::string path = folder + "/" + name + suffix;
        if (!toolfiles::WriteWhole(path, *bytes)) {
            std::fprintf(stderr, "sprwrite: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

int Join(const std::string& out, const std::vector<std::string>& inputs) {
    // Sized in advance because order keeps pointers to the elements, which a growing vector would
    // invalidate.
    std::vector<std::vector<uint8_t>> parts(inputs.size());
    std::vector<const std::vector<uint8_t>*> order;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (!toolfiles::ReadWhole(inputs[i], parts[i])) {
            std::fprintf(stderr, "sprwrite: cannot read %s\n", inputs[i].c_str());
            return 1;
        }
        order.push_back(&parts[i]);
    }
    // The inputs are all in memory by now, so the output may be one of them, and a failed read
    // never touches it. The parts follow the order of the command line.
    if (!toolfiles::WriteWhole(out, sprw::Concatenate(order))) {
        std::fprintf(stderr, "sprwrite: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "set" && argc == 5) return Set(argv[2], argv[3], argv[4]);
    if (cmd == "join" && argc >= 4) return Join(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    std::fprintf(stderr,
                 "usage: sprwrite set <name> <frame list> <folder>\n"
                 "       sprwrite join <output> <input>...\n");
    // Status 2 means wrong usage; a failed command returns 1.
    return 2;
}
