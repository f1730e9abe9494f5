// The derby's in-match panel: the inning, and each hitter of the round with his
// home runs and longest drive.
#include <cstdio>
#include <cstring>

#include "foundation/options.h"
#include "foundation/panels.h"
#include "frontend/derby.h"
#include "frontend/names.h"
#include "frontend/text.h"
#include "league/players.h"
#include "match/layout.h"
#include "match/overlay_draw.h"
#include "onfield/actors.h"

namespace {

constexpr int16_t OWN_COLOURS = -1, BATTING_COLOUR = 122;

// Rounds up to a multiple of four by adding 3 and clearing the low two bits: 370 becomes 372, and
// 372 stays.
int32_t round_up_4(int32_t v) { return (v + 3) & ~3; }

void centred(uint8_t* image, int32_t w, int32_t h, int32_t centre_x, int32_t y, int16_t colour, const char* text) {
    draw_text_outlined(image, w, h, 0, centre_x - shell_text_width(text, 0) / 2, y, colour, text, 1);
}

}  // namespace

// Paints the whole panel afresh into the actor's buffer, then sets its box and shows it. The
// drawing steps share one width and height, which must match the buffer's layout.
void draw_derby_status(Actor* panel) {
    ActorRender* r = panel->render;
    // derby_round reaches 3 when a third round is complete, but the figures have three rows, so
    // the last round stays on show.
    const int round = derby_round < 3 ? derby_round : 2;
    const int n = round_counts[round] <= 8 ? round_counts[round] : 8;
    const int32_t w = round_up_4(scale_w(370));
    // Leaves a heading strip and one line for each hitter, plus one line's height below: eight
    // hitters take 15 * 9 + 19 = 154 units before scaling.
    const int32_t h = scale_h(15) * (n + 1) + scale_h(19);
    // Checked before the clearing below, which would otherwise write past a buffer too small for
    // this many hitters.
    if (!r->buffer || uint32_t(w) * uint32_t(h) > r->buffer_size) return;
    sprite_draw_mode = colour_mode;
    std::memset(r->buffer, 0, size_t(w) * size_t(h));
    draw_gradient_panel(0, r->buffer, w, h, 0, 0, w, h, panel_ramp, PANEL_RAMP_BANDS);
    draw_frame_horizontal(0, scale_h(19), w - 2 * set_frame_w(SET_GILL14, 31), w, h, r->buffer);

    const bool innings_left = derby_inning < derby_innings;
    char text[64];
    // derby_inning counts completed innings, so 0 shows as INNING 1.
    if (innings_left) std::snprintf(text, sizeof text, "INNING %d", derby_inning + 1);
    else std::snprintf(text, sizeof text, "ROUND COMPLETE");
    const int32_t head_y = game_options.ScreenMode == 1 ? scale_h(14) : scale_h(16);
    draw_text_outlined(r->buffer, w, h, 0, scale_w(18), head_y, OWN_COLOURS, text, 1);
    centred(r->buffer, w, h, scale_w(260), head_y, OWN_COLOURS, "HR");
    centred(r->buffer, w, h, scale_w(312), head_y, OWN_COLOURS, "DST");

    for (int k = 0; k < n; ++k) {
        const uint16_t id = derby_hitters[round][k];
        const int32_t y = scale_h(15) * (k + 1) + scale_h(19);
        // Once the round is complete nobody is batting, so no row is highlighted even though
        // derby_hitter still holds a slot.
        const int16_t colour = innings_left && k == derby_hitter ? BATTING_COLOUR : OWN_COLOURS;
        // Starts empty so that a slot without a named player prints a blank name beside its
        // figures.
        char name[NAME_BUFFER] = "";
        if (id != NO_PLAYER && is_player_id(id) && player_of(id).name) abbreviate_first_name(player_of(id).name, name);
        str_upper(name);
        draw_text_outlined(r->buffer, w, h, 0, scale_w(18), y, colour, name, 1);
        std::snprintf(text, sizeof text, "%d", derby_home_runs[round][k]);
        centred(r->buffer, w, h, scale_w(260), y, colour, text);
        std::snprintf(text, sizeof text, "%d", derby_longest[round][k]);
        centred(r->buffer, w, h, scale_w(312), y, colour, text);
    }
    sprite_draw_mode = 2;
    set_overlay_box(panel, r->buffer, static_cast<uint16_t>(w), static_cast<uint16_t>(h), static_cast<uint16_t>(w),
                    static_cast<uint16_t>(h), static_cast<int16_t>((scale_w(600) - w) / 2),
                    static_cast<int16_t>((scale_h(400) - h) / 2 + scale_h(17)));
    show_actor(panel);
}
