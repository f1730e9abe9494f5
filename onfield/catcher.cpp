/*
 * Runs the catcher as a state machine on motion->action, along with the mitt, the infielders'
 * update entries and the near-camera culling. A pitch takes him from CROUCHED to AWAITING_PITCH,
 * where catcher_holds_pitch pins the ball to him, and on to catcher_receives_pitch, which makes
 * the call and leads to a steal throw, AFTER_WALK or RETURNING. Releasing the return throw puts
 * him back in CROUCHED. The waiting actions count down in sub_state, so it must be set when they
 * are entered. Posted events tie him to the mitt, the camera and the rest of the play.
 */
#include "onfield/catcher.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/sound.h"
#include "match/commentary.h"
#include "match/game_frame.h"
#include "foundation/sprites.h"
#include "match/match_queries.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/cues.h"
#include "onfield/base_running.h"
#include "onfield/batting.h"
#include "onfield/field_helpers.h"
#include "onfield/events.h"
#include "onfield/fielding.h"
#include "onfield/physics.h"
#include "onfield/fielder.h"
#include "onfield/helpers.h"
#include "onfield/interception.h"
#include "onfield/movement.h"
#include "onfield/pitcher.h"
#include "onfield/sequence.h"
#include "onfield/side_change.h"

uint8_t pitch_received;

namespace {

constexpr uint16_t AWAITING_PITCH = 208, CROUCHED = 72, RETURNING = 53, AFTER_WALK = 136, WAITING = 202;
constexpr uint16_t CARRYING = 81, BATTER_WALKS = 186, BATTER_STANDS = 75, BATTER_RUNS = 165, DELIVERING = 126;
constexpr uint16_t USER_WINDUP = 91, USER_SET = 92, USER_METER = 97, PITCH_RELEASED = 71;
constexpr GameEvent EV_STRIKE_CALLED = 57, EV_CATCH_ENDS = 73, EV_CATCHER_SET = 76, EV_CALLED = 84;
constexpr GameEvent EV_TO_POSITIONS = 95, EV_CATCHER_HAS_BALL = 105, EV_RELEASE = 126, EV_THROW_ENDS = 127;
constexpr GameEvent EV_WALK_DONE = 154, EV_FIELDING_PLAY = 168;
constexpr uint8_t ANIM_SET_UP = 92, ANIM_SET_UP_OTHER = 93, ANIM_CROUCH_B = 94, ANIM_BLOCK = 100, ANIM_BATTER_WALK = 16;
constexpr uint8_t ANIM_STRIKEOUT = 36, SET_PITCHING_VIEW_B = 42, SCRIPT_PITCH_RESULT = 25;
// CATCHER_SPOT and MOUND each serve as both x and z, because the line from the catcher to the
// mound lies on the diagonal x = z.
constexpr int16_t CATCHER_SPOT = -72, MOUND = 513, LOW_PITCH = 11, STEAL_GAP = 12, HOME_STEAL_GAP = 360;
constexpr uint16_t HOLD_TICKS = 7;
constexpr int32_t SFX_GLOVE = 3;
constexpr int HIGH_CENTRE = 8;
constexpr GameEvent EV_MITT_HOLDS = 142;
// MITT_EMPTY and MITT_HOLDS each start a run of nine frames, 10 to 18 and 19 to 27, indexed by
// mitt_frame_offset.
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

bool user_fields() { return program_state == PS_HUMAN_FIELDS || program_state == PS_TWO_HUMANS; }

bool pitcher_in(std::initializer_list<uint16_t> actions) {
    if (!pitcher_actor) return false;
    for (uint16_t a : actions)
        if (pitcher_actor->motion->action == a) return true;
    return false;
}

// Action 72: crouched for the pitch; false when nothing more happens this frame.
bool crouched_step(Actor* c) {
    // The target is kept on his own position so that no leftover movement target pulls him out of
    // the crouch.
    ActorMotion& m = *c->motion;
    m.target_x = m.x;
    m.target_z = m.z;
    // The return throw's release already puts him in CROUCHED while its animation plays on, so a
    // new pitch in flight has to cut that animation short.
    if (pitch_in_flight() && c->sequence->animation == ANIM_THROW)
        start_sequence_in_set(c, ANIM_STAND_UP, SET_FIELD_A, SET_FIELD_B, 0);
    face_point(c, MOUND, MOUND);
    step_sequence(c);
    const uint8_t anim = c->sequence->animation;
    // Only the pitching view with its sprite set loaded shows the crouch. In any other view he
    // leaves it through a set-up sequence, once the event comes or the pitcher is already at work.
    if (camera_at_preset(PITCHING_VIEW) && pitching_set_loaded()) {
        if (anim == ANIM_STAND_UP) start_actor_sequence(ANIM_CROUCH, c, 0);
    } else if (event_is_set(EV_CATCHER_SET) ||
               (anim == ANIM_CROUCH && pitcher_in({USER_WINDUP, USER_METER, USER_SET, DELIVERING}))) {
        // Returning false makes catcher_update skip catcher_pose for this frame, so the sequence
        // just started is not re-posed.
        start_actor_sequence(anim == ANIM_CROUCH ? ANIM_SET_UP : ANIM_SET_UP_OTHER, c, 0);
        return false;
    }
    const ActorMotion& b = *ball_actor->motion;
    // The animation is read again here because the crouch may have been started a few lines above.
    if (c->sequence->animation == ANIM_BLOCK && pitch_in_flight()) {
        // A block left from a pitch fouled off ends no more: a pitch gone by is held.
        if (event_is_set(EV_CATCH_ENDS) || ball_past_catcher(b.x, b.z)) catcher_holds_pitch();
    } else if (hit_by_pitch && pitch_in_flight()) {
        catcher_holds_pitch();
    } else if (pitch_crossed_plate && camera_at_preset(PITCHING_VIEW) && b.shown_y <= LOW_PITCH &&
               can_catch_on_path(ANIM_BLOCK, m.x, 6, m.z, 36, 12, c)) {
        // A crossed pitch shown at height 11 or lower, and within his reach, starts a block. The
        // ball is not held yet: the ANIM_BLOCK branch above does that on a later frame.
        start_actor_sequence(ANIM_BLOCK, c, 0);
    } else if (pitch_in_flight() && ((program_state == PS_HUMAN_FIELDS && event_is_set(EV_MITT_HOLDS)) ||
                                     ball_past_catcher(b.x, b.z))) {
        // When a human fields against the computer's batter, the mitt's event ends the pitch as
        // well; in other program states only the ball's position does.
        catcher_holds_pitch();
    }
    return true;
}

// Action 208: the pitch held for its ticks, then the call; the return once done.
void holding_pitch_step(Actor* c) {
    ActorMotion& m = *c->motion;
    if (m.sub_state > 0) {
        const int16_t ticks = frame_ticks();
        // Time is taken in elapsed ticks, not frames: with 2 ticks a frame, 7 goes to 5, 3 and 1,
        // and the fourth frame makes the call. A negative tick count is treated as 0 so the wait
        // cannot grow.
        if (ticks < m.sub_state) {
            m.sub_state = static_cast<uint16_t>(m.sub_state - std::max<int16_t>(ticks, 0));
            return;
        }
        pitch_received = 1;
        m.sub_state = 0;
        // In the two practice modes a batted ball gets no call, so he simply crouches again
        // instead of receiving it.
        if (ball_actor->motion->action == BALL_BATTED &&
            (game_mode == GM_PITCHING_PRACTICE || game_mode == GM_BATTING_PRACTICE))
            m.action = CROUCHED;
        else
            catcher_receives_pitch();
        return;
    }
    // Reached only with the countdown at 0, when he still has the ball and no return has begun.
    // The event is posted again each frame until the pitcher is ready, and a steal throw takes
    // precedence over the return.
    if (ball_actor->motion->action != BALL_BATTED) post_event_next(EV_CATCHER_HAS_BALL);
    if (pitcher_actor && pitcher_actor->motion->action == PITCH_RELEASED &&
        pitcher_actor->sequence->animation != ANIM_STRIKEOUT && !catcher_throw_on_steal())
        catcher_start_return(c);
}

// Where the catcher looks and how he is drawn by the view.
void catcher_pose(Actor* c) {
    ActorMotion& m = *c->motion;
    const uint8_t set = c->render->sprite_set;
    if ((set == SET_PITCHING_VIEW || (set == SET_PITCHING_VIEW_B && c->render->frame < 8)) &&
        !camera_at_preset(PITCHING_VIEW) && !camera_moving_to_preset(HIGH_CENTRE) && m.action != CARRYING) {
        const ActorMotion& b = *ball_actor->motion;
        int16_t px = b.x, pz = b.z;
        // With the ball at his own spot there is no direction to face, so he looks to the mound
        // instead.
        if (b.x == m.x && b.z == m.z) px = pz = MOUND;
        const uint8_t anim = c->sequence->animation;
        // These cases turn the whole actor to the play and return before the frame is replaced by
        // one picked from the facing.
        if ((!pitching_set_loaded() && set == SET_PITCHING_VIEW) || anim == ANIM_CROUCH || anim == ANIM_CROUCH_B) {
            face_the_play(c);
            m.mirror = 0;
            return;
        }
        face_point(c, px, pz);
        c->render->frame = relative_facing(c->render->facing);
    }
    if (c->sequence->opcode == 1) m.mirror = player_throws_left(c) ? 0 : 1;
}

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
    // The limits are tried in order and the first match wins, so a fielder busy with the ball gets
    // 96 whatever his render kind. The catcher is left out of that test and falls through to 48 or
    // 240.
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
    // Being 300 or more above or below the camera is enough to show the actor. With the camera at
    // height 450 and a player at 0, the ground distance no longer matters.
    if (std::abs(cy - m.y) >= CULL_HEIGHT ||
        approx_distance(static_cast<int16_t>(std::abs(m.x - cx)), static_cast<int16_t>(std::abs(m.z - cz))) >=
            threshold)
        show_actor(actor);
    else
        hide_actor(actor);
}

void catcher_update(Actor* c) {
    ActorMotion& m = *c->motion;
    // This runs before the switch, so the action it sets is already carried out in the same frame.
    if (event_is_set(EV_TO_POSITIONS)) {
        if (m.x == CATCHER_SPOT && m.z == CATCHER_SPOT) {
            m.action = CROUCHED;
            catcher_crouch_pose();
        } else {
            send_fielder_home(c);
        }
    }
    switch (m.action) {
        case RETURNING:
            // The release sets CROUCHED itself, so later frames go to crouched_step. The test for
            // the throw's end matters when it arrives with the release or before it.
            if (event_is_set(EV_RELEASE)) catcher_return_throw(c);
            if (event_is_set(EV_THROW_ENDS)) {
                m.action = CROUCHED;
                start_sequence_in_set(c, ANIM_STAND_UP, SET_FIELD_A, SET_FIELD_B, 0);
            }
            step_sequence(c);
            break;
        case CROUCHED:
            if (!crouched_step(c)) return;
            break;
        case AFTER_WALK: {
            // With no batter the action counts as 0, which matches none of the three batter
            // states, so only moving runners can delay the return.
            const uint16_t b = batter_actor ? batter_actor->motion->action : 0;
            if (!runners_running() && b != BATTER_WALKS && b != BATTER_STANDS && b != BATTER_RUNS) {
                catcher_start_return(c);
            } else {
                face_and_stand(c, MOUND, MOUND);
                post_event_next(EV_WALK_DONE);
            }
            break;
        }
        case WAITING:
            // This countdown falls by one per update, unlike the pitch hold, which subtracts
            // elapsed ticks.
            if (m.sub_state > 0) --m.sub_state;
            if (m.sub_state == 0) apply_fielder_assignment(c, fielder_assignment[0], 1);
            break;
        case AWAITING_PITCH:
            holding_pitch_step(c);
            break;
        default:
            fielder_update(c);
            break;
    }
    catcher_pose(c);
}

void infielder_update(Actor* infielder) {
    if (event_is_set(EV_TO_POSITIONS)) send_fielder_home(infielder);
    fielder_update(infielder);
}

void first_base_update(Actor* a) { infielder_update(a); }
void second_base_update(Actor* a) { infielder_update(a); }
void third_base_update(Actor* a) { infielder_update(a); }
void shortstop_update(Actor* a) { infielder_update(a); }

void catcher_holds_pitch() {
    Actor* c = catcher_actor;
    if (!c) return;
    c->motion->action = AWAITING_PITCH;
    c->motion->sub_state = HOLD_TICKS;
    // The ball is moved to his hands and stopped, so it stays with him until take_ball runs at the
    // end of the hold.
    set_actor_position(ball_actor, c->motion->x, BALL_IN_HAND, c->motion->z);
    stop_actor(ball_actor);
}

void catcher_receives_pitch() {
    Actor* c = catcher_actor;
    if (!c) return;
    take_ball(c);
    post_event_next(EV_CATCHER_HAS_BALL);
    post_event_next(EV_CALLED);
    play_sfx(SFX_GLOVE, 0, 0);
    // A pitch off the zone that the batter offered at is a strike. This branch also covers swings
    // and misses, so anything not called a ball goes to add_strike.
    const bool ball_called = pitch_is_ball() && !batter_offered;
    if (!hit_by_pitch && game_mode != GM_DERBY && game_mode != GM_BATTING_PRACTICE) {
        if (ball_called) {
            if (game_mode != GM_PITCHING_PRACTICE) set_game_counter(5, 0);
            add_ball();
        } else {
            if (game_mode != GM_PITCHING_PRACTICE) {
                set_game_counter(5, 1);
                post_event_next(EV_STRIKE_CALLED);
            }
            add_strike(1);
        }
    }
    // The count is tested after add_ball, so the fourth ball is caught on the pitch that makes it.
    // A hit batsman comes here without a ball or strike being added.
    if (balls >= 4 || hit_by_pitch) {
        c->motion->action = AFTER_WALK;
        if (program_state == PS_HUMAN_FIELDS) {
            if (!hit_by_pitch) post_award_bases();
        } else if (!hit_by_pitch && batter_actor) {
            start_actor_sequence(ANIM_BATTER_WALK, batter_actor, 1);
            batter_actor->motion->action = BATTER_WALKS;
        }
        // The return throw is held back here; the AFTER_WALK action starts it once the batter and
        // runners have settled.
        frame_after_walk();
    } else if (!catcher_throw_on_steal()) {
        catcher_start_return(c);
    }
    // A total count of exactly one, 1-0 or 0-1, gets no result line unless the batter was hit.
    if (match_in_play() && !(balls + strikes == 1 && !hit_by_pitch)) cue_commentary(SCRIPT_PITCH_RESULT);
}

int catcher_throw_on_steal() {
    if (is_derby_or_practice() || !catcher_actor) return 0;
    bool stealing = false;
    for (const Actor* r : runner_slots) {
        // d starts at 0, so a runner whose distance cannot be found never counts as stealing.
        int32_t d = 0;
        if (r && runner_distance_to_base(r, &d) && d >= STEAL_GAP) stealing = true;
    }
    if (!stealing) return 0;
    // Callers must not start the return after a 1, since the catcher is now fielding the ball for
    // a throw.
    field_ball(catcher_actor);
    if (game_options.camera_speed == 2)
        post_event_next(EV_FIELDING_PLAY);
    else
        camera_move_towards(-432, 120, -432, 0, 45, 0, 55, 0, 0, 120, 90, 2, 120, 90, 1, 0);
    return 1;
}

int frame_steal_of_home() {
    if (is_derby_or_practice() || !user_fields()) return 0;
    // Nothing is framed during the delivery, so the view stays on the pitch. Unlike
    // catcher_throw_on_steal, this only moves the camera and starts no throw.
    if (pitcher_actor && pitcher_actor->motion->action == DELIVERING) return 0;
    bool stealing = false;
    for (const Actor* r : runner_slots) {
        int32_t d = 0;
        // Only a runner on his way home: one standing on third is not stealing.
        if (r && r->motion->base_code >= 6 && runner_distance_to_base(r, &d) && d >= HOME_STEAL_GAP) stealing = true;
    }
    if (!stealing) return 0;
    if (game_options.camera_speed == 2)
        post_event_next(EV_FIELDING_PLAY);
    else
        camera_move_towards(-1000, 600, -1000, 15, 45, 0, 60, 0, 0, 120, 90, 2, 120, 90, 1, 0);
    return 1;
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
    // The mitt is a separate sprite placed relative to the catcher, so the offset depends on both
    // his mirroring and the screen mode.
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
            // Once the ball is near the plate the frame follows it: at offset 3 the mitt shows 13
            // before the ball is past him and 22 after.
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
    // Mirroring swaps the two outer columns and leaves the centre. At shown height 20 with d = 30,
    // side 0 gives offset 6; mirrored, side 1 gives 8.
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
    // This only starts the motion. The ball leaves later, when EV_RELEASE brings
    // catcher_return_throw.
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
    // The runner situation is cued only while the at-bat is still going and at least one ball or
    // strike is on the count.
    if (balls + strikes > 0 && strikes < 3 && balls < 4 && !hit_by_pitch) cue_runner_situation();
}

void frame_after_walk() {
    if (is_derby_or_practice()) return;
    if (program_state == PS_HUMAN_FIELDS)
        camera_move_towards(1300, 450, 1300, 13, 225, 0, 30, 0, 0, 120, 90, 2, 120, 90, 0, 0);
    else
        camera_move_towards(-500, 300, -500, 10, 45, 0, 60, 0, 0, 120, 90, 2, 120, 90, 0, 0);
}
