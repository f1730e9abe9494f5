#include "foundation/actor_draw.h"

#include <algorithm>

#include "foundation/blit.h"
#include "foundation/intmath.h"
#include "foundation/options.h"
#include "onfield/actors.h"
#include "onfield/play_flow.h"

int32_t span_left[SPAN_ROWS];
int32_t span_right[SPAN_ROWS];
MarkerState marker_state;

void place_actor_sprite(Actor* actor, int16_t x, int16_t y, int16_t z) {
    ActorRender* r = actor->render;
    const ActorMotion* m = actor->motion;
    r->world_x = x, r->world_y = y, r->world_z = z;
    if (m->role == ROLE_BALL) {
        r->world_x += m->frac_x / 256.0f;
        r->world_y += m->frac_y / 256.0f;
        r->world_z += m->frac_z / 256.0f;
    }
    r->after_position[0] = r->after_position[1] = 0;
    r->scale_with_distance = 1;
    if (r->render_kind == RENDER_BANNERS) {
        r->frame_w = r->picture_w, r->frame_h = r->picture_h;
        r->world_w = r->picture_w, r->world_h = r->picture_h;
        r->anchor_x = r->world_w / 2;
        r->anchor_y = r->world_h;
        return;
    }
    const SpriteImage* frame = current_frame(r);
    if (!frame || frame->width == 0 || frame->height == 0) {
        r->frame_w = r->frame_h = 0;
        r->anchor_x = r->anchor_y = 0;
        return;
    }
    r->frame_w = frame->width, r->frame_h = frame->height;
    int32_t hot_x = frame->hot_x;
    if (m->mirror == 1) hot_x = frame->width - hot_x;
    if (r->render_kind == RENDER_AT_HOT_SPOT) {
        r->anchor_x = r->anchor_y = 0;
        return;
    }
    r->anchor_x = (hot_x + 0.5f) * r->world_w / frame->width;
    r->anchor_y = (frame->hot_y + 0.5f) * r->world_h / frame->height;
}

int insert_by_depth(Actor** array, int count, Actor* actor) {
    const float d = actor->render->depth;
    int at = count;
    while (at > 0 && array[at - 1]->render->depth < d) {
        array[at] = array[at - 1];
        at--;
    }
    array[at] = actor;
    return count + 1;
}

MarkerShape step_marker(Actor* marker) {
    static const uint8_t holder[4] = {127, 123, 121, 123};
    static const uint8_t held[8] = {237, 236, 235, 234, 233, 234, 235, 236};
    static const uint8_t loose[8] = {91, 92, 93, 94, 95, 94, 93, 92};
    static const uint8_t catching[8] = {121, 123, 187, 183, 181, 183, 187, 123};
    MarkerState& s = marker_state;
    MarkerShape shape{};
    switch (marker->motion->role) {
        case ROLE_BALL_POINTER: {
            static const int16_t bounce[4] = {0, 45, 90, 135};
            const int16_t b = bounce[marker->motion->sub_state & 3];
            shape = {ball_holder_marker_angle, 10 + fixed_cos_mul((b + 270) % 360, 30), holder[s.counter[0] & 3]};
            s.counter[0]++;
            break;
        }
        case ROLE_FIELDER_MARKER: {
            s.phase[0] = (s.phase[0] + 20) % 180;
            s.angle[0] = (s.angle[0] + 30) % 360;
            const uint16_t ball = ball_actor ? ball_actor->motion->action : 0;
            const uint8_t* colours = (ball == 10 || ball == 14) ? held : loose;
            shape = {s.angle[0], 25 + fixed_cos_mul(static_cast<int16_t>((s.phase[0] + 270) % 360), 15),
                     colours[s.counter[1] & 7]};
            s.counter[1]++;
            break;
        }
        case ROLE_CATCH_MARKER:
            s.phase[1] = (s.phase[1] + 45) % 180;
            s.angle[1] = (s.angle[1] + 90) % 360;
            shape = {s.angle[1], 20 + fixed_cos_mul(static_cast<int16_t>((s.phase[1] + 270) % 360), 10),
                     catching[s.counter[2] & 7]};
            s.counter[2]++;
            break;
    }
    return shape;
}

SpritePlacement place_on_screen(const Actor* actor, const SpriteImage* frame) {
    const ActorRender* r = actor->render;
    int32_t x0 = static_cast<int32_t>(r->screen_x0), y0 = static_cast<int32_t>(r->screen_y0);
    int32_t x1 = static_cast<int32_t>(r->screen_x1), y1 = static_cast<int32_t>(r->screen_y1);
    const int32_t m = game_options.ScreenMode == 1 ? 4 : 2;
    if (x1 - x0 < m) {
        x0 = (x0 + x1) / 2 - m / 2;
        x1 = x0 + m;
    }
    if (y1 - y0 < m) {
        y0 = (y0 + y1) / 2 - m / 2;
        y1 = y0 + m;
    }
    const int32_t fw = frame ? frame->width : 0, fh = frame ? frame->height : 0;
    if (actor->motion->role == ROLE_BANNER)
        return {(x0 + x1) / 2 - r->picture_w / 2, (y0 + y1) / 2 - r->picture_h, r->picture_w, r->picture_h, true};
    if (r->render_kind == RENDER_AT_HOT_SPOT && frame) {
        const int32_t x = actor->motion->mirror == 1 ? x0 + frame->hot_x - fw : x0 - frame->hot_x;
        return {x, y0 - frame->hot_y, fw, fh, false};
    }
    if (r->render_kind == RENDER_ON_TOP) return {(x0 + x1) / 2 - fw / 2, (y0 + y1) / 2 - fh / 2, fw, fh, false};
    return {x0, y0, x1 - x0, y1 - y0, false};
}

void fill_spans_dithered_on(SpriteImage* target, int32_t rows, int32_t top, uint16_t pixel) {
    if (!target || !target->pixels) return;
    rows = std::min(rows, static_cast<int32_t>(target->height) - top);
    for (int32_t r = 0; r < rows; r++) {
        const int32_t y = top + r;
        if (y < 0) continue;
        auto* row = reinterpret_cast<uint16_t*>(target->pixels) + static_cast<size_t>(y) * target->decode_width;
        const int32_t right = std::min(span_right[r], static_cast<int32_t>(target->width));
        for (int32_t x = std::max(span_left[r], 0); x < right; x++)
            if ((y + x) & 1) row[x] = pixel;
    }
}

DvObject* find_image_node(DvDatabase* db, const char* name) { return db ? DV_FindByName(db, name, 9) : nullptr; }
DvObject* find_format_node(DvDatabase* db, const char* name) { return db ? DV_FindByName(db, name, 8) : nullptr; }
