#include "tools/sprgen/interface.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "data/teams/team_table.h"
#include "foundation/sprfile.h"
#include "tools/sprgen/canvas.h"
#include "tools/sprgen/palette.h"

namespace sprgen {

namespace {

constexpr double PI = 3.14159265358979323846;

int sz(int n, double scale) { return std::max(1, int(std::lround(n * scale))); }

sprw::Frame finish(Canvas& c, int hot_x, int hot_y) { return sprw::MakeFrame(c.w, c.h, hot_x, hot_y, std::move(c.px)); }

// A bevelled tile with a label, the art of menu pieces that carry no drawing of their own.
sprw::Frame tile(int w, int h, Hue hue, const std::string& label) {
    Canvas c(w, h, menu_colour(hue, 7));
    c.rect(0, 0, w, 1, menu_colour(hue, 12));
    c.rect(0, 0, 1, h, menu_colour(hue, 12));
    c.rect(0, h - 1, w, h, menu_colour(hue, 3));
    c.rect(w - 1, 0, w, h, menu_colour(hue, 3));
    const int scale = (w >= 60 && h >= 30) ? 2 : 1;
    const int lw = label_width(label, scale);
    if (lw <= w - 2 && 7 * scale <= h - 2) draw_label(c, (w - lw) / 2, (h - 7 * scale) / 2, label, FONT_COLOUR, scale);
    return finish(c, 0, 0);
}

// The font that the buttons' texts are drawn in (the built-in label font when none).
const sprw::Set* text_font = nullptr;

int text_width(const std::string& text) {
    if (!text_font) return label_width(text);
    int w = 0;
    for (char ch : text) {
        const char g = ch == ' ' ? 'A' : ch;
        if (g < '!' || g > '~') continue;
        w += text_font->frames[size_t(g - '!')].width + 1;
    }
    return w > 0 ? w - 1 : 0;
}

// Rows of the font's capitals above the baseline.
int text_cap() { return text_font ? text_font->frames[size_t('A' - '!')].hot_y : 7; }

// The text with its baseline at y; colour 0 cuts it out of the canvas.
void draw_text(Canvas& c, int x, int baseline, const std::string& text, uint8_t colour) {
    if (!text_font) {
        draw_label(c, x, baseline - 7, text, colour);
        return;
    }
    for (char ch : text) {
        if (ch >= '!' && ch <= '~') {
            const sprw::Frame& g = text_font->frames[size_t(ch - '!')];
            for (int y = 0; y < g.decode_h; ++y)
                for (int gx = 0; gx < g.decode_w; ++gx)
                    if (g.pixels[size_t(y * g.decode_w + gx)]) c.put(x + gx, baseline - g.hot_y + y, colour);
        }
        x += text_font->frames[size_t((ch == ' ' ? 'A' : ch) - '!')].width + 1;
    }
}

// A rounded button plate shaded from light to dark, its rim darker. The text
// and the icon are cut out of it, so that a button painted in one colour (hot
// or greyed) still shows them; `icon` draws into the plate with colour 0 from
// the left of the text.
template <typename Icon>
sprw::Frame button(int w, int h, Hue hue, const std::string& label, int icon_w, Icon icon, int hot_x = 0,
                   int hot_y = 0) {
    Canvas c(w, h, 0);
    const int r = std::min(6, h / 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = std::max(0, std::max(r - x, x - (w - 1 - r))), dy = std::max(0, std::max(r - y, y - (h - 1 - r)));
            if (dx * dx + dy * dy > r * r) continue;
            const bool rim = (dx * dx + dy * dy > (r - 1) * (r - 1) && (dx || dy)) || (!dy && (x == 0 || x == w - 1)) ||
                             (!dx && (y == 0 || y == h - 1));
            c.put(x, y, rim ? menu_colour(hue, 3) : menu_colour(hue, 13 - y * 6 / h));
        }
    const int tw = text_width(label), gap = icon_w && !label.empty() ? 5 : 0;
    const int x0 = (w - (icon_w + gap + tw)) / 2;
    icon(c, x0);
    draw_text(c, x0 + icon_w + gap, (h + text_cap()) / 2, label, 0);
    return sprw::MakeFrame(w, h, hot_x, hot_y, std::move(c.px));
}

sprw::Frame button(int w, int h, Hue hue, const std::string& label, int hot_x = 0, int hot_y = 0) {
    return button(w, h, hue, label, 0, [](Canvas&, int) {}, hot_x, hot_y);
}

// A column heading's text alone in the small label font (it must fit narrow
// columns), drawn in one colour by the screen; its top-left the hot spot.
sprw::Frame heading(const std::string& text) {
    Canvas c(std::max(1, label_width(text)), 9, 0);
    draw_label(c, 0, 1, text, FONT_COLOUR);
    return finish(c, 0, 0);
}

// A small shield with the league's number.
void shield(Canvas& c, int x, int y, int w, int h, uint8_t body, uint8_t mark, int league) {
    for (int row = 0; row < h; ++row) {
        const int half = row < h * 3 / 5 ? w / 2 : w / 2 - (row - h * 3 / 5) * (w / 2) / std::max(1, h - h * 3 / 5);
        c.rect(x + w / 2 - half, y + row, x + w / 2 + half, y + row + 1, body);
    }
    const int bars = league + 1, bx = x + w / 2 - (bars * 3 - 1) / 2;
    for (int b = 0; b < bars; ++b) c.rect(bx + b * 3, y + h / 5, bx + b * 3 + 2, y + h * 3 / 5 + 1, mark);
}

sprw::Set make_sim_icon() {
    sprw::Set s{"sim_icon", {}};
    constexpr int W = 104, H = 22;
    // The bottom row's buttons are placed by the middle of their left edge.
    auto bottom_button = [&](Hue hue, const std::string& label, int icon_w, auto icon) {
        return button(W, H, hue, label, icon_w, icon, 0, H / 2);
    };
    s.frames.push_back(bottom_button(HUE_STEEL, "", 0, [](Canvas&, int) {}));
    s.frames.push_back(bottom_button(HUE_STEEL, "CALENDAR", 11, [](Canvas& c, int x) {  // 1 a page of days
        c.rect(x, 5, x + 11, 17, 0);
        c.rect(x + 1, 8, x + 10, 16, menu_colour(HUE_GREY, 14));
        for (int k = 0; k < 3; ++k) c.rect(x + 2 + k * 3, 10, x + 4 + k * 3, 11, 0), c.rect(x + 2 + k * 3, 13, x + 4 + k * 3, 14, 0);
    }));
    {  // 2 the corner icon: a round close button, centred
        Canvas c(24, 24, 0);
        c.disc(12, 12, 11, menu_colour(HUE_GREY, 2));
        c.disc(12, 12, 10, menu_colour(HUE_STEEL, 10));
        c.capsule(8, 8, 16, 16, 2.5, 0);
        c.capsule(16, 8, 8, 16, 2.5, 0);
        s.frames.push_back(finish(c, 12, 12));
    }
    for (int league = 0; league < 2; ++league)  // 3 and 4: the league shown, placed by the top-left corner
        s.frames.push_back(button(132, 24, league ? HUE_RED : HUE_BLUE, league ? "SECOND LEAGUE" : "FIRST LEAGUE", 12,
                                  [league](Canvas& c, int x) { shield(c, x, 4, 12, 16, 0, FONT_COLOUR, league); }));
    s.frames.push_back(bottom_button(HUE_STEEL, "", 0, [](Canvas&, int) {}));
    s.frames.push_back(bottom_button(HUE_STEEL, "", 0, [](Canvas&, int) {}));
    s.frames.push_back(bottom_button(HUE_GREEN, "SIMULATE", 12, [](Canvas& c, int x) {  // 7 fast forward
        for (int k = 0; k < 2; ++k)
            for (int d = 0; d <= 5; ++d) c.rect(x + k * 6 + d, 6 + d, x + k * 6 + d + 1, 17 - d, 0);
    }));
    s.frames.push_back(bottom_button(HUE_ORANGE, "PLAY-OFFS", 12, [](Canvas& c, int x) {  // 8 a bracket
        for (int y : {5, 9, 12, 16}) c.rect(x, y, x + 5, y + 1, 0);
        c.rect(x + 4, 5, x + 5, 10, 0), c.rect(x + 4, 12, x + 5, 17, 0);
        c.rect(x + 5, 7, x + 9, 8, 0), c.rect(x + 5, 14, x + 9, 15, 0);
        c.rect(x + 8, 7, x + 9, 15, 0), c.rect(x + 9, 11, x + 12, 12, 0);
    }));
    return s;
}

// The ballot's marks: 0 the chosen box (ticked), 1 an open box, both centred;
// 2 the empty line of a write-in, by its baseline; 3 on the column headings.
sprw::Set make_bllt() {
    sprw::Set s{"bllt", {}};
    for (int chosen = 1; chosen >= 0; --chosen) {
        Canvas c(14, 14, 0);
        c.frame(0, 0, 14, 14, menu_colour(HUE_NAVY, 2));
        c.rect(1, 1, 13, 13, menu_colour(HUE_GREY, 15));
        c.frame(1, 1, 13, 13, menu_colour(HUE_GREY, 9));
        if (chosen) {
            c.capsule(3.5, 7, 6, 10, 1.6, menu_colour(HUE_RED, 9));
            c.capsule(6, 10, 11, 3.5, 1.6, menu_colour(HUE_RED, 9));
        }
        s.frames.push_back(finish(c, 7, 7));
    }
    {
        const std::string text = "WRITE-IN";
        const int cap = text_cap(), w = std::max(100, text_width(text) + 4);
        Canvas c(w, cap + 4, 0);
        draw_text(c, 0, cap, text, menu_colour(HUE_GREY, 6));
        c.rect(text_width(text) + 4, cap, w, cap + 1, menu_colour(HUE_GREY, 6));
        s.frames.push_back(finish(c, 0, cap));
    }
    for (const char* h : {"FIRST BASE", "SECOND BASE", "SHORTSTOP", "THIRD BASE", "CATCHER", "OUTFIELD", "PITCHER",
                          "STARTER", "RELIEVER", "LEFT FIELD", "CENTER FIELD", "RIGHT FIELD", "DESIG. HITTER"})
        s.frames.push_back(heading(h));
    return s;
}

sprw::Set tiles(const char* name, int count, int w, int h, Hue hue, const char* prefix) {
    sprw::Set s{name, {}};
    for (int i = 0; i < count; ++i)
        s.frames.push_back(tile(w, h, Hue((hue + i % 3) % 16), std::string(prefix) + std::to_string(i)));
    return s;
}

// The bevel pieces of one frame style: corners top-left, bottom-left,
// bottom-right, top-right, then the top, left, bottom and right edges.
void bevel_pieces(sprw::Set& s, uint8_t light, uint8_t mid, uint8_t dark) {
    constexpr int N = 8;
    auto piece = [&](int kind) {
        Canvas c(N, N, 0);
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                // Distance from the outer edges the piece lies on.
                const bool top = kind == 0 || kind == 3 || kind == 4;
                const bool bottom = kind == 1 || kind == 2 || kind == 6;
                const bool left = kind == 0 || kind == 1 || kind == 5;
                const bool right = kind == 2 || kind == 3 || kind == 7;
                int d = N;
                uint8_t col = mid;
                if (top && y < d) d = y, col = light;
                if (left && x < d) d = x, col = light;
                if (bottom && N - 1 - y < d) d = N - 1 - y, col = dark;
                if (right && N - 1 - x < d) d = N - 1 - x, col = dark;
                if (d < 3) c.put(x, y, d == 1 ? mid : col);
            }
        s.frames.push_back(finish(c, 0, 0));
    };
    for (int k = 0; k < 8; ++k) piece(k);
}

sprw::Set make_gmnu() {
    sprw::Set s{"gmnu", {}};
    bevel_pieces(s, menu_colour(HUE_GREY, 15), menu_colour(HUE_STEEL, 10), menu_colour(HUE_GREY, 3));
    bevel_pieces(s, menu_colour(HUE_YELLOW, 15), menu_colour(HUE_ORANGE, 10), menu_colour(HUE_BROWN, 4));
    s.frames.push_back(tile(8, 8, HUE_STEEL, ""));
    s.frames.push_back(tile(16, 16, HUE_BLUE, ""));
    return s;
}

// An arrow pointer turned by the given degrees, its tip at the hot spot.
sprw::Frame pointer(int step) {
    Canvas c(16, 20, 0);
    const uint8_t edge = menu_colour(HUE_GREY, 0), fill = menu_colour(step % 2 ? HUE_YELLOW : HUE_GREY, 15);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x <= y * 2 / 3; ++x) c.put(x, y, (x == 0 || x == y * 2 / 3 || y == 15) ? edge : fill);
    c.capsule(5, 14, 8, 19, 3, edge);
    c.capsule(5, 14, 8, 19, 1.5, fill);
    return finish(c, 0, 0);
}

// The stacked menu button: a bevelled bar the button's text stands on. Eight
// of them 40 apart fit between the title plaque and the picture's bottom line.
sprw::Frame stacked_button() {
    constexpr int W = 448, H = 32;
    Canvas c(W, H, 0);
    for (int y = 0; y < H; ++y) {
        const int shade = 12 - std::abs(2 * y - H) * 7 / H;  // lighter in the middle rows
        for (int x = 0; x < W; ++x) {
            // Round the corners.
            const int dx = std::min(x, W - 1 - x), dy = std::min(y, H - 1 - y);
            if (dx + dy < 3) continue;
            c.put(x, y, menu_colour(HUE_STEEL, shade));
        }
    }
    for (int x = 3; x < W - 3; ++x) {
        c.put(x, 0, menu_colour(HUE_STEEL, 15));
        c.put(x, H - 1, menu_colour(HUE_NAVY, 2));
    }
    for (int y = 3; y < H - 3; ++y) {
        c.put(0, y, menu_colour(HUE_STEEL, 15));
        c.put(W - 1, y, menu_colour(HUE_NAVY, 2));
    }
    return finish(c, 0, 0);
}

// A title plaque: a framed board with its screen's name. The hot spot is on
// its left edge, so the board stands above a full stack of buttons.
sprw::Frame plaque(const std::string& label) {
    constexpr int W = 280, H = 38, HOT_Y = 21;
    Canvas c(W, H, menu_colour(HUE_NAVY, 5));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) c.put(x, y, menu_colour(HUE_NAVY, 3 + (H - y) * 5 / H));
    c.frame(0, 0, W, H, menu_colour(HUE_YELLOW, 13));
    c.frame(2, 2, W - 2, H - 2, menu_colour(HUE_ORANGE, 8));
    const int lw = label_width(label, 2);
    draw_label(c, (W - lw) / 2, (H - 14) / 2, label, FONT_COLOUR, 2);
    return finish(c, 0, HOT_Y);
}

// A league badge: a shield with the league's number.
sprw::Frame league_badge(int league) {
    Canvas c(40, 48, 0);
    const Hue hue = league ? HUE_RED : HUE_BLUE;
    for (int y = 0; y < 48; ++y) {
        const int half = y < 30 ? 19 : 19 - (y - 30) * 19 / 18;
        for (int x = 20 - half; x < 20 + half; ++x) c.put(x, y, menu_colour(hue, 8));
    }
    c.frame(4, 4, 36, 8, menu_colour(hue, 13));
    const std::string text = league ? "II" : "I";
    draw_label(c, (40 - label_width(text, 3)) / 2, 14, text, FONT_COLOUR, 3);
    return finish(c, 20, 0);
}

// A small round corner button, at rest (31) or lit (32).
sprw::Frame corner_icon(bool lit) {
    Canvas c(24, 24, 0);
    c.disc(12, 12, 11, menu_colour(HUE_GREY, 2));
    c.disc(12, 12, 10, menu_colour(lit ? HUE_YELLOW : HUE_STEEL, lit ? 13 : 9));
    draw_label(c, 12 - label_width("X", 1) / 2, 9, "X", menu_colour(HUE_GREY, 1), 1);
    return finish(c, 12, 12);
}

// The controller-sides icons, hot spot in the middle: 26 a two-button pad, 27
// a four-button pad, 28 a six-button pad, 29 the keyboard, 30 no controller.
sprw::Frame controller_icon(int frame) {
    Canvas c(48, 32, 0);
    const uint8_t body = menu_colour(HUE_STEEL, 10), edge = menu_colour(HUE_GREY, 2),
                  key = menu_colour(HUE_GREY, 14), red = menu_colour(HUE_RED, 11);
    if (frame == 29) {
        c.rect(2, 6, 46, 28, edge);
        c.rect(3, 7, 45, 27, body);
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 8; ++k) c.rect(6 + k * 5, 10 + row * 5, 9 + k * 5, 13 + row * 5, key);
        c.rect(12, 23, 36, 25, key);
    } else if (frame == 30) {
        c.disc(24, 16, 14, edge);
        c.disc(24, 16, 12, body);
        draw_label(c, 24 - label_width("CPU", 1) / 2, 13, "CPU", key, 1);
    } else {
        c.ellipse(24, 17, 22, 12, edge);
        c.ellipse(24, 17, 21, 11, body);
        c.rect(9, 15, 17, 18, key);  // the cross
        c.rect(11, 12, 14, 21, key);
        const int buttons = frame == 26 ? 2 : frame == 27 ? 4 : 6;
        for (int b = 0; b < buttons; ++b) c.disc(29 + (b % 3) * 5, 13 + (b / 3) * 6, 2, red);
    }
    return finish(c, 24, 16);
}

sprw::Set make_sico() {
    sprw::Set s{"sico", {}};
    // Frames 0-4 are the pointer's (4 while dragging); 5 is also the stacked
    // button and 6 also a plaque, so seven frames size the pointer's buffer.
    for (int i = 0; i < 5; ++i) s.frames.push_back(pointer(i));
    s.frames.push_back(stacked_button());
    // Plaques 6-10 and 12-14; 11 is the title prompt.
    const char* plaques[] = {"OPTIONS", "QUILLMARK 97", "SEASON", "EXHIBITION", "QUIT", "PRESS START", "PRACTICE",
                             "HOME RUN DERBY", "NETWORK"};
    for (const char* p : plaques) s.frames.push_back(plaque(p));
    while (s.frames.size() < 70) {
        const int i = int(s.frames.size());
        if (i == 31 || i == 32) s.frames.push_back(corner_icon(i == 32));
        else if (i == 38 || i == 39) s.frames.push_back(league_badge(i - 38));
        else if (i >= 26 && i <= 30) s.frames.push_back(controller_icon(i));
        else if (i < 40) s.frames.push_back(tile(40, 28, HUE_STEEL, "PAD" + std::to_string(i - 15)));
        else {  // the spinning logo: a ball seen turning
            Canvas c(32, 32, 0);
            const double a = (i - 40) * 2 * PI / 30;
            c.disc(16, 16, 14, menu_colour(HUE_GREY, 2));
            c.disc(16, 16, 13, menu_colour(HUE_GREY, 15));
            for (int k = -1; k <= 1; k += 2)
                c.ellipse(16 + k * 9 * std::cos(a), 16, 2 + 3 * std::fabs(std::sin(a)), 10, menu_colour(HUE_RED, 11));
            s.frames.push_back(finish(c, 16, 16));
        }
    }
    return s;
}

sprw::Set make_logos() {
    sprw::Set s{"logos", {}};
    for (int size : {64, 24})
        for (const TeamEntry& t : team_table) {
            Canvas c(size, size, 0);
            const Hue hue = Hue(1 + t.id % 15);
            c.disc(size / 2.0, size / 2.0, size / 2.0 - 0.5, menu_colour(hue, 4));
            c.disc(size / 2.0, size / 2.0, size / 2.0 - 2.5, menu_colour(hue, 11));
            std::string initials(t.prefix, std::min<size_t>(2, std::char_traits<char>::length(t.prefix)));
            const int scale = size >= 48 ? 3 : 1;
            draw_label(c, (size - label_width(initials, scale)) / 2, (size - 7 * scale) / 2, initials, FONT_COLOUR, scale);
            s.frames.push_back(finish(c, 0, 0));
        }
    return s;
}

// A small field: grass, the infield dirt and the bases, for a park picture.
sprw::Frame park(int team) {
    Canvas c(96, 64, menu_colour(HUE_DARK_GREEN, 6));
    c.ellipse(48, 64, 46, 60, menu_colour(HUE_GREEN, 8 + team % 4));
    c.ellipse(48, 56, 16, 14, menu_colour(HUE_BROWN, 9));
    for (auto [x, y] : {std::pair{48, 62}, {62, 50}, {48, 40}, {34, 50}}) c.rect(x - 1, y - 1, x + 2, y + 2, FONT_COLOUR);
    draw_label(c, 3, 3, team_table[team % TEAM_TABLE_COUNT].prefix, FONT_COLOUR);
    return finish(c, 0, 0);
}

// Seven segments of a digit, the radar gun's figures.
sprw::Frame segment_digit(int d, double scale) {
    static const uint8_t SEGS[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const int w = sz(14, scale), h = sz(22, scale), t = std::max(1, sz(2, scale));
    Canvas c(w, h, 0);
    const uint8_t on = menu_colour(HUE_RED, 14);
    const int m = h / 2;
    const uint8_t s = SEGS[d];
    if (s & 1) c.rect(t, 0, w - t, t, on);
    if (s & 2) c.rect(w - t, t, w, m, on);
    if (s & 4) c.rect(w - t, m, w, h - t, on);
    if (s & 8) c.rect(t, h - t, w - t, h, on);
    if (s & 16) c.rect(0, m, t, h - t, on);
    if (s & 32) c.rect(0, t, t, m, on);
    if (s & 64) c.rect(t, m - t / 2, w - t, m - t / 2 + t, on);
    return finish(c, 0, h);  // placed by its bottom-left corner
}

// A catcher's sign: a hand with n fingers (0 a fist).
sprw::Frame sign(int n, double scale) {
    const int w = sz(24, scale), h = sz(32, scale);
    Canvas c(w, h, 0);
    const uint8_t skin = menu_colour(HUE_TAN, 12), edge = menu_colour(HUE_BROWN, 3);
    c.ellipse(w / 2.0, h * 0.7, w * 0.35, h * 0.22, edge);
    c.ellipse(w / 2.0, h * 0.7, w * 0.33, h * 0.2, skin);
    const int fingers = n % 5;
    for (int f = 0; f < fingers; ++f) {
        const double x = w * (0.3 + 0.14 * f);
        c.capsule(x, h * 0.55, x, h * 0.12, std::max(1.5, w * 0.12), edge);
        c.capsule(x, h * 0.55, x, h * 0.12, std::max(1.0, w * 0.09), skin);
    }
    if (n >= 5) c.disc(w / 2.0, h * 0.35, w * 0.12, menu_colour(HUE_RED, 12));  // the wiggle signs
    return finish(c, w / 2, h / 2);
}

sprw::Frame panel(int w, int h, Hue hue) {
    Canvas c(w, h, menu_colour(hue, 5));
    c.frame(0, 0, w, h, menu_colour(HUE_GREY, 14));
    c.frame(1, 1, w - 1, h - 1, menu_colour(hue, 2));
    return finish(c, 0, 0);
}

sprw::Set make_gico(double scale) {
    sprw::Set s{"gico", {}};
    auto add = [&](Canvas& c, int hx, int hy) { s.frames.push_back(finish(c, hx, hy)); };
    const uint8_t white = FONT_COLOUR, yellow = menu_colour(HUE_YELLOW, 14);
    {  // 0 ball
        Canvas c(sz(6, scale), sz(6, scale));
        c.disc(c.w / 2.0, c.h / 2.0, c.w / 2.0, white);
        add(c, c.w / 2, c.h / 2);
    }
    {  // 1 pitch target cursor
        Canvas c(sz(16, scale), sz(16, scale));
        c.frame(0, 0, c.w, c.h, yellow);
        c.rect(c.w / 2, 0, c.w / 2 + 1, c.h, yellow);
        c.rect(0, c.h / 2, c.w, c.h / 2 + 1, yellow);
        add(c, c.w / 2, c.h / 2);
    }
    {  // 2 ball shadow (index 1, drawn as the SHADOWS option says)
        Canvas c(sz(8, scale), sz(4, scale));
        c.ellipse(c.w / 2.0, c.h / 2.0, c.w / 2.0, c.h / 2.0, KIT_SHADOW);
        add(c, c.w / 2, c.h / 2);
    }
    for (Hue hue : {HUE_CYAN, HUE_YELLOW}) {  // 3 catch marker, 4 practice marker
        Canvas c(sz(16, scale), sz(8, scale));
        c.ellipse(c.w / 2.0, c.h / 2.0, c.w / 2.0, c.h / 2.0, menu_colour(hue, 13));
        c.ellipse(c.w / 2.0, c.h / 2.0, c.w / 2.0 - 2, c.h / 2.0 - 2, 0);
        add(c, c.w / 2, c.h / 2);
    }
    // The meter's needle runs from 225 degrees clockwise to 315 between these
    // radii (the game's needle tables); the dial's ticks and the skills' window
    // marks lie under its outer end.
    const bool full = scale >= 1.0;
    const double needle_out = full ? 37.5 : 18.5, needle_in = full ? 12.5 : 6.0;
    const int dial = sz(88, scale);
    auto needle_angle = [](double value) { return (225 - 2.7 * value) * PI / 180; };
    {  // 5 pitch meter dial
        Canvas c(dial, dial);
        const double r = c.w / 2.0;
        c.disc(r, r, r, menu_colour(HUE_GREY, 3));
        c.disc(r, r, r - 2, menu_colour(HUE_NAVY, 6));
        for (int a = 225; a >= -45; a -= 15) {
            const double ra = a * PI / 180;
            const double r0 = needle_out - (full ? 5 : 3), r1 = needle_out + (full ? 2 : 1.5);
            c.capsule(r + r0 * std::cos(ra), r - r0 * std::sin(ra), r + r1 * std::cos(ra), r - r1 * std::sin(ra), 1.5,
                      a < 20 ? menu_colour(HUE_RED, 13) : white);
        }
        c.disc(r, r, needle_in + 1.5, menu_colour(HUE_STEEL, 9));
        add(c, c.w / 2, c.h / 2);
    }
    {  // 6 the face picture's frame: 108 x 76
        Canvas c(FACE_W, FACE_H, menu_colour(HUE_GREY, 4));
        c.frame(0, 0, c.w, c.h, white);
        add(c, 0, 0);
    }
    {  // 7 a small arrow
        Canvas c(sz(12, scale), sz(12, scale));
        for (int y = 0; y < c.h; ++y) c.rect(y / 2, y, c.w - y / 2, y + 1, yellow);
        add(c, c.w / 2, c.h / 2);
    }
    {  // 8 batting cursor
        Canvas c(sz(28, scale), sz(16, scale));
        c.frame(0, 0, c.w, c.h, menu_colour(HUE_RED, 14));
        c.frame(1, 1, c.w - 1, c.h - 1, menu_colour(HUE_RED, 10));
        add(c, c.w / 2, c.h / 2);
    }
    // A field diamond turned with second base up, its bases half a diagonal of
    // `half` pixels from the centre (where the hot spot is).
    auto diamond = [&](int half) {
        Canvas c((2 * half + 11) & ~3, 2 * half + 8);  // rows a multiple of 4 wide
        const int m = half + 4;
        for (int y = -half; y <= half; ++y) {
            const int w = half - std::abs(y);
            c.rect(m - w, m + y, m + w + 1, m + y + 1, menu_colour(HUE_GREEN, 7));
        }
        for (int k = 0; k < 4; ++k) {  // the bases
            const int bx = m + (k == 1 ? half : k == 3 ? -half : 0), by = m + (k == 0 ? half : k == 2 ? -half : 0);
            c.rect(bx - 2, by - 2, bx + 3, by + 3, white);
        }
        add(c, m, m);
    };
    diamond(scale < 1 ? 26 : 51);  // 9 the diamond of the fielding views
    {  // 10 runner marker
        Canvas c(sz(8, scale), sz(8, scale));
        c.disc(c.w / 2.0, c.h / 2.0, c.w / 2.0, menu_colour(HUE_RED, 13));
        add(c, c.w / 2, c.h / 2);
    }
    {  // 11 radar gun
        Canvas c = Canvas(sz(72, scale), sz(48, scale));
        c.rect(0, 0, c.w, c.h, menu_colour(HUE_GREY, 2));
        c.frame(0, 0, c.w, c.h, menu_colour(HUE_STEEL, 12));
        draw_label(c, 3, 2, "MPH", menu_colour(HUE_RED, 12));
        add(c, 0, 0);
    }
    {  // 12 the batter card's face frame: room for the 105 x 76 face at (7, 6), or (3, 3) at
       // low resolution; drawn through the face picture's palette (kit colours)
        const bool low = scale < 1;
        Canvas c(low ? 112 : 116, low ? 81 : 84, kit_colour(KIT_DARK, 4));  // rows a multiple of 4 wide
        c.frame(0, 0, c.w, c.h, kit_colour(KIT_WHITE, 15));
        add(c, 0, 0);
    }
    // 13 to 15: the accuracy windows of ACE, ROOKIE and MEAT on the dial.
    for (const auto& [low, high] : {std::pair{18, 20}, std::pair{16, 22}, std::pair{14, 24}}) {
        Canvas c(dial, dial);
        const double r = c.w / 2.0, r0 = needle_out - (full ? 5 : 3), r1 = needle_out + (full ? 2 : 1.5);
        for (double v = low; v <= high; v += 0.25) {
            const double a = needle_angle(v);
            c.capsule(r + r0 * std::cos(a), r - r0 * std::sin(a), r + r1 * std::cos(a), r - r1 * std::sin(a), 1.5,
                      menu_colour(HUE_GREEN, 13));
        }
        add(c, c.w / 2, c.h / 2);
    }
    {  // 16 the pitch target cursor outside the zone
        Canvas c(sz(16, scale), sz(16, scale));
        const uint8_t red = menu_colour(HUE_RED, 13);
        c.frame(0, 0, c.w, c.h, red);
        c.rect(c.w / 2, 0, c.w / 2 + 1, c.h, red);
        c.rect(0, c.h / 2, c.w, c.h / 2 + 1, red);
        add(c, c.w / 2, c.h / 2);
    }
    {  // 17 swing gauge: the bar's length, width and height over the hot spot are the game's layout
        const int len = full ? 55 : 35, bar_w = full ? 11 : 6, base = full ? 38 : 22;
        Canvas c(bar_w + sz(12, scale), len + base + 6, menu_colour(HUE_NAVY, 5));
        c.frame(0, 0, c.w, c.h, menu_colour(HUE_GREY, 14));
        const int hx = c.w / 2, hy = c.h - 3, x0 = hx - bar_w / 2;
        for (int y = hy - base - len; y < hy - base; ++y) {
            const int level = (hy - base - y) * 15 / len;  // yellow at the bottom to red at the top
            c.rect(x0, y, x0 + bar_w, y + 1, menu_colour(level > 10 ? HUE_RED : level > 5 ? HUE_ORANGE : HUE_YELLOW, 13));
        }
        add(c, hx, hy);
    }
    for (int k = 0; k < 4; ++k) {  // 18-21 strike-zone corners
        const int n = sz(8, scale);
        Canvas c(n, n);
        const bool right = k == 1 || k == 2, bottom = k >= 2;
        c.rect(0, bottom ? n - 1 : 0, n, bottom ? n : 1, white);
        c.rect(right ? n - 1 : 0, 0, right ? n : 1, n, white);
        add(c, right ? n - 1 : 0, bottom ? n - 1 : 0);
    }
    for (int i = 22; i <= 24; ++i) s.frames.push_back(panel(sz(24, scale), sz(24, scale), HUE_STEEL));
    // A wind arrow turned `turn` degrees clockwise from straight up.
    auto wind_arrow = [&](double turn) {
        Canvas c(sz(24, scale), sz(24, scale));
        const double m = c.w / 2.0, r = c.w / 2.0 - 2, a = turn * PI / 180;
        auto at = [&](double along, double across, double* x, double* y) {  // along the arrow, across to its right
            *x = m + along * std::sin(a) + across * std::cos(a);
            *y = m - along * std::cos(a) + across * std::sin(a);
        };
        double tx, ty, bx, by, lx, ly, rx, ry;
        at(r, 0, &tx, &ty);
        at(-r, 0, &bx, &by);
        at(r - c.w / 3.0, -c.w / 4.0, &lx, &ly);
        at(r - c.w / 3.0, c.w / 4.0, &rx, &ry);
        c.capsule(bx, by, tx, ty, std::max(1.5, c.w / 8.0), yellow);
        c.capsule(tx, ty, lx, ly, 1.5, yellow);
        c.capsule(tx, ty, rx, ry, 1.5, yellow);
        return c;
    };
    {  // 25 wind arrow, pointing up
        Canvas c = wind_arrow(0);
        add(c, c.w / 2, c.h / 2);
    }
    s.frames.push_back(panel(sz(96, scale), sz(40, scale), HUE_NAVY));  // 26 wind panel
    diamond(scale < 1 ? 39 : 76);  // 27 the diamond of the pitching views
    // 28 score panel: at low resolution wider than half, as its layout's rows and columns need
    s.frames.push_back(scale < 1 ? panel(60, 48, HUE_NAVY) : panel(sz(88, scale), sz(76, scale), HUE_NAVY));
    // 29 count box, 30 the derby's counts: room for the layout's numbers.
    s.frames.push_back(panel(full ? 64 : 44, full ? 68 : 46, HUE_NAVY));  // widths a multiple of 4
    s.frames.push_back(panel(full ? 128 : 84, full ? 84 : 64, HUE_NAVY));
    for (int k = 1; k <= 4; ++k) {  // 31-34 the wind arrow turned by 22.5 to 90 degrees
        Canvas c = wind_arrow(22.5 * k);
        add(c, c.w / 2, c.h / 2);
    }
    // 35-38 the replay bar's buttons, drawn pointing back (the forward ones are
    // their mirror images): fast wind, play, stop and single step.
    const int button = sz(24, scale);
    auto replay_button = [&](auto symbol) {
        Canvas c(button, button, menu_colour(HUE_STEEL, 7));
        c.rect(0, 0, button, 1, menu_colour(HUE_STEEL, 12));
        c.rect(0, 0, 1, button, menu_colour(HUE_STEEL, 12));
        c.rect(0, button - 1, button, button, menu_colour(HUE_STEEL, 3));
        c.rect(button - 1, 0, button, button, menu_colour(HUE_STEEL, 3));
        symbol(c);
        add(c, 0, 0);
    };
    const int mid = button / 2, arm = std::max(2, button / 4);
    auto back_triangle = [&](Canvas& c, int tip) {  // tip at the left, `arm` high on each side at its base
        for (int x = 0; x <= arm; ++x) c.rect(tip + x, mid - x, tip + x + 1, mid + x + 1, white);
    };
    replay_button([&](Canvas& c) { back_triangle(c, mid - arm - 1), back_triangle(c, mid); });  // 35 fast back
    replay_button([&](Canvas& c) { back_triangle(c, mid - arm / 2); });                        // 36 play back
    replay_button([&](Canvas& c) { c.rect(mid - arm, mid - arm, mid + arm + 1, mid + arm + 1, white); });  // 37 stop
    replay_button([&](Canvas& c) {  // 38 step back: a bar and a triangle
        c.rect(mid - arm - 1, mid - arm, mid - arm + 1, mid + arm + 1, white);
        back_triangle(c, mid - arm + 2);
    });
    return s;
}

sprw::Set make_lead() {
    sprw::Set s{"lead", {}};
    for (int i = 0; i < 7; ++i) {
        Canvas c(24, 16);
        const uint8_t col = menu_colour(HUE_YELLOW, 8 + i);
        for (int y = 0; y < 16; ++y) c.rect(0, y, 12 + (8 - std::abs(y - 8)), y + 1, col);
        s.frames.push_back(finish(c, 0, 8));
    }
    return s;
}

sprw::Set make_plmv() {
    sprw::Set s{"plmv", {}};
    for (int i = 0; i < 24; ++i) {
        if (i < 8) {  // arrows: right, up, left, down, plain and lit
            Canvas right(24, 24);
            const uint8_t col = menu_colour(i < 4 ? HUE_YELLOW : HUE_ORANGE, 14);
            for (int x = 4; x <= 20; ++x) right.rect(x, 12 - (x - 4) * 10 / 16, x + 1, 13 + (x - 4) * 10 / 16, col);
            Canvas c(24, 24);
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x) {
                    const int turns = i % 4;  // quarter turns counter-clockwise
                    int u = x, v = y;
                    for (int t = 0; t < turns; ++t) std::tie(u, v) = std::pair{v, 23 - u};
                    c.put(x, y, right.at(u, v));
                }
            s.frames.push_back(finish(c, 12, 12));
        } else {
            s.frames.push_back(button(48, 32, HUE_STEEL, ""));
        }
    }
    // The moves screen's buttons and its trade dialog's answers.
    struct Button { int frame, w, h; Hue hue; const char* label; };
    const Button buttons[] = {
        {0, 100, 28, HUE_RED, "RELEASE"},  {1, 100, 28, HUE_ORANGE, "VIEW OFFER"}, {2, 100, 28, HUE_GREEN, "OFFER"},
        {3, 100, 28, HUE_GREEN, "SIGN"},   {12, 100, 28, HUE_GREEN, "ACCEPT"},    {13, 100, 28, HUE_STEEL, "BACK"},
        {14, 100, 28, HUE_RED, "DECLINE"}, {19, 110, 28, HUE_BLUE, "PROMOTE"},
    };
    for (const Button& b : buttons) s.frames[size_t(b.frame)] = button(b.w, b.h, b.hue, b.label);
    for (int league = 0; league < 2; ++league)  // 5 the first league's emblem, 4 the second's
        s.frames[size_t(5 - league)] = button(64, 16, league ? HUE_RED : HUE_BLUE, league ? "SECOND" : "FIRST", 8,
                                              [league](Canvas& c, int x) { shield(c, x, 2, 8, 12, 0, 0, league); },
                                              0, 16);  // placed by the bottom-left corner, above the rosters
    {  // 15 the free agents' banner
        constexpr int H = 26;  // hangs above its point, clear of the first row
        Canvas c(240, H, menu_colour(HUE_NAVY, 4));
        for (int y = 0; y < H; ++y) c.rect(0, y, 240, y + 1, menu_colour(HUE_NAVY, 3 + (H - y) * 5 / H));
        c.frame(0, 0, 240, H, menu_colour(HUE_YELLOW, 13));
        c.frame(2, 2, 238, H - 2, menu_colour(HUE_ORANGE, 8));
        draw_text(c, (240 - text_width("FREE AGENTS")) / 2, (H + text_cap()) / 2, "FREE AGENTS", FONT_COLOUR);
        s.frames[15] = finish(c, 0, H);
    }
    {  // 18 the tab at the right edge that opens the free agents: "F" over "A"
        Canvas c(24, 60, 0);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 24; ++x) {
                const int dy = std::min(y, 59 - y), dx = 23 - x;
                if (dx < 6 && dy < 6 && (6 - dx) * (6 - dx) + (6 - dy) * (6 - dy) > 36) continue;  // round right corners
                c.put(x, y, x == 0 || y == 0 || y == 59 || dx == 0 ? menu_colour(HUE_YELLOW, 4) : menu_colour(HUE_YELLOW, 12 - x / 6));
            }
        draw_text(c, (24 - text_width("F")) / 2, 26, "F", 0);
        draw_text(c, (24 - text_width("A")) / 2, 26 + text_cap() + 6, "A", 0);
        s.frames[18] = finish(c, 0, 0);
    }
    {  // 20 the trade sign between the two clubs' logos: arrows both ways, centred
        Canvas c(28, 18, 0);
        const uint8_t col = menu_colour(HUE_YELLOW, 14);
        c.rect(4, 4, 24, 6, col);
        for (int d = 0; d < 5; ++d) c.rect(22 - d, 5 - d, 23 - d, 6 + d, col);
        c.rect(4, 12, 24, 14, col);
        for (int d = 0; d < 5; ++d) c.rect(5 + d, 13 - d, 6 + d, 14 + d, col);
        s.frames[20] = finish(c, 14, 9);
    }
    return s;
}

// The derby's set: 4 and 12 mark a chosen hitter the computer or the user bats
// for (centred); the rest are the derby's small pictures: a ball, crossed bats,
// home plate.
sprw::Set make_derby() {
    sprw::Set s{"derby", {}};
    const uint8_t white = menu_colour(HUE_GREY, 15), edge = menu_colour(HUE_GREY, 3), red = menu_colour(HUE_RED, 11),
                  wood = menu_colour(HUE_TAN, 11);
    for (int i = 0; i < 13; ++i) {
        if (i == 4) {  // a screen: the computer
            Canvas c(16, 13, 0);
            c.rect(0, 0, 16, 10, edge);
            c.rect(1, 1, 15, 9, menu_colour(HUE_CYAN, 9));
            c.rect(6, 10, 10, 11, edge);
            c.rect(3, 11, 13, 13, edge);
            s.frames.push_back(finish(c, 8, 9));
        } else if (i == 12) {  // a pad: the user
            Canvas c(16, 13, 0);
            c.ellipse(7.5, 7, 8, 5.5, menu_colour(HUE_GREEN, 4));
            c.ellipse(7.5, 7, 7, 4.5, menu_colour(HUE_GREEN, 11));
            c.rect(2, 6, 7, 8, white), c.rect(3, 5, 6, 9, white);
            c.disc(10.5, 6, 1.2, red), c.disc(12.5, 8, 1.2, red);
            s.frames.push_back(finish(c, 8, 9));
        } else {
            const int size = 24 + (i % 3) * 8;
            Canvas c(size, size, 0);
            const double m = size / 2.0;
            if (i % 3 == 0) {  // a ball
                c.disc(m, m, m - 1, edge);
                c.disc(m, m, m - 2, white);
                for (int k = -1; k <= 1; k += 2) c.ellipse(m + k * size * 0.3, m, 1.2, size * 0.3, red);
            } else if (i % 3 == 1) {  // crossed bats
                c.capsule(3, 3, size - 4, size - 4, size / 7.0, wood);
                c.capsule(size - 4, 3, 3, size - 4, size / 7.0, wood);
                c.capsule(size - 6, size - 6, size - 3, size - 3, size / 5.0, edge);
                c.capsule(5, size - 6, 2, size - 3, size / 5.0, edge);
            } else {  // home plate
                for (int y = 0; y < size - 2; ++y) {
                    const int half = y < size / 2 ? size / 2 - 2 : (size - 2 - y);
                    c.rect(int(m) - half, y + 1, int(m) + half, y + 2, y == 0 ? edge : white);
                }
            }
            s.frames.push_back(finish(c, size / 2, size / 2));
        }
    }
    return s;
}

// The calendar's set: 0 the shade laid over a day cell (every other pixel, so a
// solid colour tints it); the toggles (by their top-left corner) saying what the
// month's or the season's games are set to, 1 and 2 play, 18 and 19 simulate,
// 35/36 and 33/34 the same for the play-offs; 3 the simulation button; 6 and 7
// the play and simulate marks and 20 and 21 the away and home signs (centred);
// 13-15 the July pictures of the derby, the ballot and the all-star game (hung
// below the day number); 22-31 the digits of the day numbers; 32 the play button
// (centred).
sprw::Set make_cldr() {
    sprw::Set s{"cldr", {}};
    const uint8_t white = menu_colour(HUE_GREY, 15), edge = menu_colour(HUE_GREY, 3), red = menu_colour(HUE_RED, 11),
                  wood = menu_colour(HUE_TAN, 11);
    // A button with two lines of text cut out of it.
    auto two_lines = [](int w, int h, Hue hue, const std::string& top, const std::string& bottom) {
        return button(w, h, hue, "", 0, [&](Canvas& c, int) {
            const int cap = text_cap(), gap = 4, y0 = (h - (2 * cap + gap)) / 2 + cap;
            draw_text(c, (w - text_width(top)) / 2, y0, top, 0);
            draw_text(c, (w - text_width(bottom)) / 2, y0 + cap + gap, bottom, 0);
        });
    };
    auto toggle = [&](const char* scope, bool simulate) {
        return two_lines(72, 34, simulate ? HUE_ORANGE : HUE_BLUE, scope, simulate ? "SIM" : "PLAY");
    };
    // A July picture: a dark card with its drawing at the left and its caption in
    // the small font, hung below the day number and left of the cell's mark.
    auto card = [&](const std::string& caption, auto drawing) {
        constexpr int W = 54, H = 30;
        Canvas c(W, H, 0);
        c.rect(0, 0, W, H, edge);
        for (int y = 1; y < H - 1; ++y) c.rect(1, y, W - 1, y + 1, menu_colour(HUE_NAVY, 5 + (H - y) * 4 / H));
        drawing(c);
        draw_label(c, 25 + (W - 26 - label_width(caption)) / 2, (H - 7) / 2, caption, white);
        return finish(c, -3, -16);
    };
    for (int i = 0; i < 37; ++i) {
        if (i == 0) {
            Canvas c(81, 48, 0);
            for (int y = 0; y < 48; ++y)
                for (int x = (y & 1); x < 81; x += 2) c.px[size_t(y * 81 + x)] = menu_colour(HUE_STEEL, 4);
            s.frames.push_back(finish(c, 0, 0));
        } else if (i == 1 || i == 18) {
            s.frames.push_back(toggle("MONTH", i == 18));
        } else if (i == 2 || i == 19) {
            s.frames.push_back(toggle("SEASON", i == 19));
        } else if (i == 35 || i == 36) {
            s.frames.push_back(toggle("SERIES", i == 36));
        } else if (i == 33 || i == 34) {
            s.frames.push_back(toggle("FINALS", i == 34));
        } else if (i == 3) {
            s.frames.push_back(button(72, 34, HUE_STEEL, "SIM", 12, [](Canvas& c, int x) {  // fast forward
                for (int k = 0; k < 2; ++k)
                    for (int d = 0; d <= 5; ++d) c.rect(x + k * 6 + d, 11 + d, x + k * 6 + d + 1, 22 - d, 0);
            }));
        } else if (i == 6 || i == 7) {
            s.frames.push_back(button(16, 14, i == 6 ? HUE_GREEN : HUE_ORANGE, i == 6 ? "P" : "S", 8, 7));
        } else if (i == 20 || i == 21) {
            s.frames.push_back(button(14, 12, HUE_STEEL, i == 21 ? "H" : "A", 7, 6));
        } else if (i >= 22 && i <= 31) {
            Canvas c(6, 9, 0);
            draw_label(c, 0, 1, std::to_string(i - 22), FONT_COLOUR, 1);
            s.frames.push_back(finish(c, 0, 0));
        } else if (i == 13) {
            s.frames.push_back(card("DERBY", [&](Canvas& c) {  // crossed bats over a ball
                c.capsule(5, 5, 21, 25, 3.2, wood);
                c.capsule(21, 5, 5, 25, 3.2, wood);
                c.disc(13, 21, 5, edge);
                c.disc(13, 21, 4, white);
            }));
        } else if (i == 14) {
            s.frames.push_back(card("VOTE", [&](Canvas& c) {  // a ticked ballot
                c.rect(5, 4, 21, 27, edge);
                c.rect(6, 5, 20, 26, white);
                for (int y : {9, 14, 19}) c.rect(8, y, 18, y + 1, edge);
                c.capsule(9, 16, 12, 21, 1.6, red);
                c.capsule(12, 21, 19, 9, 1.6, red);
            }));
        } else if (i == 15) {
            s.frames.push_back(card("STARS", [&](Canvas& c) {  // a star
                double vx[10], vy[10];
                for (int k = 0; k < 10; ++k) {
                    const double r = k % 2 ? 4.5 : 11, a = -PI / 2 + k * PI / 5;
                    vx[k] = 13 + r * std::cos(a), vy[k] = 16.5 + r * std::sin(a);
                }
                for (int y = 0; y < c.h; ++y)
                    for (int x = 0; x < 26; ++x) {
                        const double px = x + 0.5, py = y + 0.5;
                        bool in = false;
                        for (int k = 0, j = 9; k < 10; j = k++)
                            if ((vy[k] > py) != (vy[j] > py) && px < (vx[j] - vx[k]) * (py - vy[k]) / (vy[j] - vy[k]) + vx[k])
                                in = !in;
                        if (in) c.put(x, y, menu_colour(HUE_YELLOW, 13));
                    }
            }));
        } else if (i == 32) {
            s.frames.push_back(button(64, 24, HUE_GREEN, "PLAY", 8, [](Canvas& c, int x) {  // a play triangle
                for (int d = 0; d <= 7; ++d) c.rect(x + d, 5 + d / 2 + 1, x + d + 1, 19 - d / 2 - 1, 0);
            }, 32, 12));
        } else {
            s.frames.push_back(button(72, 34, HUE_STEEL, ""));
        }
    }
    return s;
}

// The manager's book: its page corners, tabs, switches, bullpen marks and trade button.
sprw::Set make_mgbk() {
    sprw::Set s = tiles("mgbk", 43, 64, 32, HUE_NAVY, "M");
    struct Piece { int frame, w, h; Hue hue; const char* label; };
    const Piece pieces[] = {
        {10, 100, 24, HUE_STEEL, "OTHER SIDE"}, {11, 100, 24, HUE_STEEL, "OWN SIDE"},
        {12, 30, 58, HUE_BLUE, "1"},  {13, 30, 58, HUE_BLUE, "1"},  {14, 30, 58, HUE_BLUE, "2"},
        {15, 30, 58, HUE_BLUE, "2"},  {16, 22, 58, HUE_GREEN, "S"}, {17, 30, 58, HUE_GREEN, "S"},
        {18, 30, 58, HUE_BLUE, "3"},  {19, 30, 58, HUE_BLUE, "3"},  {20, 30, 58, HUE_BLUE, "4"},
        {21, 30, 58, HUE_BLUE, "4"},  {22, 22, 58, HUE_GREEN, "S"}, {23, 30, 58, HUE_GREEN, "S"},
        {24, 4, 58, HUE_STEEL, ""},   {25, 4, 58, HUE_STEEL, ""},   {26, 4, 58, HUE_STEEL, ""},
        {27, 150, 24, HUE_ORANGE, "POSITION PLAYERS"}, {28, 110, 24, HUE_ORANGE, "PITCHERS"},
        {30, 120, 40, HUE_GREEN, "BULLPEN"}, {31, 12, 12, HUE_GREEN, ""}, {33, 12, 12, HUE_YELLOW, ""},
        {35, 90, 26, HUE_RED, "TRADES"}, {38, 4, 58, HUE_STEEL, ""}, {39, 4, 58, HUE_STEEL, ""}, {40, 4, 58, HUE_STEEL, ""},
    };
    for (const Piece& p : pieces) s.frames[size_t(p.frame)] = tile(p.w, p.h, p.hue, p.label);
    return s;
}

}  // namespace

sprw::Set make_interface_set(int index, double match_scale, const sprw::Set* font) {
    text_font = font;
    switch (index) {
        case SET_BLLT: return make_bllt();
        case SET_DERBY: return make_derby();
        case SET_BOX: return tiles("box", 4, 24, 24, HUE_STEEL, "");
        case SET_MGBK: return make_mgbk();
        case SET_PLMV: return make_plmv();
        case SET_GM: return tiles("gm", 4, 48, 32, HUE_GREEN, "G");
        case SET_STADIUMS: {
            sprw::Set s{"stadiums", {}};
            for (int t = 0; t < 28; ++t) s.frames.push_back(park(t));
            return s;
        }
        case SET_SIM_ICON: return make_sim_icon();
        case SET_GICO: return make_gico(match_scale);
        case SET_GMNU: return make_gmnu();
        case SET_CLDR: return make_cldr();
        case SET_SICO: return make_sico();
        case SET_LOGOS: return make_logos();
        case SET_SKIL: return tiles("skil", 23, 40, 24, HUE_OLIVE, "K");
        case SET_SIGN: {
            sprw::Set s{"sign", {}};
            for (int i = 0; i < 9; ++i) s.frames.push_back(sign(i, match_scale));
            return s;
        }
        case SET_RADR: {
            sprw::Set s{"radr", {}};
            for (int d = 0; d < 10; ++d) s.frames.push_back(segment_digit(d, match_scale));
            return s;
        }
        case SET_LEAD: return make_lead();
        default: return {};
    }
}

void draw_face_picture(uint8_t palette[768], std::vector<uint8_t>& pixels) {
    const ViewPalette view = kit_view_palette();
    for (int i = 0; i < 256; ++i) {
        palette[i * 3] = uint8_t(view[size_t(i)].r >> 2);
        palette[i * 3 + 1] = uint8_t(view[size_t(i)].g >> 2);
        palette[i * 3 + 2] = uint8_t(view[size_t(i)].b >> 2);
    }
    Canvas c(FACE_W, FACE_H, kit_colour(KIT_DARK, 6));
    const double cx = FACE_W / 2.0, cy = FACE_H * 0.58;
    c.ellipse(cx, FACE_H + 10, 44, 26, kit_colour(KIT_JERSEY, 12));          // shoulders
    c.ellipse(cx, cy, 24, 29, KIT_OUTLINE);
    c.ellipse(cx, cy, 22.5, 27.5, kit_colour(KIT_SKIN, 11));                  // face
    c.ellipse(cx, cy - 22, 26, 13, kit_colour(KIT_TRIM, 10));                 // cap
    c.ellipse(cx, cy - 12, 30, 5, kit_colour(KIT_TRIM, 7));                   // brim
    for (int k = -1; k <= 1; k += 2) {
        c.ellipse(cx + k * 9, cy - 2, 4, 3, kit_colour(KIT_WHITE, 15));       // eyes
        c.disc(cx + k * 9, cy - 2, 1.6, KIT_OUTLINE);
    }
    c.capsule(cx, cy, cx - 1, cy + 8, 3, kit_colour(KIT_SKIN, 8));           // nose
    c.capsule(cx - 8, cy + 15, cx + 8, cy + 15, 2.5, kit_colour(KIT_SKIN, 5));  // mouth
    pixels = std::move(c.px);
}

}  // namespace sprgen
