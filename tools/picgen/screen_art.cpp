/*
 * Draws the book, board, dialog, legal and title pictures, using the Image and text calls of
 * picart. A function here starts by replacing the whole image, either itself or through open_book
 * or dialog, and then adds its own lines and captions on top. Those with captions return false
 * with the reason in error when the font cannot be used; those without text ignore the folder and
 * return true.
 */
#include "tools/picgen/screen_art.h"

namespace picart {

namespace {

const Rgb PAPER{196, 178, 136}, RULE{150, 140, 110}, SPINE{90, 50, 30}, LEATHER{120, 60, 35}, INK{40, 30, 25},
    WHITE{250, 250, 245}, NAVY{18, 28, 70}, GOLD{240, 200, 70}, KEY{255, 0, 255}, BOARD{30, 70, 45},
    BOARD_EDGE{110, 80, 40};

Font bold(const std::string& dir, int size) { return {dir + "/DejaVuSans-Bold.ttf", size}; }
Font serif(const std::string& dir, int size) { return {dir + "/DejaVuSerif.ttf", size}; }

// The border lies inside the rectangle, whose right and bottom edges are exclusive; the corners
// are painted twice in the same colour.
void frame(Image& im, int x0, int y0, int x1, int y1, int width, Rgb c) {
    im.rect(x0, y0, x1, y0 + width, c);
    im.rect(x0, y1 - width, x1, y1, c);
    im.rect(x0, y0, x0 + width, y1, c);
    im.rect(x1 - width, y0, x1, y1, c);
}

// An open book on a desk: two ruled pages either side of the spine.
void open_book(Image& im, int rule_from) {
    im = Image(PICTURE_W, PICTURE_H, LEATHER);
    im.vgradient(0, 0, PICTURE_W, PICTURE_H, {50, 35, 25}, {25, 18, 12}, 16);
    // Layers from the bottom up: cover, pages, spine. The pages are inset by 10 pixels at the
    // sides and 8 at the top and bottom, which leaves the leather showing round them.
    im.rect(14, 30, PICTURE_W - 14, PICTURE_H - 10, LEATHER);
    im.rect(24, 38, 314, PICTURE_H - 18, PAPER);
    im.rect(326, 38, PICTURE_W - 24, PICTURE_H - 18, PAPER);
    im.rect(314, 34, 326, PICTURE_H - 14, SPINE);
    for (int y = rule_from; y < PICTURE_H - 24; y += 17) {
        im.rect(30, y, 308, y + 1, RULE);
        im.rect(332, y, PICTURE_W - 30, y + 1, RULE);
    }
}

bool caption(Image& im, const std::string& dir, int x, int y, const char* text, Rgb c, int size, std::string& error) {
    return draw_text(im, bold(dir, size), x, y, text, c, true, error);
}

// A dialog panel over the transparent key colour.
void dialog(Image& im) {
    // The key colour has to fill the top-left corner, because to_picture gives that pixel's colour
    // index 0, the transparent one. Full red and blue with no green also pass its 5-bit reduction
    // unchanged.
    im = Image(PICTURE_W, PICTURE_H, KEY);
    im.rect(140, 80, 520, 330, NAVY);
    frame(im, 140, 80, 520, 330, 3, GOLD);
    // The boxes start at row 112, leaving a strip under the frame for the captions at baseline
    // 103.
    im.rect(152, 112, 508, 226, PAPER);
    im.rect(152, 230, 508, 292, {230, 230, 235});
}

}  // namespace

bool slots_picture(const std::string& dir, Image& im, std::string& error) {
    im = Image(PICTURE_W, PICTURE_H, BOARD);
    im.vgradient(0, 0, PICTURE_W, PICTURE_H, {20, 40, 70}, {8, 14, 30}, 20);
    frame(im, 60, 40, PICTURE_W - 60, PICTURE_H - 30, 4, GOLD);
    // The baseline at 380 puts the caption below the frame, which ends at row 370.
    return caption(im, dir, 320, 380, "FOUR SEASONS KEPT", WHITE, 12, error);
}

bool book_picture(const std::string&, Image& im, std::string&) {
    open_book(im, 110);
    return true;
}

// The statistics spreads: a heading rule over both pages, ink for the players', the
// spine's colour for the staff's.
bool book_stats_picture(const std::string&, Image& im, std::string&) {
    open_book(im, 110);
    // Drawn after the book, so the line crosses the spine as well.
    im.rect(30, 82, PICTURE_W - 30, 84, INK);
    return true;
}

bool book_staff_stats_picture(const std::string&, Image& im, std::string&) {
    open_book(im, 110);
    im.rect(30, 82, PICTURE_W - 30, 84, SPINE);
    return true;
}

bool moves_picture(const std::string&, Image& im, std::string&) {
    im = Image(PICTURE_W, PICTURE_H, BOARD);
    frame(im, 4, 4, PICTURE_W - 4, PICTURE_H - 4, 6, BOARD_EDGE);
    // The two rosters on paper cards, their reserves on a darker strip below.
    for (int x0 : {26, 352}) {
        // The cards differ in width, 288 pixels on the left and 262 on the right, so the right
        // edge is picked by the left one.
        const int x1 = x0 == 26 ? 314 : 614;
        im.rect(x0, 56, x1, 290, PAPER);
        im.rect(x0, 292, x1, 362, {214, 204, 172});
    }
    return true;
}

bool release_overlay(const std::string& dir, Image& im, std::string& error) {
    dialog(im);
    return caption(im, dir, 330, 103, "RELEASE THESE PLAYERS?", GOLD, 10, error);
}

bool offer_overlay(const std::string& dir, Image& im, std::string& error) {
    dialog(im);
    // The headings stand 90 pixels either side of the panel's middle, 330.
    return caption(im, dir, 240, 103, "YOU GIVE", GOLD, 10, error) && caption(im, dir, 420, 103, "YOU GET", GOLD, 10, error);
}

bool legal_picture_1(const std::string& dir, Image& im, std::string& error) {
    im = Image(PICTURE_W, PICTURE_H, {0, 0, 0});
    return caption(im, dir, 320, 150, "QUILLMARK 97", WHITE, 28, error) &&
           draw_text(im, serif(dir, 14), 320, 210, "A baseball game of a fictional league.", WHITE, true, error) &&
           draw_text(im, serif(dir, 14), 320, 240, "Its clubs, players and parks are made up.", WHITE, true, error);
}

bool legal_picture_2(const std::string& dir, Image& im, std::string& error) {
    im = Image(PICTURE_W, PICTURE_H, {0, 0, 0});
    return draw_text(im, serif(dir, 14), 320, 180, "Any likeness to real clubs or people", WHITE, true, error) &&
           draw_text(im, serif(dir, 14), 320, 210, "is a coincidence.", WHITE, true, error);
}

bool title_picture(const std::string& dir, Image& im, std::string& error) {
    im = Image(PICTURE_W, PICTURE_H, NAVY);
    im.vgradient(0, 0, PICTURE_W, 260, {10, 14, 40}, {60, 80, 150}, 24);
    im.rect(0, 260, PICTURE_W, PICTURE_H, {45, 125, 50});
    // The diamond lies within the grass, which starts at row 260; the title stands in the sky
    // above.
    im.polygon({{320, 280}, {470, 330}, {320, 390}, {170, 330}}, {170, 120, 70});
    return caption(im, dir, 320, 150, "QUILLMARK 97", GOLD, 44, error);
}

}  // namespace picart
