/*
 * Raises short messages on a pool of overlay actors and takes them down when their time runs out.
 * show_banner claims a free actor, sizes and draws its picture once, and places it clear of the
 * others; banner_update then only counts the time down and frees the actor. An actor's motion
 * holds the whole state: action says free or shown, sub_state the ticks left, value the kind.
 */
#include "match/banners.h"

#include <algorithm>
#include <cstring>

#include "foundation/panels.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "frontend/text.h"
#include "match/game_frame.h"
#include "match/overlay_draw.h"
#include "match/overlays.h"
#include "onfield/actors.h"

const char* const banner_texts[BANNER_KINDS] = {
    "GOOD CATCH!",      "GREAT HIT!",         "STRIKE!",           "BALL!",
    "OUT!",             "SAFE!",              "FOUL BALL!",        "HOMER!!!",
    "ALMOST!",          "TIP BALL!",          "GROUND RULE DOUBLE!", "GET READY!!",
    "BOBBLED!",         "INFIELD FLY RULE!",  "AUTO FIELDING OFF!", "FASTBALL!",
    "CURVE!",           "SLIDER!",            "CUTFAST!",          "FORKBALL!",
    "CHANGEUP!",        "SCREWBALL!",         "SINKER!",           "KNUCKLE!",
    "NEW FIELDER AVAILABLE!",
};

namespace {

constexpr uint16_t BANNER_FREE = 100, BANNER_SHOWN = 107;
constexpr int16_t TEXT_COLOUR = 123;
constexpr int STACK_GAP = 5;
constexpr uint8_t BANNER_RAMP[9] = {34, 35, 36, 37, 38, 37, 36, 35, 34};

void free_banner(Actor* banner) {
    banner->motion->sub_state = 0;
    banner->motion->action = BANNER_FREE;
    hide_actor(banner);
}

// Pushes y below every other shown banner that stands at it.
int16_t stack_banner(const Actor* self, int16_t y) {
    // The banner itself is skipped because show_banner has already marked it as shown. With a
    // banner 20 high standing at y 40, a newcomer asking for 40 moves to 65, and the banners later
    // in the list are then compared with 65.
    for (Actor* a = actor_list.head; a; a = a->next) {
        if (a == self || a->motion->role != ROLE_BANNER || a->motion->action == BANNER_FREE) continue;
        while (a->motion->y == y) y = static_cast<int16_t>(y + a->render->picture_h + STACK_GAP);
    }
    return y;
}

void draw_banner(Actor* banner, const char* text, uint16_t w, uint16_t h) {
    ActorRender* r = banner->render;
    const uint16_t dw = sprite_dim_for_mode(w), dh = sprite_dim_for_mode(h);
    // The picture is dropped, not clipped, when it does not fit the actor's buffer. The test comes
    // before sprite_draw_mode is changed, so leaving here needs no restoring.
    if (!r->buffer || uint32_t{dw} * dh > r->buffer_size) return;
    const int16_t mx = static_cast<int16_t>(2 * (set_frame_w(SET_GMNU, 5) + set_frame_w(SET_GMNU, 7)));
    const int16_t my = static_cast<int16_t>(set_frame_h(SET_GMNU, 6) + set_frame_h(SET_GMNU, 4));
    sprite_draw_mode = colour_mode;
    std::memset(r->buffer, 0, size_t(dw) * dh);
    draw_gradient_panel(0, r->buffer, dw, dh, 0, 0, w, h, BANNER_RAMP, 9);
    SpriteImage target = overlay_text_target(r->buffer, w, h);
    draw_text_shadowed(&target, 0, mx, h - my - 1, TEXT_COLOUR, text);
    sprite_draw_mode = 2;
}

}  // namespace

void show_banner(uint8_t kind, int16_t ticks, int16_t x, int16_t y) {
    if (kind >= BANNER_KINDS) return;
    Actor* banner = nullptr;
    for (Actor* a = actor_list.head; a && !banner; a = a->next)
        if (a->motion->role == ROLE_BANNER && a->motion->action == BANNER_FREE) banner = a;
    if (!banner) return;
    banner->motion->action = BANNER_SHOWN;
    banner->motion->sub_state = static_cast<uint16_t>(std::max<int16_t>(ticks, 0));
    banner->motion->value = kind;

    // These margins must stay equal to those in draw_banner: the box is sized with them here, and
    // the text is set in by them there.
    const int16_t mx = static_cast<int16_t>(2 * (set_frame_w(SET_GMNU, 5) + set_frame_w(SET_GMNU, 7)));
    const int16_t my = static_cast<int16_t>(set_frame_h(SET_GMNU, 6) + set_frame_h(SET_GMNU, 4));
    int16_t tw = 0, th = 0;
    text_box_size(0, banner_texts[kind], &tw, &th);
    // The width is rounded up to a multiple of 4: text 50 wide with margins of 12 gives 74, which
    // becomes 76.
    const auto w = static_cast<uint16_t>((tw + 2 * mx + 3) & ~3);
    const auto h = static_cast<uint16_t>(th + 2 * my);
    draw_banner(banner, banner_texts[kind], w, h);
    banner->render->picture_h = h;  // stacking reads the heights
    const int16_t top = stack_banner(banner, y);
    set_overlay_box(banner, banner->render->buffer, w, h, w, h, static_cast<int16_t>(x - w / 2), top);
}

void banner_update(Actor* banner) {
    ActorMotion* m = banner->motion;
    if (m->action == BANNER_SHOWN) {
        // The subtraction is done in int, so 2 ticks left less 3 passed gives -1 and is held at 0;
        // in the unsigned counter it would wrap to a very long time.
        m->sub_state = static_cast<uint16_t>(std::max(0, m->sub_state - frame_ticks()));
        if (m->sub_state == 0) free_banner(banner);
        else show_actor(banner);
    } else {
        hide_actor(banner);
    }
}

void hide_all_banners() {
    for (Actor* a = actor_list.head; a; a = a->next)
        if (a->motion->role == ROLE_BANNER && a->motion->action != BANNER_FREE) free_banner(a);
}

Actor* find_banner(uint8_t kind) {
    for (Actor* a = actor_list.head; a; a = a->next)
        if (a->motion->role == ROLE_BANNER && a->motion->action == BANNER_SHOWN && a->motion->value == kind) return a;
    return nullptr;
}
