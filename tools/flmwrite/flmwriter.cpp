/*
 * Draws 64 x 64 indexed pictures with a few clipped primitives and packs lists of them into frame
 * animations. Colours are palette indices laid out by BoardPalette, and Colour and Grey compute
 * indices into that same layout, so the three must change together. The scene functions build each
 * frame from scratch out of its frame number, with no state carried over. Encode then stores the
 * first frame whole and the others as differences from the frame before, which works because index
 * 0 is kept out of pictures and can mean "unchanged".
 */
#include "tools/flmwrite/flmwriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/rlewrite/rlewriter.h"

namespace flmw {

namespace {

// 5 x 7 block letters, one string of 35 cells a glyph ('#' set).
struct Glyph {
    char c;
    const char* rows;
};
// Cell (col, r) of a glyph is character r * 5 + col of its string, so each string needs exactly 35
// characters, trailing blanks included; a shorter one would shift rows or be read past its end.
constexpr Glyph kGlyphs[] = {
    {'A', " ### #   ##   #######   ##   ##   #"}, {'B', "#### #   ##   ##### #   ##   ##### "},
    {'C', " ### #   ##    #    #    #   # ### "}, {'D', "#### #   ##   ##   ##   ##   ##### "},
    {'E', "######    #    #### #    #    #####"}, {'F', "######    #    #### #    #    #    "},
    {'G', " ### #   ##    # ####   ##   # ### "}, {'H', "#   ##   ##   #######   ##   ##   #"},
    {'I', " ###   #    #    #    #    #   ### "}, {'J', "  ###   #    #    # #  # #  #  ##  "},
    {'K', "#   ##  # # #  ##   # #  #  # #   #"}, {'L', "#    #    #    #    #    #    #####"},
    {'M', "#   ### ### # ## # ##   ##   ##   #"}, {'N', "#   ###  ## # ##  ###   ##   ##   #"},
    {'O', " ### #   ##   ##   ##   ##   # ### "}, {'P', "#### #   ##   ##### #    #    #    "},
    {'Q', " ### #   ##   ##   ## # ##  #  ## #"}, {'R', "#### #   ##   ##### # #  #  # #   #"},
    {'S', " #####    #     ###     #    ##### "}, {'T', "#####  #    #    #    #    #    #  "},
    {'U', "#   ##   ##   ##   ##   ##   # ### "}, {'V', "#   ##   ##   ##   ##   # # #   #  "},
    {'W', "#   ##   ##   ##   ## # ### ###   #"}, {'X', "#   ##   # # #   #   # # #   ##   #"},
    {'Y', "#   ##   # # #   #    #    #    #  "}, {'Z', "#####    #   #   #   #   #    #####"},
    {'0', " ### #   ##  ### # ###  ##   # ### "}, {'1', "  #   ##    #    #    #    #   ### "},
    {'2', " ### #   #    #   #   #   #   #####"}, {'3', "#####   #   #     #     ##   # ### "},
    {'4', "   #   ##  # # #  ######   #    #  "}, {'5', "######    ####     #    ##   # ### "},
    {'6', "  ##  #   #    #### #   ##   # ### "}, {'7', "#####    #   #   #   #    #    #   "},
    {'8', " ### #   ##   # ### #   ##   # ### "}, {'9', " ### #   ##   # ####    #   #  ##  "},
    {'!', "  #    #    #    #    #         #  "}, {'-', "          ###                      "},
};

// Returns null for characters without a glyph, among them the blank and lower-case letters; Text
// then moves on without drawing.
const char* GlyphOf(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return g.rows;
    return nullptr;
}

// The hue's colour at full brightness, 0..255 a channel.
constexpr uint8_t kHues[15][3] = {
    {230, 30, 30},  {245, 130, 20}, {250, 225, 40},  {150, 230, 40},  {30, 180, 50},
    {20, 170, 150}, {40, 220, 240}, {100, 170, 250}, {40, 70, 230},   {140, 60, 220},
    {220, 40, 200}, {250, 140, 190}, {150, 95, 45},  {215, 175, 60},  {25, 35, 110},
};

}  // namespace

void Picture::Fill(uint8_t c) { std::fill(px.begin(), px.end(), c); }

// Cuts the rectangle to the picture before looping. With x = -2 and w = 5, columns 0 to 2 are
// drawn; a rectangle wholly outside gives an empty range. The other drawing methods go through
// here because at() does no bounds check.
void Picture::Rect(int x, int y, int w, int h, uint8_t c) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0), x1 = std::min(x + w, kSide), y1 = std::min(y + h, kSide);
    for (int yy = y0; yy < y1; yy++)
        for (int xx = x0; xx < x1; xx++) at(xx, yy) = c;
}

// Each pixel is a 1 x 1 Rect so that a disc may overlap the edge. A radius of 0 draws the centre
// pixel.
void Picture::Disc(int cx, int cy, int r, uint8_t c) {
    for (int y = cy - r; y <= cy + r; y++)
        for (int x = cx - r; x <= cx + r; x++)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Rect(x, y, 1, 1, c);
}

int Picture::Text(int x, int y, const std::string& text, uint8_t c, int scale) {
    int pen = x;
    for (char ch : text) {
        if (const char* rows = GlyphOf(ch))
            for (int r = 0; r < 7; r++)
                for (int col = 0; col < 5; col++)
                    if (rows[r * 5 + col] == '#') Rect(pen + col * scale, y + r * scale, scale, scale, c);
        // Five cells of glyph and one of gap, advanced for unknown characters too, which TextWidth
        // relies on when it counts characters alone.
        pen += 6 * scale;
    }
    return pen - x - scale;
}

int TextWidth(const std::string& text, int scale) {
    // The gap after the last letter is not counted: "CLAP" at scale 2 is 4 * 12 - 2 = 46 pixels.
    return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}

std::vector<uint32_t> BoardPalette() {
    std::vector<uint32_t> p(256, 0);
    for (int i = 1; i < 16; i++) {
        const uint32_t v = static_cast<uint32_t>(i * 255 / 15);
        p[static_cast<size_t>(i)] = v | v << 8 | v << 16;
    }
    for (int h = 0; h < 15; h++)
        for (int s = 0; s < 16; s++) {
            uint32_t rgb[3];
            for (int ch = 0; ch < 3; ch++) {
                // Dark shades scale the hue down; the brightest ones blend it towards white.
                const double base = kHues[h][ch];
                // Shade 11 is the table's colour itself. Shade 0 is 2/13 of it, and shade 15 goes
                // halfway to white: a channel of 30 becomes 4 at shade 0 and 142 at shade 15.
                const double v = s < 12 ? base * (s + 2) / 13.0 : base + (255 - base) * (s - 11) / 8.0;
                rgb[ch] = static_cast<uint32_t>(std::clamp(v, 0.0, 255.0));
            }
            // Red goes in the low byte. The hues fill indices 16 to 255, the last being 16 + 14 *
            // 16 + 15.
            p[static_cast<size_t>(16 + h * 16 + s)] = rgb[0] | rgb[1] << 8 | rgb[2] << 16;
        }
    return p;
}

uint8_t Colour(Hue hue, int shade) { return static_cast<uint8_t>(16 + hue * 16 + std::clamp(shade, 0, 15)); }
// Level 0 is raised to 1, so a grey can never be index 0, which Encode rejects.
uint8_t Grey(int level) { return static_cast<uint8_t>(std::clamp(level, 1, 15)); }

bool Encode(const std::vector<Picture>& frames, std::vector<uint8_t>& out, std::string& error) {
    if (frames.empty() || frames.size() > 0xFFFF) {
        error = "an animation needs 1 to 65535 frames";
        return false;
    }
    // Checked for all frames before any is packed. An index 0 in a picture would read as "keep the
    // old pixel", and a picture of the wrong size would break the pixel access below. On failure
    // `out` is left untouched.
    for (size_t i = 0; i < frames.size(); i++)
        if (frames[i].px.size() != kSide * kSide ||
            std::find(frames[i].px.begin(), frames[i].px.end(), 0) != frames[i].px.end()) {
            error = "frame " + std::to_string(i) + " is not 64 x 64 or holds index 0";
            return false;
        }
    std::vector<FlmFrame> table;
    std::vector<uint8_t> data;
    for (size_t i = 0; i < frames.size(); i++) {
        FlmFrame f{};
        std::vector<uint8_t> rect;
        if (i == 0) {
            // The corners are inclusive, hence kSide - 1.
            f.x1 = f.y1 = kSide - 1;
            rect = frames[0].px;
        } else {
            // The bounds start inside out, so x1 is still -1 after the scan if no pixel differs.
            int x0 = kSide, y0 = kSide, x1 = -1, y1 = -1;
            for (int y = 0; y < kSide; y++)
                for (int x = 0; x < kSide; x++)
                    if (frames[i].get(x, y) != frames[i - 1].get(x, y)) {
                        x0 = std::min(x0, x), x1 = std::max(x1, x);
                        y0 = std::min(y0, y), y1 = std::max(y1, y);
                    }
            if (x1 >= 0) {
                f.x0 = static_cast<uint16_t>(x0), f.x1 = static_cast<uint16_t>(x1);
                f.y0 = static_cast<uint16_t>(y0), f.y1 = static_cast<uint16_t>(y1);
                for (int y = y0; y <= y1; y++)
                    for (int x = x0; x <= x1; x++) {
                        const uint8_t now = frames[i].get(x, y);
                        // Changes at (3, 5) and (6, 7) alone give columns 3 to 6 and rows 5 to 7:
                        // 12 bytes, 10 of them 0.
                        rect.push_back(now == frames[i - 1].get(x, y) ? 0 : now);
                    }
            }
        }
        // An unchanged frame keeps a packed size of 0 and adds no data, but still gets its table
        // entry, so it holds its place in the sequence.
        if (!rect.empty()) {
            const std::vector<uint8_t> packed = rlew::Encode(rect);
            // The size field is 16 bits wide, and a larger value would be cut silently by the
            // cast.
            if (packed.size() > 0xFFFF) {
                error = "frame " + std::to_string(i) + " packs to more than 65535 bytes";
                return false;
            }
            f.packed_size = static_cast<uint16_t>(packed.size());
            data.insert(data.end(), packed.begin(), packed.end());
        }
        table.push_back(f);
    }
    FlmHeader h{};
    h.frame_count = static_cast<uint16_t>(frames.size());
    // Header, frame table, then the packed data in frame order, so a frame's data starts after the
    // sum of the packed sizes before it.
    out.resize(sizeof h + table.size() * sizeof(FlmFrame) + data.size());
    std::memcpy(out.data(), &h, sizeof h);
    std::memcpy(out.data() + sizeof h, table.data(), table.size() * sizeof(FlmFrame));
    std::memcpy(out.data() + sizeof h + table.size() * sizeof(FlmFrame), data.data(), data.size());
    return true;
}

namespace {

void CentreText(Picture& p, int y, const std::string& text, uint8_t c, int scale = 1) {
    // Text wider than the board gets a negative start and is clipped on both sides.
    p.Text((kSide - TextWidth(text, scale)) / 2, y, text, c, scale);
}

// A burst of sparks round (cx, cy) at radius r.
void Burst(Picture& p, int cx, int cy, int r, uint8_t c) {
    // Twelve 2 x 2 sparks stand 30 degrees apart, each shifted by -1 to sit round its point. At
    // radius 0 they fall on one spot.
    for (int k = 0; k < 12; k++) {
        const double a = k * 3.14159265358979 / 6;
        p.Rect(cx + static_cast<int>(std::lround(r * std::cos(a))) - 1,
               cy + static_cast<int>(std::lround(r * std::sin(a))) - 1, 2, 2, c);
    }
}

// "CHARGE!" over a rising row of bars.
Animation Charge() {
    Animation a{"dv_a", {}};
    for (int f = 0; f < 45; f++) {
        Picture p;
        p.Fill(Colour(kNavy, 3));
        for (int b = 0; b < 8; b++) {
            // Heights swing between 6 and 26 pixels; the b * 5 term shifts the phase from bar to
            // bar, so the row moves as a wave.
            const int h = 6 + static_cast<int>(10 * (1 + std::sin((f + b * 5) * 0.35)));
            p.Rect(2 + b * 8, kSide - h, 6, h, Colour(static_cast<Hue>((b + f / 8) % 4), 10));
        }
        CentreText(p, 10, "CHARGE", f % 6 < 3 ? Colour(kYellow, 14) : Colour(kRed, 12));
        p.Text(29, 20, "!", Colour(kYellow, 14), 1);
        a.frames.push_back(p);
    }
    return a;
}

// "HOME RUN" with fireworks.
Animation HomeRun() {
    Animation a{"dv_b", {}};
    const int spots[3][2] = {{14, 14}, {48, 12}, {32, 24}};
    for (int f = 0; f < 60; f++) {
        Picture p;
        p.Fill(Grey(1));
        for (int s = 0; s < 3; s++) {
            // The three bursts run a third of the 21-frame cycle apart, so two are lit in any
            // frame: at f = 0, t is 0, 7 and 14, and the last is dark. While lit, a burst grows
            // from radius 2 to 15 as its shade falls from 15 to 2.
            const int t = (f + s * 7) % 21;
            if (t < 14) Burst(p, spots[s][0], spots[s][1], 2 + t, Colour(static_cast<Hue>(s * 4 + 1), 15 - t));
        }
        CentreText(p, 36, "HOME", Colour(kGold, f % 10 < 5 ? 15 : 11), 1);
        CentreText(p, 46, "RUN!", Colour(kGold, f % 10 < 5 ? 11 : 15), 1);
        a.frames.push_back(p);
    }
    return a;
}

// Two hands clapping and "CLAP".
Animation Clap() {
    Animation a{"dv_c", {}};
    for (int f = 0; f < 48; f++) {
        Picture p;
        p.Fill(Colour(kTeal, 2));
        // Over eight frames the gap runs 2, 5, 8, 11, 11, 8, 5, 2, so the hands are closest for
        // two frames in a row across the cycle's seam, and the burst shows then.
        const int gap = (f % 8 < 4) ? 2 + 3 * (f % 4) : 11 - 3 * (f % 4);
        const uint8_t skin = Colour(kOrange, 13);
        p.Rect(32 - gap - 10, 12, 10, 22, skin);
        p.Rect(32 + gap, 12, 10, 22, skin);
        if (gap <= 2) {
            Burst(p, 32, 22, 16, Colour(kYellow, 15));
        }
        CentreText(p, 44, "CLAP", gap <= 5 ? Colour(kYellow, 15) : Grey(15), 2);
        a.frames.push_back(p);
    }
    return a;
}

// "MAKE SOME NOISE" scrolling across.
Animation Noise() {
    Animation a{"dv_d", {}};
    const std::string text = "MAKE SOME NOISE!";
    const int width = TextWidth(text, 2);
    for (int f = 0; f < 60; f++) {
        Picture p;
        p.Fill(Colour(kViolet, 2));
        p.Rect(0, 14, kSide, 2, Colour(kMagenta, 12));
        p.Rect(0, 48, kSide, 2, Colour(kMagenta, 12));
        // The text starts at x = 64, just off the right edge, and at f = 59 stands at -width, just
        // off the left. Both end frames are without text, so a repeat shows no jump. The divisor
        // must stay the frame count minus one.
        p.Text(kSide - (f * (width + kSide)) / 59, 25, text, Colour(kPink, 14), 2);
        a.frames.push_back(p);
    }
    return a;
}

// "GREAT PLAY" with stars bursting.
Animation GreatPlay() {
    Animation a{"dv_e", {}};
    for (int f = 0; f < 45; f++) {
        Picture p;
        p.Fill(Colour(kBlue, 2));
        for (int s = 0; s < 4; s++) {
            // Radius and shade both follow t: a star opens from a point at shade 15 to radius 14
            // at shade 1, then starts again.
            const int t = (f + s * 5) % 15;
            Burst(p, 8 + s * 16, 8 + (s % 2) * 44, t, Colour(kSky, 15 - t));
        }
        CentreText(p, 20, "GREAT", Colour(kYellow, f % 4 < 2 ? 15 : 12));
        CentreText(p, 32, "PLAY", Colour(kYellow, f % 4 < 2 ? 12 : 15));
        a.frames.push_back(p);
    }
    return a;
}

// "GO GO GO" over a waving flag.
Animation GoGoGo() {
    Animation a{"dv_f", {}};
    for (int f = 0; f < 45; f++) {
        Picture p;
        for (int x = 0; x < kSide; x++) {
            const int wave = static_cast<int>(std::lround(3 * std::sin((x + f * 3) * 0.2)));
            for (int y = 0; y < kSide; y++) {
                // y + wave can be as low as -3; division rounds towards zero, so those rows stay
                // in band 0 with the ones below them.
                const int band = ((y + wave) / 8) & 1;
                p.at(x, y) = band ? Colour(kRed, 9) : Grey(14);
            }
        }
        const std::string word = f % 15 < 5 ? "GO" : f % 15 < 10 ? "GO GO" : "GO GO GO";
        // The strip covers rows 24 to 38 and leaves 4 rows above and below the 7-row letters,
        // keeping them readable over the moving bands.
        p.Rect(0, 24, kSide, 15, Colour(kNavy, 4));
        CentreText(p, 28, word, Colour(kYellow, 15));
        a.frames.push_back(p);
    }
    return a;
}

}  // namespace

std::vector<Animation> BoardAnimations() { return {Charge(), HomeRun(), Clap(), Noise(), GreatPlay(), GoGoGo()}; }

Picture ParkBoardPicture(const std::string& label, Hue hue) {
    Picture p;
    p.Fill(Colour(hue, 3));
    p.Rect(2, 2, kSide - 4, kSide - 4, Colour(hue, 6));
    p.Rect(4, 4, kSide - 8, kSide - 8, Colour(hue, 3));
    // At scale 2 a label of five characters is 58 pixels wide and fits; six take 70 and lose
    // pixels at both edges.
    CentreText(p, 14, label, Grey(15), 2);
    CentreText(p, 40, "WELCOME", Colour(kGold, 14));
    return p;
}

}  // namespace flmw
