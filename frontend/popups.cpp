/*
 * Puts message boxes, help, the title plaque and the spinning logo on the shell screen, and reads
 * new presses for the menus. Build-time actions take their parameters from build_decl, keep them
 * in file state and, where work must wait, add a frame task. A task returns 1 to go on running and
 * 0 when it has finished. Whatever is drawn over the back surface first has its pixels saved or
 * its clean background brought back, so nothing is left behind. The plaque needs
 * init_plaque_backdrop before its first draw, and free_plaque_backdrop gives the buffer back.
 */
#include "frontend/popups.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/memory.h"
#include "foundation/display.h"
#include "foundation/fatal.h"
#include "foundation/panels.h"
#include "foundation/pc_input.h"
#include "foundation/sound.h"
#include "foundation/sprites.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/menu_frame.h"
#include "frontend/pictures.h"
#include "frontend/preferences.h"
#include "frontend/surfaces.h"
#include "frontend/team_picker.h"
#include "frontend/text.h"
#include "frontend/transitions.h"
#include "onfield/anim.h"

const char* popup_message;
uint8_t help_id;
uint8_t popup_up;
uint8_t plaque_saved;

const char* const help_texts[HELP_TEXTS] = {
    "^HELP\r\rEnter  = Select\rArrows = Change selections.",
    "^HELP\r\rEnter  = Select\rArrows = Change Selections\rESC    = Back Up.",
    "^HELP\r\rEnter  = Select\rArrows = Change selections\rALT    = Switch League\rESC    = Back Up.",
    "^HELP\r\rEnter  = Select\rArrows = Change selections\rALT    = Trading Card\rESC    = Back Up.",
    "^HELP\r\rEnter = Select.",
    "^HELP\r\rESC = Back Up.",
    "^HELP\r\rArrows = Change screens\rESC = Back to options.",
};

namespace {

constexpr int POPUP_STYLE = 4;
constexpr int POPUP_GAP = 4;
constexpr int16_t POPUP_COLOUR = 122;
constexpr int LOGO_ANIMATION = 123;
constexpr int32_t LOGO_X = 575, LOGO_Y = 54;
// Frame 11 is not in the set. init_plaque_backdrop sizes the saved box from these frames, so a
// frame drawn as a plaque has to be listed here or it may reach outside the pixels that get
// restored.
constexpr int PLAQUE_FRAMES[8] = {6, 7, 8, 9, 10, 12, 13, 14};

uint8_t cursor_start_type_n;   // the item's number among the nodes of its type
uint16_t cursor_start_type;
int cursor_start_countdown;

ActorSequence logo_sequence{ANIM_NONE, 0, 0, 0, 0, 0, 0};
int16_t logo_box[4];

ScreenRect plaque_backdrop;
int16_t plaque_box[4];  // left, top, right, bottom

// With no second controller this falls back to player one's, so callers may test both pads without
// caring how many there are.
Pad* pad_two() { return player_two_pad ? player_two_pad : player_one_pad; }

// One line of the text (up to a CR), carets left out, into out (256 bytes).
const char* read_popup_line(const char* text, char* out, bool* heading) {
    // A caret anywhere in the line marks it as a heading. "^HELP\r\rEnter" gives "HELP" with
    // heading set, then an empty line, then "Enter".
    int n = 0;
    *heading = false;
    for (; *text && *text != '\r'; ++text) {
        if (*text == '^') {
            *heading = true;
            continue;
        }
        // Characters past 255 are dropped, but the scan goes on to the CR, so the next line still
        // starts in the right place.
        if (n < 255) out[n++] = *text;
    }
    out[n] = '\0';
    // Null ends the caller's loop. A text that ends in a CR gives one more, empty line, because
    // the pointer after that CR is not null.
    return *text == '\r' ? text + 1 : nullptr;
}

// A block of w x h pixels of a pitch-wide surface into or out of a buffer.
void copy_block(uint8_t* surface, int32_t pitch, uint8_t* buffer, int32_t x, int32_t y, int32_t w, int32_t h,
                bool to_buffer) {
    // The buffer is packed, w pixels to a row, while the surface advances by pitch pixels. Nothing
    // is clipped, so the rectangle must lie within the surface.
    const size_t bpp = sprite_draw_mode == 1 ? 1 : 2;
    for (int32_t row = 0; row < h; ++row) {
        uint8_t* s = surface + (size_t(y + row) * pitch + x) * bpp;
        uint8_t* b = buffer + size_t(row) * w * bpp;
        if (to_buffer) std::memcpy(b, s, size_t(w) * bpp);
        else std::memcpy(s, b, size_t(w) * bpp);
    }
}

}  // namespace

void null_frame_hook() {}

uint32_t new_press(uint32_t mask) {
    const uint32_t one = player_one_pad ? player_one_pad->pressed : 0;
    // The result is the pressed bits themselves, not 0 or 1. With one controller the same bits are
    // simply ORed twice.
    const Pad* two = pad_two();
    return (one | (two ? two->pressed : 0)) & mask;
}

void clear_new_presses() {
    if (player_one_pad) player_one_pad->pressed = 0;
    if (player_two_pad) player_two_pad->pressed = 0;
}

int on_press_call(uint32_t pressed, void (*action)()) {
    if (pressed) {
        play_sfx(13, 0, 0);
        // Cleared before the action runs, so a screen or box opened by the action does not take
        // the same press as its own.
        clear_new_presses();
        action();
    }
    return 1;
}

int help_pressed(const Pad* pad) { return pad && (pad->pressed & ACT_HELP) ? 1 : 0; }

int switch_team_league() {
    // Leaves the presses untouched when it returns 0, so other checks in the same frame can still
    // see them.
    if (!new_press(ACT_ALT) || !team_picker_target) return 0;
    play_sfx(13, 0, 0);
    *team_picker_target = static_cast<uint8_t>(other_league_team(*team_picker_target));
    clear_new_presses();
    return 1;
}

void set_help_id() {
    help_id = build_decl->param;
    add_frame_task(help_popup_task);
}

void play_decl_music() { play_music_track(build_decl->param); }

void load_decl_bkgnd() { show_bkgnd_pcx(build_decl->text, 0); }

void set_cursor_start() {
    // For this action the declaration's state holds a node type and its param a zero-based place
    // among nodes of that type. State 303 with param 0 means the first node of type 303.
    cursor_start_type = build_decl->state;
    cursor_start_type_n = build_decl->param;
    cursor_start_countdown = 2;
    add_frame_task(cursor_start_task);
}

int cursor_start_task() {
    // Set to 2, the countdown makes the first two calls only count; the third places the cursor
    // and ends the task.
    if (cursor_start_countdown) {
        --cursor_start_countdown;
        return 1;
    }
    int n = cursor_start_type_n;
    const MenuNode* found = nullptr;
    // n drops only on nodes of the wanted type, because the type test comes first. With n = 1 the
    // first match is passed over and the second is taken.
    for (const MenuNode* m = menu_nodes.head; m; m = m->next)
        if (m->decl->type == cursor_start_type && n-- == 0) {
            found = m;
            break;
        }
    if (found) {
        cursor_x = static_cast<int16_t>((found->left + found->right) / 2);
        cursor_y = static_cast<int16_t>((found->top + found->bottom) / 2);
        MenuNode* hot = hot_node;
        // snap_cursor runs with no hot node, and the old one is put back afterwards whatever the
        // call left there.
        hot_node = nullptr;
        snap_cursor(cursor_x, cursor_y);
        hot_node = hot;
    } else {
        snap_cursor(cursor_x, cursor_y);
    }
    return 0;
}

void start_spinning_logo() {
    anim_start(LOGO_ANIMATION, &logo_sequence, 0);
    add_frame_task(spinning_logo_task);
    // Fills logo_box, the rectangle spinning_logo_task cleans before drawing each pose.
    anim_positions(LOGO_ANIMATION, SET_SICO, LOGO_X, LOGO_Y, &logo_box[0], &logo_box[1], &logo_box[2], &logo_box[3]);
}

int spinning_logo_task() {
    anim_advance(&logo_sequence);
    // The box is cut to the 640 x 400 screen, and one that falls wholly outside is not cleaned at
    // all. The clean copy must go down before the new pose, or the previous pose would show around
    // it.
    const int32_t x0 = std::max<int32_t>(logo_box[0], 0), y0 = std::max<int32_t>(logo_box[1], 0);
    const int32_t x1 = std::min<int32_t>(logo_box[2], 640), y1 = std::min<int32_t>(logo_box[3], 400);
    if (x1 > x0 && y1 > y0) blit_clean_to_dirty(x0, y0, x1 - x0, y1 - y0);
    lock_shell_surface(SHELL_BACK);
    if (shell_pixels) draw_frame(LOGO_X, LOGO_Y, logo_sequence.pose, SET_SICO);
    unlock_shell_surface(SHELL_BACK);
    return 1;
}

PopupMeasure measure_popup_text(const char* text, int style, int gap) {
    PopupMeasure m{0, 0, 0, 0};
    int16_t top, bottom;
    // The height of "A" serves for each line, so rows are evenly spaced whatever letters they
    // hold, and empty lines take full height.
    text_vertical_extent("A", style, &top, &bottom);
    m.line_height = static_cast<int16_t>(bottom - top);
    char line[256];
    bool heading;
    for (const char* p = text; p;) {
        p = read_popup_line(p, line, &heading);
        ++m.lines;
        m.width = std::max(m.width, shell_text_width(line, style));
    }
    // Gaps lie only between lines: 4 lines of height 10 with a gap of 4 make 4 * 10 + 3 * 4 = 52.
    m.height = static_cast<int16_t>(m.lines * m.line_height + (m.lines - 1) * gap);
    return m;
}

// Blocks until a press: saves the pixels under the box, draws, presents, polls, then puts the
// pixels back. When the allocation fails the transition has already been cleared, but nothing is
// drawn and no sound plays.
bool show_popup_box(const char* text) {
    clear_transition();
    const PopupMeasure m = measure_popup_text(text, POPUP_STYLE, POPUP_GAP);
    // Leaves 20 pixels around the text, centred on (320, 200). Text of 200 x 52 gives a box of 240
    // x 92 with its corner at (200, 154).
    const int32_t bw = m.width + 40, bh = m.height + 40;
    const int32_t left = 320 - bw / 2, top = 200 - bh / 2;
    auto* saved = static_cast<uint8_t*>(MEM_Alloc(size_t(bw) * bh * sprite_draw_mode, 0));
    if (!saved) return false;
    play_sfx(13, 0, 0);
    lock_shell_surface(SHELL_BACK);
    auto* px = reinterpret_cast<uint8_t*>(shell_pixels);
    const int32_t pitch = shell_surface_frame.decode_width;
    if (px) {
        copy_block(px, pitch, saved, left, top, bw, bh, true);
        const uint16_t mode = sprite_draw_mode;
        // draw_panel runs in mode 2 and the old mode returns straight after. The copy back at the
        // end must see the same mode as the saving copy, since copy_block takes its bytes per
        // pixel from it.
        sprite_draw_mode = 2;
        draw_panel(0, px, pitch, shell_surface_frame.decode_height, left, top, left + bw, top + bh, 5);
        sprite_draw_mode = mode;
        int16_t ht, hb;
        text_vertical_extent("A", POPUP_STYLE, &ht, &hb);
        char line[256];
        bool heading;
        int n = 0;
        for (const char* p = text; p; ++n) {
            p = read_popup_line(p, line, &heading);
            // A heading is centred by its own width; other lines share the left edge of the widest
            // line and so form one left-aligned block.
            const int32_t x = heading ? 320 - shell_text_width(line, POPUP_STYLE) / 2 : 320 - m.width / 2;
            const int32_t y = n * (m.line_height + POPUP_GAP) - ht - m.height / 2 + 200;
            draw_text_sprite(px, pitch, shell_surface_frame.decode_height, POPUP_STYLE, x, y, POPUP_COLOUR, line, 2);
        }
    }
    unlock_shell_surface(SHELL_BACK);
    present_frame();
    popup_up = 1;
    // The loop polls the controllers itself, so the calling frame stands still until some bit is
    // newly pressed on either pad.
    for (;;) {
        poll_controllers();
        if (new_press(0xFFFFFFFFu)) break;
    }
    popup_up = 0;
    lock_shell_surface(SHELL_BACK);
    if (shell_pixels) copy_block(reinterpret_cast<uint8_t*>(shell_pixels), pitch, saved, left, top, bw, bh, false);
    unlock_shell_surface(SHELL_BACK);
    MEM_Free(saved);
    // The press that closed the box is used up here, so the menu below does not act on it.
    clear_new_presses();
    play_sfx(13, 0, 0);
    return true;
}

int help_popup_task() {
    // A waiting message goes before a help request and is taken out of popup_message first, so it
    // appears once. Help ids wrap: 7 shows text 0.
    const char* text = popup_message;
    if (text) popup_message = nullptr;
    else if (help_pressed(player_one_pad) || help_pressed(pad_two())) text = help_texts[help_id % HELP_TEXTS];
    if (!text) return 1;
    show_popup_box(text);
    return 1;
}

void init_plaque_backdrop() {
    plaque_saved = 0;
    // Grows a box from the anchor point to the union of the listed frames, so one saved backdrop
    // serves whichever plaque is drawn. Frames that are not loaded are skipped.
    int16_t l = PLAQUE_X, t = PLAQUE_Y, r = PLAQUE_X, b = PLAQUE_Y;
    const SpriteSet& s = sprite_sets[SET_SICO];
    for (int f : PLAQUE_FRAMES) {
        if (!s.frames || f >= s.frame_count) continue;
        const SpriteImage& img = s.frames[f];
        const int16_t x = static_cast<int16_t>(PLAQUE_X - img.hot_x);
        // Only the low byte of hot_y counts, read as signed: 0xF0 is -16, which puts the top at 45
        // + 16 = 61.
        const int16_t y = static_cast<int16_t>(PLAQUE_Y - static_cast<int8_t>(img.hot_y & 0xFF));
        l = std::min(l, x), t = std::min(t, y);
        r = std::max<int16_t>(r, static_cast<int16_t>(x + img.width));
        b = std::max<int16_t>(b, static_cast<int16_t>(y + img.height));
    }
    plaque_box[0] = l, plaque_box[1] = t, plaque_box[2] = r, plaque_box[3] = b;
    plaque_backdrop = {};
    // The extra byte keeps the request above zero when no frame was found and the box is empty.
    plaque_backdrop.pixels = static_cast<uint8_t*>(MEM_Alloc(size_t(r - l) * (b - t) * sprite_draw_mode + 1, 0));
    if (!plaque_backdrop.pixels) fatal_error("MEM_Alloc for plaque bkdrop failed.", -1);
}

void free_plaque_backdrop() {
    if (plaque_backdrop.pixels) MEM_Free(plaque_backdrop.pixels);
    plaque_backdrop = {};
    plaque_saved = 0;
}

void draw_plaque_frame(int frame) {
    lock_shell_surface(SHELL_BACK);
    auto* px = reinterpret_cast<uint8_t*>(shell_pixels);
    if (px) {
        // The first draw saves what lies under the box; later draws put that back first, so a
        // smaller plaque leaves no edge of a larger one.
        if (!plaque_saved) {
            save_rect_under(px, shell_surface_frame.decode_width, shell_surface_frame.decode_height, plaque_box[0],
                            plaque_box[1], plaque_box[2] - plaque_box[0], plaque_box[3] - plaque_box[1],
                            &plaque_backdrop);
            plaque_saved = 1;
        } else {
            unlock_shell_surface(SHELL_BACK);
            restore_shell_background();
            lock_shell_surface(SHELL_BACK);
            // The surface was unlocked for the background restore, so the pixel pointer must be
            // read again after the new lock.
            px = reinterpret_cast<uint8_t*>(shell_pixels);
            restore_rect(&plaque_backdrop, px, &shell_surface_frame);
        }
        draw_frame(PLAQUE_X, PLAQUE_Y, frame, SET_SICO);
    }
    unlock_shell_surface(SHELL_BACK);
    save_shell_background();
}

void draw_title_plaque() { draw_plaque_frame(build_decl->param); }
