// The sprite writer: set headers, set data, "sprhdrs.bin" and multi-load files
// from frames of 8-bit colour indices, in the game's own run-length code.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sprw {

// One frame: a decode_w x decode_h raster, drawn width x height.
struct Frame {
    int width = 0, height = 0;
    int hot_x = 0, hot_y = 0;
    int decode_w = 0, decode_h = 0;
    std::vector<uint8_t> pixels;  // decode_w x decode_h, row by row
};

// A frame whose drawn size is its raster's.
inline Frame MakeFrame(int w, int h, int hot_x, int hot_y, std::vector<uint8_t> pixels) {
    Frame f;
    f.width = f.decode_w = w;
    f.height = f.decode_h = h;
    f.hot_x = hot_x;
    f.hot_y = hot_y;
    f.pixels = std::move(pixels);
    return f;
}

struct Set {
    std::string name;
    std::vector<Frame> frames;
};

struct Encoded {
    std::vector<uint8_t> header;  // the set header (".hdr")
    std::vector<uint8_t> data;    // the set data (".spr"), frame 0 at offset 0
};

// False with a reason when a frame cannot be stored: an empty raster, a
// drawn width beyond its raster, sizes beyond the format or data past 16 MB.
bool EncodeSet(const Set& set, Encoded& out, std::string& error);

// Concatenations in the order given: headers into "sprhdrs.bin", set data into
// a multi-load file.
std::vector<uint8_t> Concatenate(const std::vector<const std::vector<uint8_t>*>& parts);

}  // namespace sprw
