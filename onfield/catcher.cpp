#include "onfield/catcher.h"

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
constexpr int PITCHING_VIEW = 1;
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

void cull_actor_near_camera(Actor*) {}  // the culling comes with the catcher's role entries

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
