// sprsheet <game folder> <picture.png>: reads both sprite folders of a game
// folder through the game's own loader and draws every frame of every set
// into one contact sheet, the full-size folder above the small one, each frame
// drawn as the game draws it (sheet.h). Sets that no load file holds appear as
// the outlines of their frames.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/host.h"
#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "foundation/blit.h"
#include "foundation/decomp.h"
#include "foundation/options.h"
#include "foundation/sprites.h"
#include "tools/sprgen/canvas.h"
#include "tools/sprgen/palette.h"
#include "tools/sprsheet/png.h"
#include "tools/sprsheet/sheet.h"

namespace {

constexpr int SHEET_W = 3000;
constexpr int GAP = 2;

// The picture being built: 16-bit pixels, five bits per component, in rows of SHEET_W. The cursor
// (x, y) is where the next picture goes, and row_h is the height of the tallest one placed in the
// current row.
struct Sheet {
    int rows = 0;
    std::vector<uint16_t> px;
    int x = 0, y = 0, row_h = 0;

    // At least doubles the rows, so that many small calls cause few reallocations. The width is
    // fixed, so old pixels keep their places and only new rows get the background, 0x1CE7, a dark
    // grey of 7, 7, 7.
    void grow(int need) {
        if (need <= rows) return;
        rows = std::max(need, rows * 2 + 256);
        px.resize(size_t(SHEET_W) * size_t(rows), 0x1CE7);
    }
    // The result points into px, so it must be taken again after any call that may grow the sheet.
    // The height is clamped because its field has 16 bits.
    SpriteImage target() {
        SpriteImage t{};
        t.width = t.decode_width = SHEET_W;
        t.height = t.decode_height = static_cast<uint16_t>(std::min(rows, 65535));
        t.pixels = reinterpret_cast<uint8_t*>(px.data());
        t.flags = SPRITE_TARGET16;
        return t;
    }
    // A place for a w x h picture, on a new row when the row is full.
    void place(int w, int h, int* px_, int* py_) {
        // With x at 2900, a picture 99 wide still fits and one 100 wide goes to a new row.
        if (x + w > SHEET_W - 1) new_row();
        *px_ = x;
        *py_ = y;
        x += w + GAP;
        row_h = std::max(row_h, h);
        // The 64 spare rows keep the final height computed in AppMain, which adds a gap or two
        // below the last row, inside the buffer.
        grow(y + row_h + 64);
    }
    // Does nothing on a row that is still empty, so callers can ask for a new row before and after
    // their work without leaving blank bands.
    void new_row() {
        if (x == 0) return;
        y += row_h + GAP;
        x = 0;
        row_h = 0;
    }
};

// Keeps the top five bits of each component, red highest: 240, 140, 30 becomes 30, 17, 3.
std::vector<uint16_t> to_display(const sprgen::ViewPalette& p) {
    std::vector<uint16_t> out(256);
    for (size_t i = 0; i < 256; ++i) out[i] = uint16_t((p[i].r >> 3) << 10 | (p[i].g >> 3) << 5 | (p[i].b >> 3));
    return out;
}

// Both are filled in AppMain before the first label or set is drawn, since label and draw_set
// index them directly.
std::vector<uint16_t> menu_pal, kit_pal;

// Gives the text a row of its own. Index 0 is skipped, so the sheet's background shows between the
// letters.
void label(Sheet& s, const std::string& text) {
    s.new_row();
    sprgen::Canvas c(sprgen::label_width(text) + 2, 9);
    sprgen::draw_label(c, 1, 1, text, sprgen::FONT_COLOUR);
    int x, y;
    s.place(c.w, c.h, &x, &y);
    for (int j = 0; j < c.h; ++j)
        for (int i = 0; i < c.w; ++i)
            if (uint8_t v = c.at(i, j)) s.px[size_t(y + j) * SHEET_W + size_t(x + i)] = menu_pal[v];
    s.new_row();
}

void draw_set(Sheet& s, int set, const char* note) {
    const SpriteSet& ss = sprite_sets[set];
    label(s, std::string(ss.name) + note);
    const std::vector<uint16_t>& pal = ss.interface ? menu_pal : kit_pal;
    for (int f = 0; f < ss.frame_count; ++f) {
        const SpriteImage& img = ss.frames[f];
        int x, y;
        // A frame of zero width or height still gets a cell, and the extra pixel adds to the gap.
        // The target is made after this call because place may move the pixel buffer.
        s.place(std::max<int>(img.width, 1) + 1, std::max<int>(img.height, 1) + 1, &x, &y);
        SpriteImage t = s.target();
        if (ss.loaded) {
            sprsheet::draw_frame(t, x, y, set, f, pal.data());
        } else {  // no data in this folder's files: the frame's outline
            // White edges: top and bottom here, then left and right.
            for (int i = 0; i < img.width; ++i)
                s.px[size_t(y) * SHEET_W + size_t(x + i)] = s.px[size_t(y + img.height - 1) * SHEET_W + size_t(x + i)] = 0x7FFF;
            for (int j = 0; j < img.height; ++j)
                s.px[size_t(y + j) * SHEET_W + size_t(x)] = s.px[size_t(y + j) * SHEET_W + size_t(x + img.width - 1)] = 0x7FFF;
        }
    }
    s.new_row();
}

// Draws sets even if they are already marked as shown, so a set in both the shell and the match
// list appears twice, the second time with the match note.
void draw_list(Sheet& s, const int16_t* list, std::vector<bool>& shown, const char* note) {
    for (const int16_t* p = list; *p != SET_LIST_END; ++p) {
        draw_set(s, *p, note);
        shown[size_t(*p)] = true;
    }
}

// Draws one folder's sets, list by list. Each list has to be drawn before the next free, because
// draw_set looks at what is loaded at that moment. The shown flags start empty for each folder, so
// both folders get a full listing.
void draw_folder(Sheet& s, bool full) {
    // These two globals differ between the folders and are set before the sprite tables are built
    // and any set is loaded.
    game_options.hi_res = full ? 1 : 0;
    program_state = full ? PS_FRONT_END : PS_HUMAN_BATS;
    setup_sprite_tables();
    decomp_buffer_size = largest_sprite_frame();
    decomp_buffer = static_cast<uint8_t*>(MEM_Alloc(decomp_buffer_size, 0));
    label(s, full ? "NEW_SPR" : "LO_SPR");
    std::vector<bool> shown(SPRITE_SETS, false);
    get_shell_sprites(false);
    draw_list(s, shell_list, shown, "");
    free_all_sprite_sets();
    load_match_base_sprites();
    draw_list(s, bsk3d_list, shown, " MATCH");
    for (const int16_t* list : {batpr_list, frout_list, flrin_list, lpita_list, dbtaa_list, pitcher_list}) {
        free_all_sprite_sets();
        load_set_list(list, false);
        // Unlike draw_list, this skips sets that an earlier list has already shown.
        for (const int16_t* p = list; *p != SET_LIST_END; ++p)
            if (!shown[size_t(*p)]) {
                draw_set(s, *p, "");
                shown[size_t(*p)] = true;
            }
    }
    free_all_sprite_sets();
    for (int i = 0; i < SPRITE_SETS; ++i)
        if (!shown[size_t(i)]) draw_set(s, i, " HEADER ONLY");
    // The buffer was sized for this folder's largest frame; the next call allocates its own.
    MEM_Free(decomp_buffer);
    decomp_buffer = nullptr;
    decomp_buffer_size = 0;
    s.new_row();
}

}  // namespace

uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA* wc, HostWindowParams*) {
    wc->lpszClassName = "sprsheet";
    return 0;
}

void AppExitHook() {}

int AppMain(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sprsheet <game folder> <picture.png>\n");
        return 2;
    }
    const TagWord mem[] = {0x1000301, 64u << 20, TAG_END};
    const std::string root = std::string(argv[1]) + "/";
    // The calls return nonzero on failure, and the first failure stops the ones after it.
    if (MEM_SetUp(mem) || TSK_SetUp() || IO_SetUp(nullptr)) {
        std::fprintf(stderr, "sprsheet: the engine did not start\n");
        return 1;
    }
    IoDriverInstance* host = IO_InstallDriver(AIO_Driver);
    // The tag holds a pointer to root's characters, so root must stay alive and unchanged while
    // the mount uses it.
    const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr(root.c_str()), TAG_END};
    if (!host || IO_CreateDevice("PC:", nullptr) || IO_Mount("PC:", host, tags) || IO_SetPriority("PC:", 2)) {
        std::fprintf(stderr, "sprsheet: cannot reach %s\n", argv[1]);
        return 1;
    }
    menu_pal = to_display(sprgen::menu_view_palette());
    kit_pal = to_display(sprgen::kit_view_palette());
    sprite_shadow_flag = 0;
    Sheet s;
    s.grow(1024);
    draw_folder(s, true);
    draw_folder(s, false);
    const int h = s.y + s.row_h + GAP;
    std::vector<uint8_t> rgb(size_t(SHEET_W) * size_t(h) * 3);
    // Widens five bits to eight so that 31 becomes 255 and the background's 7 becomes 57.
    for (size_t i = 0; i < size_t(SHEET_W) * size_t(h); ++i) {
        const uint16_t v = s.px[i];
        rgb[i * 3] = uint8_t((v >> 10 & 31) * 255 / 31);
        rgb[i * 3 + 1] = uint8_t((v >> 5 & 31) * 255 / 31);
        rgb[i * 3 + 2] = uint8_t((v & 31) * 255 / 31);
    }
    IO_ShutDown();
    MEM_ShutDown();
    if (!sprsheet::write_png(argv[2], SHEET_W, h, rgb)) {
        std::fprintf(stderr, "sprsheet: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
