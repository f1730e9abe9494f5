// Sprite folders for tests, written with the game's own sprite writer: every
// set with small frames of known sizes and pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sprwrite/sprwriter.h"

namespace sprfix {

// Frame f of set s: its drawn and raster sizes and its pixels (a pattern with
// transparent pixels, distinct for every set and frame).
sprw::Frame FixtureFrame(int set, int frame);

// All 72 sets, encoded; the match fonts are the shell fonts with other pixels.
struct Folder {
    std::vector<sprw::Set> sets;
    std::vector<sprw::Encoded> encoded;
    sprw::Encoded match_fonts[2];  // logill14, loflor24
};
Folder MakeFolder();

// Writes a complete sprite folder under dir (dir ends with '/'): sprhdrs.bin,
// the multi-load files, the pitcher's .spr files and the four font headers.
void WriteFolder(const std::string& dir, const Folder& folder);

// The concatenated headers of all 72 sets, as in "sprhdrs.bin".
std::vector<uint8_t> AllHeaders(const Folder& folder);

}  // namespace sprfix
