#include "onfield/catcher.h"

#include <cstdlib>

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/sprites.h"
#include "match/match_queries.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/cues.h"
#include "onfield/events.h"
#include "onfield/fielding.h"
#include "onfield/physics.h"
#include "onfield/sequence.h"

uint8_t pitch_received;

namespace {

constexpr uint16_t AWAITING_PITCH = 208, CROUCHED = 72, RETURNING = 53;
constexpr GameEvent EV_MITT_HOLDS = 142;
constexpr uint8_t SET_PITCHING_VIEW = 41, MITT_FRAME = 9, MITT_EMPTY = 10, MITT_HOLDS = 19;
constexpr uint8_t ANIM_STAND_UP = 58, ANIM_CROUCH = 91, ANIM_THROW = 60, ANIM_RETURN = 96;
constexpr uint8_t SET_FIELD_A = 30, SET_FIELD_B = 31, SET_THROW_A = 32, SET_THROW_B = 33;
constexpr int PITCHING_VIEW = 1, BATTING_VIEW = 0;
constexpr uint16_t OFF_FIELD = 100;
constexpr uint8_t SET_IN_DUGOUT = 70, ANIM_WALK_OFF = 48, HOME_BASE_CODE = 7, RENDER_OWN_VIEW = 9;
constexpr int32_t CULL_FIELDING = 96, CULL_BATTER = 192, CULL_OWN_VIEW = 48, CULL_OTHER = 240, CULL_HEIGHT = 300;
constexpr int16_t BALL_IN_HAND = 60, PITCHER_HANDS = 72;

bool pitching_set_loaded() { return sprite_sets[SET_PITCHING_VIEW].loaded != 0; }

// The ball has gone by the catcher.
bool ball_past_catcher(int16_t x, int16_t z) { return (x < -60 && z < 0) || (x < 0 && z < -60); }

struct Offset {
    int16_t x, y, z;
};

}  // namespace

int catcher_has_pitch() {
    if (game_mode == GM_FIELDING_PRACTICE) return 0;
    if (catcher_actor && catcher_actor->motion->action == AWAITING_PITCH) return 1;
    return pitch_in_flight() ? 1 : 0;
}

void cull_actor_near_camera(Actor* actor) {
    ActorMotion& m = *actor->motion;
    if (m.action == OFF_FIELD) {
        hide_actor(actor);
        return;
    }
    const bool batter_or_runner = m.role == ROLE_BATTER || m.role == ROLE_RUNNER;
    if (batter_or_runner && camera_at_preset(BATTING_VIEW) &&
        (actor->sequence->sprite_set == SET_IN_DUGOUT ||
         (actor->sequence->animation == ANIM_WALK_OFF && m.base_code >= HOME_BASE_CODE))) {
        hide_actor(actor);
        return;
    }
    int32_t threshold = CULL_OTHER;
    if (m.role == ROLE_FIELDER_MARKER ? !actor_is_fielding(catcher_actor)
                                      : actor != catcher_actor && actor_is_fielding(actor))
        threshold = CULL_FIELDING;
    else if (batter_or_runner)
        threshold = CULL_BATTER;
    else if (actor->render->render_kind == RENDER_OWN_VIEW)
        threshold = CULL_OWN_VIEW;
    int16_t cx, cy, cz, pitch, yaw, roll, fov;
    get_camera_params(&cx, &cy, &cz, &pitch, &yaw, &roll, &fov);
    if (std::abs(cy - m.y) >= CULL_HEIGHT ||
        approx_distance(static_cast<int16_t>(std::abs(m.x - cx)), static_cast<int16_t>(std::abs(m.z - cz))) >=
            threshold)
        show_actor(actor);
    else
        hide_actor(actor);
}

void catcher_mitt_update(Actor* mitt) {
    ActorMotion& m = *mitt->motion;
    const Actor* c = catcher_actor;
    if (!c) {
        hide_actor(mitt);
        return;
    }
    m.mirror = c->motion->mirror;
    const bool low_res = game_options.ScreenMode == 2;
    const Offset o = low_res ? (m.mirror ? Offset{1, 0, -1} : Offset{-1, 0, 1})
                             : (m.mirror ? Offset{32, 30, 20} : Offset{4, 29, 15});
    m.x = static_cast<int16_t>(c->motion->x + o.x);
    m.y = static_cast<int16_t>(c->motion->y + o.y);
    m.z = static_cast<int16_t>(c->motion->z + o.z);
    snapshot_position(mitt);
    if (c->render->sprite_set == SET_PITCHING_VIEW && c->render->frame == MITT_FRAME && camera_at_preset(PITCHING_VIEW)) {
        const ActorMotion& b = *ball_actor->motion;
        uint8_t frame = MITT_EMPTY;
        if (b.action == BALL_HELD) {
            frame = MITT_HOLDS;
            post_event_next(EV_MITT_HOLDS);
        } else if (b.x < 61 && b.action != BALL_THROWN) {
            frame = static_cast<uint8_t>((ball_past_catcher(b.x, b.z) ? MITT_HOLDS : MITT_EMPTY) + mitt_frame_offset());
        }
        mitt->render->sprite_set = SET_PITCHING_VIEW;
        mitt->render->frame = frame;
        show_actor(mitt);
    } else {
        hide_actor(mitt);
    }
    set_actor_world_scale(mitt);
}

int mitt_frame_offset() {
    const ActorMotion& b = *ball_actor->motion;
    const int height = b.shown_y < 24 ? 0 : b.shown_y < 37 ? 1 : 2;
    const int d = b.shown_x - b.shown_z;
    int side = d < -20 ? 1 : d < 21 ? 2 : 0;  // columns: side 4, side 5, side 2
    if (catcher_actor && catcher_actor->motion->mirror && side != 2) side ^= 1;
    static constexpr uint8_t OFFSETS[3][3] = {{6, 8, 7}, {5, 1, 0}, {4, 2, 3}};
    return OFFSETS[height][side];
}

void catcher_crouch_pose() {
    Actor* c = catcher_actor;
    if (!c) return;
    if (!camera_at_preset(PITCHING_VIEW) || !pitching_set_loaded())
        start_sequence_in_set(c, ANIM_STAND_UP, SET_FIELD_A, SET_FIELD_B, 0);
    else if (c->sequence->animation == ANIM_STAND_UP)
        start_actor_sequence(ANIM_CROUCH, c, 0);
}

void catcher_start_return(Actor* catcher) {
    if (pitching_set_loaded())
        start_actor_sequence(ANIM_RETURN, catcher, 1);
    else
        start_sequence_in_set(catcher, ANIM_THROW, SET_THROW_A, SET_THROW_B, 1);
    catcher->motion->action = RETURNING;
}

void catcher_return_throw(Actor* catcher) {
    ActorMotion& m = *catcher->motion;
    m.action = CROUCHED;
    set_actor_position(ball_actor, m.x, BALL_IN_HAND, m.z);
    if (pitcher_actor)
        throw_ball(throw_speed_of(catcher), ball_actor, pitcher_actor->motion->x, PITCHER_HANDS,
                   pitcher_actor->motion->z, catcher);
    if (balls + strikes > 0 && strikes < 3 && balls < 4 && !hit_by_pitch) cue_runner_situation();
}

void frame_after_walk() {
    if (is_derby_or_practice()) return;
    if (program_state == PS_HUMAN_FIELDS)
        camera_move_towards(1300, 450, 1300, 13, 225, 0, 30, 0, 0, 120, 90, 2, 120, 90, 0, 0);
    else
        camera_move_towards(-500, 300, -500, 10, 45, 0, 60, 0, 0, 120, 90, 2, 120, 90, 0, 0);
}
