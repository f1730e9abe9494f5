/*
 * Runs the ball as a state machine on its motion's action, and places its shadow and the catch
 * marker from the result. ball_update picks the step for the current state: a pitch is watched for
 * crossing the plate, a batted ball is moved by the physics, and the contact reported becomes
 * events, banners, outs or a new state. ball_put_in_play opens the batted state and records who
 * was on base, which the infield-fly test reads later. Practice modes and the derby share these
 * paths but finish a ball in their own ways, mostly by returning it to the pitcher.
 */
#include "onfield/ball.h"

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/sound.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "frontend/derby.h"
#include "league/record_book.h"
#include "match/banners.h"
#include "match/commentary.h"
#include "match/layout.h"
#include "match/match_queries.h"
#include "match/match_state.h"
#include "onfield/actors.h"
#include "onfield/base_running.h"
#include "onfield/ball_follow.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/field_view.h"
#include "onfield/fielding.h"
#include "onfield/flight.h"
#include "onfield/interception.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/pitcher.h"
#include "onfield/play_flow.h"
#include "onfield/scripts.h"
#include "onfield/sequence.h"
#include "onfield/side_change.h"
#include "match/game_frame.h"

// 0 before the crossing, 1 when pitch_step finds it, 2 from the next ball_update on.
uint8_t pitch_crossed_plate;
// Tells a ball still on its first flight from one that has touched something: it separates a home
// run from a ground-rule hit.
uint8_t ball_has_bounced;
int32_t pitch_ticks;
PlatePoint plate_crossing_point;
// Index 0 holds the batter and 1..3 the runners by base, as they stood when the ball was put in
// play.
uint16_t base_occupants[4] = {NO_PLAYER, NO_PLAYER, NO_PLAYER, NO_PLAYER};
uint8_t ball_phase;
// Ticks the ball has lain at rest in batting practice or the derby.
int16_t practice_wait;
// A pool of extra balls for the pitch tracer; a slot whose action is BALL_IDLE is free.
Actor* trail_balls[TRAIL_BALLS];

namespace {

constexpr GameEvent EV_BASE_CODE = 28, EV_LEAVE_FIELD = 55, EV_NEXT_FUNGO = 72, EV_HOME_RUN = 90,
                    EV_OFF_WALL = 91, EV_GROUND_RULE = 103, EV_FAIR_GROUND = 139, EV_END_OF_PLAY = 152,
                    EV_FIELDERS_REACT = 170, EV_MARKER_FOLLOW = 177, EV_BALL_HIT = 52;
constexpr uint16_t BALL_INFIELD_FLY = 207, BALL_PRACTICE_REST = 108, BALL_TRAIL = 145;
constexpr uint16_t GOING_HOME = 67, STANDING_STILL = 131, CATCHER_HAS_PITCH = 208, ROLE_NONE = 45;
constexpr int16_t MOUND = 513;
constexpr uint8_t BALL_SET = 9;
constexpr uint8_t MARKER_IDLE = 100, MARKER_PLACED = 113, MARKER_FOLLOWING = 141;

// The ball's last shown position of a pitch, for the crossing test, and
// whether the last frame's state was a pitch.
int16_t crossing_prev_x, crossing_prev_y, crossing_prev_z;
bool was_pitch;

bool human_playing() {
    return program_state == PS_HUMAN_BATS || program_state == PS_HUMAN_FIELDS || program_state == PS_TWO_HUMANS;
}

// The derby is not counted as practice here, so callers that mean both must test for it as well.
bool practice() {
    return game_mode == GM_BATTING_PRACTICE || game_mode == GM_PITCHING_PRACTICE ||
           game_mode == GM_FIELDING_PRACTICE;
}

int32_t plate_distance(int16_t x, int16_t z) { return approx_distance(x, z); }

void show_ball(Actor* ball) { show_actor(ball); }

bool derby_live() { return game_mode == GM_DERBY && ball_batted; }

void derby_measure(const Actor* ball) {
    const ActorMotion& m = *ball->motion;
    // Inches from the origin become whole feet, rounded down: 4870 inches give 405.
    derby_distance = static_cast<uint16_t>(distance_2d(m.x, m.z) / 12);
}

// An out of the derby hitter's turn: a ball that does not leave the park.
void derby_out() {
    if (derby_live() && derby_outs_left) --derby_outs_left;
}

// Rounds from 3 on share row 2.
uint8_t derby_row() { return derby_round < 3 ? derby_round : 2; }

// The pitch: crossing of the plate's front plane, the countdown, the break.
void pitch_step(Actor* ball) {
    ActorMotion& m = *ball->motion;
    if (!was_pitch) {
        // The pitch's first frame: its first point is the one before.
        crossing_prev_x = m.shown_x;
        crossing_prev_y = m.shown_y;
        crossing_prev_z = m.shown_z;
    }
    if (pitch_crossed_plate == 0) {
        const int32_t x0 = crossing_prev_x, z0 = crossing_prev_z, y0 = crossing_prev_y;
        const int32_t x1 = m.shown_x, z1 = m.shown_z, y1 = m.shown_y;
        // The sum x + z is large at the mound, (513, 513), and falls to 0 at the plate's front
        // plane, which lies diagonally to both axes.
        if (x1 + z1 <= 0) {
            const int32_t div = (x1 + z1) - (x0 + z0);
            // t is the part of the last step before the plane, in 1/256. Sums of 30 and then -10
            // give 256 * -30 / -40 = 192, three quarters of the step. If both points have the same
            // sum, as when the first frame is already past the plane, t is 0 and the earlier point
            // is used.
            const int64_t t = div == 0 ? 0 : int64_t{256} * (-x0 - z0) / div;
            plate_crossing_point.x = static_cast<int16_t>(x0 + ((x1 - x0) * t) / 256);
            plate_crossing_point.y = static_cast<int16_t>(y0 + ((y1 - y0) * t) / 256);
            plate_crossing_point.z = static_cast<int16_t>(z0 + ((z1 - z0) * t) / 256);
            pitch_crossed_plate = 1;
            plate_cross_new = 1;
        } else {
            crossing_prev_x = m.shown_x;
            crossing_prev_y = m.shown_y;
            crossing_prev_z = m.shown_z;
        }
    }
    const int16_t ticks = frame_ticks();
    // Stops at 0 instead of going negative when a long frame has more ticks than are left.
    pitch_ticks = pitch_ticks > ticks ? pitch_ticks - ticks : 0;
    show_ball(ball);
    if (!velocity_is_zero(ball)) actor_physics_step(ball);
    // Must come after show_ball, which would make the ball visible again.
    if (pitch_shadow_point(ball)) {
        hide_actor(ball);
        hide_actor(ball_shadow_actor);
    }
    if (m.y < 3) m.y = 3;
    post_event_next(EV_LEAVE_FIELD);
    if (game_mode == GM_PITCHING_PRACTICE && game_options.tracer && ball->render->visible) add_trail_ball();
}

// Called on frames without a contact too, so a ball that still moves leaves at once. In a match or
// fielding practice the action stays as it was and the ball just lies there.
void on_ball_stopped(Actor* ball) {
    if (!velocity_is_zero(ball)) return;
    ActorMotion& m = *ball->motion;
    stop_actor(ball);
    m.y = 3;
    if (game_mode == GM_BATTING_PRACTICE || game_mode == GM_DERBY) {
        m.action = BALL_PRACTICE_REST;
        practice_wait = 0;
    } else if (game_mode == GM_PITCHING_PRACTICE) {
        next_practice_pitch();
    }
}

// Changing the action takes the ball out of batted_step, so the call is not made again for the
// same ball. The batter-runner is out at the spot where he is, unless he was out already, and the
// other active runners are sent back to their bases.
void call_infield_fly(Actor* ball) {
    ball->motion->action = BALL_INFIELD_FLY;
    Actor* batter_runner = trailing_runner();
    if (batter_runner && !batter_runner->motion->out) {
        crowd_set_level(CROWD_HOLDING, 80, 240, 750);
        count_pitcher_out();
        batter_runner->motion->out = 1;
        const ActorMotion& r = *batter_runner->motion;
        record_out(1, r.x, r.y, r.z, 1, batter_runner);
    }
    banner_at_landing(13, 0);
    for (Actor* r : runner_slots) {
        if (!r || r == batter_runner || runner_is_done(r)) continue;
        return_to_base(r);
    }
}

// While a human plays: the fielding camera and the infield-fly call.
void fielding_camera_trigger(Actor* ball, int contact) {
    const bool human = human_playing() || game_mode == GM_FIELDING_PRACTICE;
    if (!ball_batted || !human || ball_off_field() || !ball_holder) return;
    if (game_mode != GM_FIELDING_PRACTICE && !contact_settled()) return;
    const ActorMotion& b = *ball->motion;
    const ActorMotion& c = *ball_holder->motion;
    const bool fielding_practice = game_mode == GM_FIELDING_PRACTICE;
    // The call needs a falling ball that has not bounced, a peak of at least 300, fewer than two
    // outs, and first and second occupied at contact. Third base does not matter. The predicted
    // landing decides, not the ball's present place.
    if (!ball_has_bounced && b.vel_y < 0 && flight_peak >= 300 && outs < 2 && base_was_occupied(1) &&
        base_was_occupied(2) && in_infield_fly_zone(predicted_landing.x, predicted_landing.z) && !fielding_practice) {
        call_infield_fly(ball);
        return;
    }
    bool due = false;
    const bool ball_seen = camera_sees(b.x, b.y, b.z), chaser_seen = camera_sees(c.x, c.y, c.z);
    // The view must change when the chaser is out of sight, or when the ball has passed him and is
    // itself out of sight.
    if ((ball_past_fielder(ball_holder, 0) && !ball_seen) || !chaser_seen) due = true;
    if (contact == CONTACT_LANDED && chaser_is_outfielder() && ball_past_fielder(ball_holder, 0) &&
        !is_derby_or_practice()) {
        rechoose_fielder();
        due = true;
    } else if (contact == CONTACT_WALL_FAIR && target_on_ball_path(ball_holder)) {
        due = true;
    }
    if (c.action != 138) {
        if (!is_derby_or_practice() && ball_past_infield_chaser()) {
            rechoose_fielder();
            // Read through ball_holder again because c still refers to the fielder held before the
            // new choice.
            if (!camera_sees(ball_holder->motion->x, ball_holder->motion->y, ball_holder->motion->z)) due = true;
        } else if (fielding_practice && game_options.camera_speed != 2 && !ball_seen && b.y < 120) {
            due = true;
        }
    }
    // With camera_speed 2 the view is left to follow_director, which ball_update calls. A new
    // choice of fielder made above still stands.
    if (!due || game_options.camera_speed == 2) return;
    if (fielding_practice || program_state == PS_HUMAN_BATS || game_options.view == 0)
        frame_hit_camera(0, lands_beyond(120) ? 1 : 0, 0);
}

void home_run(Actor* ball) {
    play_record.home_run = 1;
    banner_at_landing(7, 0);
    ball->motion->action = BALL_HOME_RUN;
    post_event_next(EV_HOME_RUN);
    crowd_set_level(CROWD_HOLDING, 100, 240, 1000);
    // Outside a match in play the first of the two sounds is used, as it is when the batting side
    // is favoured.
    const bool favoured = !match_in_play() || batting_side_favoured();
    play_sfx(favoured ? 14 : 15, 0, 0);
    if (!play_record.chance && play_call_code >= int16_t(0x8044) && play_call_code <= int16_t(0x8048))
        credit_fielder_in_play(ball_holder);
}

// Moves the ball first, then lets the camera and infield-fly check run, and then acts on the
// contact from that same move.
void batted_step(Actor* ball) {
    ActorMotion& m = *ball->motion;
    show_ball(ball);
    const int contact = actor_physics_step(ball);
    snapshot_position(ball);
    // A ball that has nearly stopped, slower than 5 inches per tick and lower than 15 inches, goes
    // back without waiting to come fully to rest.
    if ((game_mode == GM_BATTING_PRACTICE || game_mode == GM_DERBY) && ball_speed(ball, 1) < 5 && m.y < 15) {
        ball_to_pitcher();
        return;
    }
    // Measured after each move until the first bounce, so derby_distance keeps the last length
    // taken in flight.
    if (derby_live() && !ball_has_bounced) derby_measure(ball);
    fielding_camera_trigger(ball, contact);
    // The infield-fly call may have changed the action just above; the contact must then not be
    // handled as an ordinary batted ball.
    if (m.action != BALL_BATTED) {
        post_event_next(EV_LEAVE_FIELD);
        return;
    }
    switch (contact) {
        case CONTACT_NONE:
            on_ball_stopped(ball);
            break;
        case CONTACT_OVER_FAIR:
            if (!ball_has_bounced) {
                home_run(ball);
            } else {
                post_event_next(EV_GROUND_RULE);
                m.action = BALL_GROUND_RULE;
                if (game_mode != GM_DERBY) banner_at_landing(10, 0);
                if (!is_derby_or_practice()) send_fielders_home();
            }
            break;
        case CONTACT_OVER_FOUL:
            ball_dead();
            // Tested before the flag is set below, so a ball that had bounced earlier costs no out
            // here. In the derby ball_dead does nothing, which leaves ball_batted set for this
            // count.
            if (!ball_has_bounced) derby_out();
            ball_has_bounced = 1;
            break;
        case CONTACT_WALL_FAIR:
            on_ball_stopped(ball);
            if (!ball_has_bounced) {
                if (game_mode != GM_FIELDING_PRACTICE) banner_at_landing(8, 0);
                derby_out();
                post_event_next(EV_FAIR_GROUND);
            }
            ball_has_bounced = 1;
            post_event_next(EV_OFF_WALL);
            break;
        case CONTACT_WALL_FOUL:
            on_ball_stopped(ball);
            ball_dead();
            if (!ball_has_bounced) derby_out();
            ball_has_bounced = 1;
            post_event_next(EV_OFF_WALL);
            break;
        case CONTACT_LANDED:
            post_event_next(EV_BASE_CODE);
            derby_out();
            if (!ball_off_field()) {
                post_event_next(EV_FAIR_GROUND);
                // The codes are compared as signed 16-bit values: 0x8042 is -32702. Both sides
                // need the cast, or the positive constants would never match. 0x8044 is left out
                // here, though home_run accepts it.
                const int16_t code = play_call_code;
                const bool credited = code == int16_t(0x8042) || code == int16_t(0x8043) ||
                                      (code >= int16_t(0x8045) && code <= int16_t(0x8048));
                if (human_playing() && game_mode != GM_FIELDING_PRACTICE && !play_record.chance && credited)
                    credit_fielder_in_play(ball_holder);
            } else {
                // This clears ball_batted, so the second request made through ball_dead below
                // returns without effect.
                if (game_mode == GM_BATTING_PRACTICE) next_practice_pitch();
                if (game_mode != GM_DERBY) ball_dead();
            }
            break;
        default:
            break;
    }
    post_event_next(EV_LEAVE_FIELD);
}

bool passed_throw_target(const ActorMotion& m) {
    // Passing the target on one axis is enough, and an axis whose whole-inch velocity is 0 is not
    // tested. Moving with vel_x = 5 to target_x = 1080, the ball has passed at 1081 but not at
    // 1080.
    return (m.vel_x > 0 && m.x > m.target_x) || (m.vel_z > 0 && m.z > m.target_z) ||
           (m.vel_x < 0 && m.x < m.target_x) || (m.vel_z < 0 && m.z < m.target_z);
}

void home_run_step(Actor* ball) {
    ActorMotion& m = *ball->motion;
    // The flight goes on unseen, because its length is still being measured.
    hide_actor(ball);
    if (game_mode == GM_DERBY) {
        if (!ball_has_bounced) {
            actor_physics_step(ball);
            derby_measure(ball);
        } else {
            // Never the same length as a mark of this round.
            uint16_t d = derby_distance;
            while (derby_mark_taken(d)) ++d;
            derby_distance = d;
            uint16_t& best = derby_longest[derby_row()][derby_hitter & 7];
            if (d > best) best = d;
            uint8_t& hrs = derby_home_runs[derby_row()][derby_hitter & 7];
            if (hrs < 255) ++hrs;
            m.action = BALL_WITH_PITCHER;
            ball_to_pitcher();
            return;
        }
    } else {
        actor_physics_step(ball);
        if (!is_derby_or_practice() && !ball_has_bounced) {
            const uint16_t batter = batter_actor ? batter_actor->motion->player_id : NO_PLAYER;
            // Repeated on each frame before the bounce with the distance reached so far, in feet.
            if (batter != NO_PLAYER && player_on_human_team(batter))
                record_set_longest_home_run(batter, static_cast<uint16_t>(distance_2d(m.x, m.z) / 12));
            // Phase 5 doubles as the mark that the fielders were already sent home, so they get
            // the order once.
            if (play_phase != 5) {
                play_phase = 5;
                for (int role = 1; role <= 9; ++role) {
                    Actor* f = *actor_role(role)->global;
                    if (f) send_fielder_home(f);
                }
            }
        }
    }
    post_event_next(EV_HOME_RUN);
    // Batting practice does not wait for the landing. In a match none of the branches below
    // applies, and the ball stays in this state.
    if (ball_has_bounced || ball_path_count >= 239 || game_mode == GM_BATTING_PRACTICE) {
        if (game_mode == GM_FIELDING_PRACTICE) {
            post_event_next(EV_NEXT_FUNGO);
        } else if (game_mode == GM_PITCHING_PRACTICE) {
            next_practice_pitch();
        } else if (is_derby_or_practice()) {
            m.action = BALL_WITH_PITCHER;
            ball_to_pitcher();
        }
    }
}

}  // namespace

// Uses the whole-inch velocity parts: 30 and 40 give 50. The sum is unsigned because three squares
// of up to 2^30 each would overflow a signed 32-bit value but still fit an unsigned one.
int32_t ball_speed(const Actor* actor, uint32_t with_vertical) {
    const ActorMotion& m = *actor->motion;
    uint32_t sum = static_cast<uint32_t>(int32_t{m.vel_x} * m.vel_x) + static_cast<uint32_t>(int32_t{m.vel_z} * m.vel_z);
    if (with_vertical) sum += static_cast<uint32_t>(int32_t{m.vel_y} * m.vel_y);
    return static_cast<int32_t>(isqrt(sum));
}

bool pitch_in_flight() {
    if (!ball_actor) return false;
    const uint16_t s = ball_actor->motion->action;
    return s >= BALL_PITCH_FIRST && s <= BALL_PITCH_LAST;
}

// Practice and the derby return before the fielding and base records are touched. In a match those
// are cleared first and then filled from the batter and the runners still active, so no entry
// survives from an earlier play.
void ball_put_in_play() {
    if (!ball_actor) return;
    ball_actor->motion->action = BALL_BATTED;
    ball_phase = BALL_PHASE_IN_PLAY;
    play_phase = 3;
    if (is_derby_or_practice()) return;
    ball_owner_role = ROLE_NONE;
    chosen_fielder_role = NO_FIELDER_ROLE;
    for (uint16_t& o : base_occupants) o = NO_PLAYER;
    if (batter_actor && batter_actor->motion->action != 100) base_occupants[0] = batter_actor->motion->player_id;
    for (Actor* r : runner_slots) {
        if (!r || runner_is_done(r)) continue;
        // Halving drops the running flag: code 5, running on from second, gives base 2. Higher
        // results are held to index 3.
        const int base = r->motion->base_code / 2;
        base_occupants[base > 3 ? 3 : base] = r->motion->player_id;
    }
}

// The result 0 means either the batter or a player not found. The NO_PLAYER test keeps an actor
// without a player from matching an empty base.
int base_of_player(const Actor* actor) {
    for (int b = 0; b < 4; ++b)
        if (base_occupants[b] != NO_PLAYER && base_occupants[b] == actor->motion->player_id) return b;
    return 0;
}

// Answers for the moment of contact, not for now; a base outside 0..3 counts as empty.
int base_was_occupied(int base) { return base >= 0 && base < 4 && base_occupants[base] != NO_PLAYER ? 1 : 0; }

// Accepts points with neither coordinate negative that lie less than 1140 inches, or 95 feet, from
// the mound.
bool in_infield_fly_zone(int16_t x, int16_t z) {
    return x >= 0 && z >= 0 && approx_distance(static_cast<int16_t>(x - MOUND), static_cast<int16_t>(z - MOUND)) < 1140;
}

// 1080 inches is the 90 feet between bases, measured along each axis. With d = 120, a resting or
// wall point at x = 1250 is beyond the limit of 1200, whatever its z.
bool lands_beyond(int16_t d) {
    const int32_t limit = 1080 + d;
    return predicted_wall_or_rest.x > limit || predicted_wall_or_rest.z > limit;
}

// Ends a foul or dead ball by mode: a match records the foul, batting and pitching practice go to
// the next pitch, and fielding practice asks for the next ball if there is a ball_holder. The
// derby falls through all three.
void ball_dead() {
    if (!practice() && game_mode != GM_DERBY) {
        foul_ball();
        ball_to_pitcher();
        count_double_play();
    } else if (game_mode == GM_BATTING_PRACTICE || game_mode == GM_PITCHING_PRACTICE) {
        next_practice_pitch();
    } else if (game_mode == GM_FIELDING_PRACTICE && ball_holder) {
        post_event_next(EV_NEXT_FUNGO);
        ball_actor->motion->action = BALL_HELD;
    }
}

void next_practice_pitch() {
    if (!practice() && game_mode != GM_DERBY) return;
    // Cleared at the end of this function, so several callers in one frame start just one new
    // pitch.
    if (!ball_batted) return;
    if (pitcher_actor) pitcher_actor->motion->action = 39;
    ball_actor->motion->action = BALL_WITH_PITCHER;
    ball_view_state = 1;
    camera_to_batting_view();
    ball_batted = 0;
}

void send_fielders_home() {
    for (int role = 1; role <= 9; ++role) {
        Actor* f = *actor_role(role)->global;
        if (!f) continue;
        int16_t x, z;
        fielder_home_spot(f, &x, &z);
        const ActorMotion& m = *f->motion;
        // Within 24 inches of his spot a fielder stands and faces the play, since a run that short
        // is not worth starting. Farther away he runs there.
        if (approx_distance(static_cast<int16_t>(m.x - x), static_cast<int16_t>(m.z - z)) < 24) {
            f->motion->action = STANDING_STILL;
            face_the_play(f);
        } else {
            send_actor_to(run_speed_of(f), f, x, z, GOING_HOME);
        }
    }
}

void camera_to_batting_view() {
    if (game_mode == GM_DERBY || game_mode == GM_BATTING_PRACTICE)
        camera_move_to(-175, 36, -175, -2, 0, 45, 0, 0, 0, 40);
    else
        camera_to_preset(1);
}

void reframe_fielding_play() {
    // Cleared first so that the reaction below does not start from the earlier choice. The
    // reaction runs even when camera_speed 2 skips the framing.
    chosen_fielder_role = NO_FIELDER_ROLE;
    fielders_react_to_contact();
    if (game_options.camera_speed == 2) return;
    frame_fielding_play(ball_actor->motion->x, ball_actor->motion->z, 0, chaser_is_outfielder() ? 1 : 0, 0, 0, 0);
}

// With a human batting, a script handles the choice and 0 is returned. Otherwise 1 is returned,
// and chosen_fielder_role is left alone while the fielders' reaction event is set.
int rechoose_fielder() {
    if (program_state == PS_HUMAN_BATS) {
        run_fldrpos_script(2);
        return 0;
    }
    if (!event_is_set(EV_FIELDERS_REACT)) chosen_fielder_role = static_cast<uint16_t>(ball_holder_role + 1);
    return 1;
}

// Uses the first free slot; when none is free, this point of the trail is simply not drawn.
void add_trail_ball() {
    for (Actor* t : trail_balls) {
        if (!t || t->motion->action != BALL_IDLE) continue;
        const ActorMotion& b = *ball_actor->motion;
        set_actor_position(t, b.shown_x, b.shown_y, b.shown_z);
        snapshot_position(t);
        t->motion->action = BALL_TRAIL;
        t->motion->sub_state = 50;
        return;
    }
}

// The place is fixed and does not depend on where the ball lands: at a scale of one it is (320,
// 137).
void banner_at_landing(uint8_t kind, int16_t) {
    show_banner(kind, 30, static_cast<int16_t>(scale_x(640) / 2), static_cast<int16_t>(scale_y(275) / 2));
}

// Compares distances from the plate and ignores direction. For a fielder at 1000 with a margin of
// 72, a ball at 1072 has not passed him and one at 1073 has.
bool ball_past_fielder(const Actor* fielder, int32_t margin) {
    const ActorMotion& f = *fielder->motion;
    const ActorMotion& b = *ball_actor->motion;
    return plate_distance(f.x, f.z) + margin < plate_distance(b.x, b.z);
}

// Covers the pitcher and the four infielders, roles 2..6; the catcher and outfielders give false.
bool ball_past_infield_chaser() {
    if (!ball_holder || ball_holder_role < 2 || ball_holder_role > 6) return false;
    return ball_past_fielder(ball_holder, 72);
}

bool chaser_is_outfielder() { return ball_holder_role >= 7 && ball_holder_role <= 9; }

bool derby_mark_taken(uint16_t distance) {
    const uint8_t row = derby_round < 3 ? derby_round : 2;
    // A mark of 0 is an empty entry and never counts as taken.
    for (uint16_t mark : derby_longest[row])
        if (mark != 0 && mark == distance) return true;
    return false;
}

// The match must be exact in x and z, height ignored. A path still being recorded, or an empty
// one, gives false, and no more than 240 points are read.
bool target_on_ball_path(const Actor* actor) {
    if (recording_path || ball_path_count == 0) return false;
    const ActorMotion& m = *actor->motion;
    for (uint32_t i = 0; i < ball_path_count && i < 240; ++i)
        if (ball_path[i].x == m.target_x && ball_path[i].z == m.target_z) return true;
    return false;
}

// Performs one frame of the current state. Pitch states form a range and are handled before the
// switch; a step may change the action, and the new state then takes effect at the next call.
void ball_update(Actor* ball) {
    ActorMotion& m = *ball->motion;
    ball->render->sprite_set = BALL_SET;
    ball->render->frame = 0;
    // Done before pitch_step, so a crossing found in this call keeps the value 1 until the next
    // one.
    if (pitch_crossed_plate == 1) pitch_crossed_plate = 2;
    if (game_options.camera_speed == 2) follow_director();
    const uint16_t s = m.action;
    const bool pitch = s >= BALL_PITCH_FIRST && s <= BALL_PITCH_LAST;
    if (pitch) pitch_step(ball);
    // Stored before the early return, so that the first frame of a later pitch is recognised and
    // takes a fresh previous point.
    was_pitch = pitch;
    if (pitch) return;
    switch (s) {
        case BALL_BATTED:
            batted_step(ball);
            return;
        case BALL_WITH_PITCHER:
            // The pitcher throwing after a bunt, or on a pick-off, keeps the play open.
            if (play_phase != 0 && runners_settled(0) &&
                !((play_record.bunt || play_record.kept15) && pitcher_actor &&
                  (pitcher_actor->motion->action == 169 || pitcher_actor->motion->action == 203)))
                post_event_now(EV_END_OF_PLAY);
            [[fallthrough]];
        case BALL_HELD:
            hide_actor(ball);
            stop_actor(ball);
            // BALL_HELD shares this code but keeps its place; with the pitcher the ball is set at
            // his spot, 72 inches up.
            if (s == BALL_WITH_PITCHER && pitcher_actor)
                set_actor_position(ball, pitcher_actor->motion->x, 72, pitcher_actor->motion->z);
            return;
        case BALL_THROWN:
        case BALL_THROWN_B: {
            actor_physics_step(ball);
            snapshot_position(ball);
            post_event_next(EV_LEAVE_FIELD);
            // Past its target or without speed the ball is just hidden; its action is not changed
            // here.
            if (!passed_throw_target(m) && !velocity_is_zero(ball))
                show_actor(ball);
            else
                hide_actor(ball);
            return;
        }
        case BALL_HIDDEN:
        case BALL_IDLE:
            hide_actor(ball);
            return;
        case BALL_PRACTICE_REST:
            practice_wait = static_cast<int16_t>(practice_wait + physics_step.ticks);
            // At 4 ticks a step the wait is 48 after twelve steps and 52 after thirteen, when the
            // next pitch starts.
            if (practice_wait > 49) next_practice_pitch();
            snapshot_position(ball);
            return;
        case BALL_HOME_RUN:
            home_run_step(ball);
            return;
        case BALL_TRAIL:
            // Starting from 50, a trail ball is shown on 49 updates, then hidden and freed on the
            // fiftieth.
            if (m.sub_state) --m.sub_state;
            if (m.sub_state == 0) {
                m.action = BALL_IDLE;
                hide_actor(ball);
            } else {
                show_actor(ball);
            }
            return;
        case BALL_GROUND_RULE:
            hide_actor(ball);
            if (game_mode == GM_FIELDING_PRACTICE) {
                post_event_next(EV_NEXT_FUNGO);
            } else if (game_mode == GM_PITCHING_PRACTICE) {
                // Practice and the derby move on at once, while a match waits until the runners
                // have settled.
                next_practice_pitch();
            } else if (is_derby_or_practice() || runners_settled(0)) {
                m.action = BALL_WITH_PITCHER;
                ball_to_pitcher();
            }
            return;
        case BALL_INFIELD_FLY:
            actor_physics_step(ball);
            post_event_next(EV_LEAVE_FIELD);
            show_actor(ball);
            // The ball keeps falling after the call, and the play ends when it is below 115 inches
            // and no runner is moving.
            if (m.y < 115 && no_runner_moving()) {
                stop_actor(ball);
                post_event_now(EV_END_OF_PLAY);
            }
            return;
        default:
            return;
    }
}

void ball_shadow_update(Actor* shadow) {
    shadow->render->render_kind = 2;
    const Actor* ball = ball_actor;
    const uint16_t s = ball ? ball->motion->action : 0;
    // The null ball is covered by s = 0 here and by the first test below, which must stay ahead of
    // the tests that use the ball.
    const bool flying = (s >= BALL_PITCH_FIRST && s <= BALL_PITCH_LAST) || s == BALL_BATTED || s == BALL_THROWN;
    if (!ball || !flying || velocity_is_zero(ball) || !ball->render->visible) {
        hide_actor(shadow);
        return;
    }
    // Takes the shown position, not x and z, so that the shadow stays under the ball as drawn.
    set_actor_position(shadow, ball->motion->shown_x, 3, ball->motion->shown_z);
    snapshot_position(shadow);
    show_actor(shadow);
    set_actor_world_size(shadow);
    shadow->render->sprite_set = BALL_SET;
    shadow->render->frame = 2;
}

namespace {

// In fielding practice: steps a copy of the ball until the practice fielder can
// get to it.
void practice_marker_spot(Actor* marker) {
    Actor* fielder = ball_holder;
    // Copies the links too, so motion must be pointed at the local copy before stepping, or the
    // real ball would move. render and sequence still refer to the real ball's records.
    Actor copy = *ball_actor;
    ActorMotion motion = *ball_actor->motion;
    copy.motion = &motion;
    begin_prediction();
    int32_t ticks = 0;
    // Bounds the search for a ball that never meets a stopping condition. The exits are breaks, so
    // end_prediction always runs after begin_prediction.
    for (int guard = 0; guard < 2000; ++guard) {
        const int contact = actor_physics_step(&copy);
        ++ticks;
        if (velocity_is_zero(&copy)) break;
        if (fielder) {
            const ActorMotion& f = *fielder->motion;
            const int32_t d = approx_distance(static_cast<int16_t>(motion.x - f.x), static_cast<int16_t>(motion.z - f.z));
            // The ball must be below 115 inches and the speed needed within the fielder's. At 600
            // inches after 40 steps he needs 15 per step, and a run speed of 3840 gives 3840 >> 8
            // = 15, so the search stops. ticks is at least 1 here, so the division holds.
            if (motion.y < 115 && d / ticks <= static_cast<int32_t>(run_speed_of(fielder) >> 8)) break;
            if (motion.x < 0 || motion.z < 0) break;
        }
        if (contact == CONTACT_LANDED) break;
    }
    end_prediction();
    set_actor_position(marker, motion.x, 3, motion.z);
}

void pick_marker_spot(Actor* marker) {
    if (game_mode == GM_FIELDING_PRACTICE) {
        practice_marker_spot(marker);
        return;
    }
    const CatchCandidate& c = catch_candidates[0];
    const FlightPoint& l = predicted_landing;
    const FlightPoint& r = predicted_wall_or_rest;
    // Starts from the first catch candidate. The landing point replaces it when nearer the plate,
    // or, with auto_fielding off, when the ball's wall or rest point differs from the landing and
    // is no farther out than the candidate.
    int16_t x = c.x, z = c.z;
    if (plate_distance(l.x, l.z) < plate_distance(c.x, c.z)) {
        x = l.x;
        z = l.z;
    } else if (!prefs_head.auto_fielding && (predicted_landing.x != r.x || predicted_landing.z != r.z) &&
               plate_distance(r.x, r.z) <= plate_distance(c.x, c.z)) {
        x = predicted_landing.x;
        z = predicted_landing.z;
    }
    set_actor_position(marker, x, 3, z);
}

}  // namespace

// Hides the marker first, so an early return leaves it unseen. The tests below run in sequence,
// not as alternatives: a marker placed on the hit frame can be checked and shown in the same call.
void catch_marker_update(Actor* marker) {
    hide_actor(marker);
    if (game_mode == GM_BATTING_PRACTICE || game_mode == GM_PITCHING_PRACTICE || game_mode == GM_DERBY ||
        program_state == PS_HUMAN_BATS)
        return;
    ActorMotion& m = *marker->motion;
    if (m.action == MARKER_IDLE) {
        if (!event_is_set(EV_BALL_HIT)) return;
        m.value = 0;  // the follow flag
        set_actor_world_size(marker);
        m.action = MARKER_PLACED;
        pick_marker_spot(marker);
        m.y = 3;
    }
    if (m.action == MARKER_PLACED) {
        // Once set, value stays 1 until the next hit, and the marker then follows the ball. It is
        // set by a wall hit, by the follow event, or when the ball is as far from the plate as the
        // marker.
        if (event_is_set(EV_OFF_WALL) || event_is_set(EV_MARKER_FOLLOW)) m.value = 1;
        const ActorMotion& b = *ball_actor->motion;
        if (m.value || plate_distance(b.x, b.z) >= plate_distance(m.x, m.z)) {
            m.value = 1;
            set_actor_position(marker, b.shown_x, 3, b.shown_z);
        }
    }
    if (m.action == MARKER_PLACED || m.action == MARKER_FOLLOWING) {
        const bool loose = ball_actor->motion->action == BALL_BATTED;
        if (loose && !(game_mode == GM_FIELDING_PRACTICE && event_is_set(EV_NEXT_FUNGO))) {
            snapshot_position(marker);
            marker->render->sprite_set = BALL_SET;
            marker->render->frame = 3;
            marker->render->render_kind = 1;
            show_actor(marker);
        } else {
            // A ball no longer in the batted state, or a request for the next practice ball,
            // returns the marker to waiting for a hit.
            m.action = MARKER_IDLE;
        }
    }
}
