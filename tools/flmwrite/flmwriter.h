// Writes frame animations (.flm) from 64 x 64 8-bit pictures, and draws the
// video board's pictures: the board palette, a small block font and the six
// board animations of the game folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/flmfile.h"

namespace flmw {

constexpr int kSide = static_cast<int>(FLM_BOARD_SIDE);

// A 64 x 64 picture of board palette indices, row by row.
struct Picture {
    std::vector<uint8_t> px = std::vector<uint8_t>(kSide * kSide, 1);
    uint8_t& at(int x, int y) { return px[static_cast<size_t>(y * kSide + x)]; }
    uint8_t get(int x, int y) const { return px[static_cast<size_t>(y * kSide + x)]; }

    void Fill(uint8_t c);
    void Rect(int x, int y, int w, int h, uint8_t c);  // clipped
    void Disc(int cx, int cy, int r, uint8_t c);
    // Block letters 5 x 7 cells of `scale` pixels, one cell apart; returns the
    // width drawn. Letters A-Z, digits, '!', '-' and the blank.
    int Text(int x, int y, const std::string& text, uint8_t c, int scale = 1);
};
int TextWidth(const std::string& text, int scale = 1);

// The board palette, shared by every park's board format and every animation:
// index 0 black (never drawn: transparent in later frames), 1-15 greys from
// dark to white, then 15 hues of 16 shades from dark to bright. Entries are
// 0x00BBGGRR words.
std::vector<uint32_t> BoardPalette();
enum Hue : int { kRed, kOrange, kYellow, kLime, kGreen, kTeal, kCyan, kSky, kBlue, kViolet, kMagenta, kPink,
                 kBrown, kGold, kNavy };
uint8_t Colour(Hue hue, int shade);  // shade 0..15
uint8_t Grey(int level);             // 1..15

// The file: frame 0 whole, each later frame the rectangle of pixels that
// changed (the unchanged ones 0, transparent), or size 0 when none did. Fails
// on a picture holding index 0 or an empty list.
bool Encode(const std::vector<Picture>& frames, std::vector<uint8_t>& out, std::string& error);

struct Animation {
    std::string name;  // "dv_a" ...
    std::vector<Picture> frames;
};
// The six board animations, dv_a to dv_f (dv_b plays after a home run).
std::vector<Animation> BoardAnimations();

// The picture a park's board shows before any animation: its short name on the
// park's colour.
Picture ParkBoardPicture(const std::string& label, Hue hue);

}  // namespace flmw
