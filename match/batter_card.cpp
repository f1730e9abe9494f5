/*
 * Runs two overlay actors that open on the new batter event: the card with the batter's details
 * and the face picture beside it. The card is drawn into its buffer once on opening, from the
 * lines batter_card_text builds, and later updates only place and scale that picture. The face
 * follows the card: it hides whenever the card is not visible and appears after a delay as long as
 * the card's zoom. Both hide on the events batter_card_closing tests, and both take their place
 * from batter_card_x.
 */
#include "match/batter_card.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/decomp.h"
#include "foundation/display.h"
#include "foundation/options.h"
#include "foundation/panels.h"
#include "foundation/pixels.h"
#include "foundation/rle.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "frontend/text.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "league/roster_file.h"
#include "match/banners.h"
#include "match/game_frame.h"
#include "match/layout.h"
#include "match/match_queries.h"
#include "match/match_state.h"
#include "match/overlay_draw.h"
#include "match/overlays.h"
#include "match/pitcher_box.h"
#include "onfield/actors.h"
#include "onfield/events.h"

namespace {

constexpr uint16_t CARD_HIDDEN = 100, CARD_SHOWN = 103, FACE_OPENING = 128, FACE_SHOWN = 104;
constexpr GameEvent EV_NEW_BATTER = 83, EV_SHOW_LINE_SCORE = 78, EV_INTRO_OVER = 157;
constexpr int OPEN_TICKS = 12;
constexpr int FACE_FRAME = 12;  // gico: the face's frame
constexpr int16_t NAME_COLOUR = 123, LINE_COLOUR = 28;
constexpr uint8_t RULE_COLOUR = 15;
constexpr int FACE_ROWS = 76, FACE_COLS = 105;

const char* const POSITIONS[10] = {"C", "P", "1B", "2B", "SS", "3B", "RF", "CF", "LF", "DH"};
const char* const SPEEDS[4] = {"EXCELLENT", "GOOD", "AVERAGE", "LESS THAN AVG."};

// A missing frame gives a size of 0, so callers need no null test of their own.
int16_t face_decode_w() { const SpriteImage* f = set_frame(SET_GICO, FACE_FRAME); return f ? int16_t(f->decode_width) : 0; }
int16_t face_decode_h() { const SpriteImage* f = set_frame(SET_GICO, FACE_FRAME); return f ? int16_t(f->decode_height) : 0; }

int16_t screen_half() { return game_options.ScreenMode == 1 ? 320 : 160; }

void place_card(Actor* actor) {
    ActorMotion* m = actor->motion;
    const int16_t anchor = batter_card_x();
    const int16_t width = static_cast<int16_t>(m->value);
    int16_t shown_w = width, shown_h = card_h;
    // While opening, the size is divided by the ticks still to go. A card 240 wide shows 20 wide
    // at tick 0, 40 at tick 6 and 240 at tick 11. From tick 12 on the division is skipped, as the
    // divisor would be 0.
    if (m->sub_state < OPEN_TICKS) {
        shown_w = static_cast<int16_t>(width / (OPEN_TICKS - m->sub_state));
        shown_h = static_cast<int16_t>(card_h / (OPEN_TICKS - m->sub_state));
    }
    // With the anchor in the left half the card stands to the right of the face frame and grows
    // rightwards. Otherwise its right edge stays on the anchor and it grows leftwards.
    const int16_t x = anchor < screen_half() ? static_cast<int16_t>(anchor + set_frame_w(SET_GICO, FACE_FRAME))
                                             : static_cast<int16_t>(anchor - shown_w);
    set_overlay_box(actor, actor->render->buffer, static_cast<uint16_t>(width), static_cast<uint16_t>(card_h),
                    static_cast<uint16_t>(shown_w), static_cast<uint16_t>(shown_h), x, scale_y(130));
    actor->render->render_kind = 8;
}

void copy_upper(char* out, size_t size, const char* text) {
    // A null text becomes an empty string, and a text too long for the field is cut to fit with
    // its terminator kept.
    std::snprintf(out, size, "%s", text ? text : "");
    str_upper(out);
}

}  // namespace

int16_t batter_card_x() {
    // In this mode the face frame and the card are centred as one block about x 160: a frame 100
    // wide and a card 180 wide start at 20.
    if (game_options.ScreenMode == 2) return static_cast<int16_t>(160 - (set_frame_w(SET_GICO, FACE_FRAME) + card_w) / 2);
    return scale_x(60);
}

bool batter_card_closing() { return event_is_set(EV_INTRO_OVER) || event_is_set(EV_SHOW_LINE_SCORE); }

void batter_card_text(BatterCardText* out) {
    *out = {};
    // With no batter actor the id is NO_PLAYER; known guards each use of player_of, so such a card
    // has an empty name.
    const uint16_t id = batter_actor ? batter_actor->motion->player_id : NO_PLAYER;
    const bool known = is_player_id(id);
    const uint8_t* bytes = known ? player_of(id).bytes : nullptr;
    copy_upper(out->name, sizeof out->name, known ? player_of(id).name : "");

    const bool in_play = match_in_play() != 0;
    if (in_play && known) {
        // The line-up's ten entries; a batter who is not among them has no position.
        const TeamLineup& lineup = team_game_records[batting_side & 1].lineup;
        int i = 0;
        while (i < 10 && lineup.id[i] != id) ++i;
        // Both tests are needed: i is 10 when the batter was not found, and a slot of 10 or more
        // would read past POSITIONS.
        if (i < 10 && lineup.slot[i] < 10) std::snprintf(out->position, sizeof out->position, "%s", POSITIONS[lineup.slot[i]]);
    }

    uint16_t at_bats = 0, hits = 0, average = 0;
    batter_average(&at_bats, &hits, &average);
    char avg[32];
    // The average is in thousandths, so 275 prints as ".275" and 50 as ".050". The values 1000 and
    // 0 print without the point, as "1000" and "000".
    if (average == 1000 || average == 0) std::snprintf(avg, sizeof avg, "AVG. %03d", average);
    else std::snprintf(avg, sizeof avg, "AVG. .%03d", average);
    if (in_play) std::snprintf(out->average, sizeof out->average, "TODAY %d-%d  %s", hits, at_bats, avg);
    else std::snprintf(out->average, sizeof out->average, "%s", avg);

    // The lines below need the player's bytes. For an unknown player they stay empty, since the
    // whole struct was cleared at the start.
    if (!bytes) return;
    std::snprintf(out->spray, sizeof out->spray, "LF %02d%%  CF %02d%%  RF %02d%%", bytes[PB_LEFT], bytes[PB_CENTRE],
                  bytes[PB_RIGHT]);
    // The top three bits of the byte index pitch_names, so the index runs from 0 to 7; a byte of
    // 96 gives 3.
    const int liked = bytes[PB_ARM] >> 5;
    std::snprintf(out->likes, sizeof out->likes, "LIKES %sS", pitch_names[liked]);
    // The mask keeps the index within the four entries of SPEEDS whatever the other bits hold.
    std::snprintf(out->speed, sizeof out->speed, "%s SPEED", SPEEDS[bytes[PB_FLAGS] & 3]);
    const int ground = bytes[PB_GROUND], line = bytes[PB_LINE], fly = bytes[PB_FLY];
    const char* type = ground >= line && ground >= fly ? "GROUND BALL HITTER"
                       : fly >= ground && fly >= line  ? "FLY BALL HITTER"
                                                       : "LINE DRIVE HITTER";
    std::snprintf(out->hitter, sizeof out->hitter, "%s", type);
}

void draw_batter_card(Actor* actor) {
    ActorRender* r = actor->render;
    const int32_t w = card_w, h = card_h;
    // place_card reads the width from value on later updates, so it is stored even when the buffer
    // is too small and nothing is drawn.
    actor->motion->value = static_cast<uint16_t>(card_w);
    if (!r->buffer || uint32_t(w) * uint32_t(h) > r->buffer_size) return;
    BatterCardText t;
    batter_card_text(&t);
    // sprite_draw_mode is shared with other drawing, so it is set for this picture only and put to
    // 2 at the end.
    sprite_draw_mode = colour_mode;
    std::memset(r->buffer, 0, size_t(w) * size_t(h));
    const int16_t w29 = set_frame_w(SET_GILL14, 29), w31 = set_frame_w(SET_GILL14, 31);
    const int16_t h29 = set_frame_h(SET_GILL14, 29), h32 = set_frame_h(SET_GILL14, 32);
    draw_gradient_panel(0, r->buffer, w, h, 0, h29 - 1 + card_gap, w, h, panel_ramp, PANEL_RAMP_BANDS);
    draw_frame_horizontal(0, 0, w - 2 * w31, w, h, r->buffer);

    auto line = [&](int32_t x, int32_t y, int16_t colour, const char* s) {
        draw_text_outlined(r->buffer, w, h, 0, x, y, colour, s, 1);
    };
    auto rule = [&](int32_t y) {
        draw_line(r->buffer, w, h, RULE_COLOUR, card_text_x, static_cast<int16_t>(y), static_cast<int16_t>(w - 2 * w29),
                  static_cast<int16_t>(y));
    };
    int32_t y = set_frame_hot_y(SET_GILL14, 29);
    // The name is centred on the whole card by its measured width, independently of the position
    // printed at the left on the same row.
    int32_t name_x = (w - shell_text_width(t.name, 0)) / 2;
    if (game_options.ScreenMode == 2) name_x += 12;
    if (t.position[0]) line(w29, y, NAME_COLOUR, t.position);
    line(name_x, y, NAME_COLOUR, t.name);
    if (game_options.ScreenMode == 1) y += 5;
    y += h29 + card_gap;
    line(card_text_x, y, LINE_COLOUR, t.average);
    rule(y + (h29 - h32) / 2);
    y += h29;
    line(w29 + card_text_x, y, LINE_COLOUR, t.speed);
    y += h29 - card_likes_dy;
    line(w29 + card_text_x, y, LINE_COLOUR, t.likes);
    rule(y + (card_gap / 2 + h29 - h32) / 2);
    y += h29 + card_gap / 2;
    line(w29 + card_text_x, y, LINE_COLOUR, t.hitter);
    y += h29;
    line(card_text_x, y, LINE_COLOUR, t.spray);
    sprite_draw_mode = 2;
}

void batter_card_update(Actor* actor) {
    ActorMotion* m = actor->motion;
    if (batter_card_closing()) m->action = CARD_HIDDEN;
    if (m->action == CARD_HIDDEN) {
        hide_actor(actor);
        if (event_is_set(EV_NEW_BATTER)) {
            m->action = CARD_SHOWN;
            m->sub_state = 0;
            // This is the one place the update draws the text, so changes in the figures while the
            // card is open do not show until it opens again.
            draw_batter_card(actor);
        }
    } else if (m->action == CARD_SHOWN) {
        place_card(actor);
        show_actor(actor);
        // The counter moves on after placing, so the first visible step is the smallest. It stops
        // at OPEN_TICKS, where place_card shows the full size.
        m->sub_state = static_cast<uint16_t>(std::min(OPEN_TICKS, m->sub_state + frame_ticks()));
    }
}

void blit_overlay_picture(Actor* actor) {
    // The face file must already be in decomp_buffer: the palette comes first and the pixels
    // follow it. A buffer smaller than the whole file is refused before anything is read.
    if (!actor || !decomp_buffer || decomp_buffer_size < FACE_FILE_BYTES) return;
    const SpriteImage* frame = set_frame(SET_GICO, FACE_FRAME);
    ActorRender* r = actor->render;
    if (!frame || !r->buffer) return;
    // Rows in the actor's image are padded to a multiple of 4, so the row step is this pitch and
    // not the frame's width.
    const int pitch = static_cast<int>(align4(frame->decode_width)), rows = frame->decode_height;
    if (uint32_t(pitch) * uint32_t(rows) > r->buffer_size) return;
    std::memset(r->buffer, 0, size_t(pitch) * size_t(rows));
    if (!decode_overlay_frame(actor, SET_GICO, FACE_FRAME)) return;
    const int x0 = game_options.hi_res ? 7 : 3, y0 = game_options.hi_res ? 6 : 3;
    // The frame must hold the picture where it goes.
    if (x0 + FACE_COLS > pitch || y0 + FACE_ROWS > rows) return;
    if (overlay_palette16) convert_palette_entries(decomp_buffer, 256, overlay_palette16);
    const uint8_t* src = decomp_buffer + FACE_PALETTE_BYTES;
    for (int row = 0; row < FACE_ROWS; ++row) {
        uint8_t* dst = r->buffer + size_t(y0 + row) * size_t(pitch) + size_t(x0);
        for (int col = 0; col < FACE_COLS; ++col) {
            // Source rows are FACE_W bytes apart although only FACE_COLS of each are copied, so
            // the two must not be exchanged here.
            const uint8_t v = src[size_t(row) * FACE_W + size_t(col)];
            // Pixel values 0 and 2 are replaced by 1 and 3, so a run of 0, 1, 2, 5 is stored as 1,
            // 1, 3, 5.
            dst[col] = v == 0 ? 1 : v == 2 ? 3 : v;
        }
    }
}

void face_picture_update(Actor* actor) {
    ActorMotion* m = actor->motion;
    // This test comes before the switch, so it overrides any state. After FACE_OPENING is set, the
    // card must be visible by the next update, or the face falls back to hidden and needs the
    // event again.
    if (batter_card_closing() || !batter_card_actor || !batter_card_actor->render->visible) m->action = CARD_HIDDEN;
    switch (m->action) {
    case CARD_HIDDEN:
        hide_actor(actor);
        if (event_is_set(EV_NEW_BATTER)) {
            m->sub_state = 0;
            m->action = FACE_OPENING;
        }
        return;
    case FACE_OPENING:
        m->sub_state = static_cast<uint16_t>(m->sub_state + frame_ticks());
        // Nothing is shown during these 12 ticks, the same count as OPEN_TICKS, so the face waits
        // for the card's zoom. Shown banners are closed once, at the change of state.
        if (m->sub_state > 11) {
            hide_all_banners();
            m->action = FACE_SHOWN;
            m->sub_state = 0;
        }
        return;
    case FACE_SHOWN: {
        const int16_t fw = face_decode_w(), fh = face_decode_h();
        const bool hi = game_options.hi_res != 0;
        const int16_t h29 = set_frame_h(SET_GILL14, 29);
        const int16_t x = static_cast<int16_t>(batter_card_x() + fw + (hi ? 5 : -106));
        const int16_t y = static_cast<int16_t>(scale_y(130) + (hi ? h29 + 2 * card_gap : card_gap - 1));
        set_overlay_box(actor, actor->render->buffer, static_cast<uint16_t>(fw), static_cast<uint16_t>(fh),
                        static_cast<uint16_t>(fw), static_cast<uint16_t>(fh), x, y);
        actor->render->render_kind = 8;
        m->shade = 7;
        show_actor(actor);
        return;
    }
    default: return;
    }
}
