/*
 * Advances one fielder by one frame. fielder_update switches on the action number in the actor's
 * motion; the handler moves him, steps his animation and may write a new action, which the switch
 * picks up on the next call. Handlers also read the ball's own action, so a fielder reacts to a
 * batted, thrown or held ball without being told. Moments inside an animation, such as the glove
 * closing, the release or the end of a leap, arrive as event flags that carry no fielder, so a
 * flag is visible to whichever fielder is updated while it is set. The outfielders enter through
 * outfielder_update, which handles two cases itself before joining the shared machine.
 */
#include "onfield/fielder.h"

#include <algorithm>
#include <cstdlib>

#include "engine/platform/pads.h"
#include "foundation/intmath.h"
#include "foundation/options.h"
#include "match/banners.h"
#include "match/game_frame.h"
#include "match/layout.h"
#include "match/match_queries.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/catcher.h"
#include "onfield/events.h"
#include "onfield/field_helpers.h"
#include "onfield/field_view.h"
#include "onfield/fielding.h"
#include "onfield/interception.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/pitcher.h"
#include "onfield/play_flow.h"
#include "onfield/sequence.h"
#include "onfield/side_change.h"
#include "onfield/throws.h"

namespace {

// Fielder actions.
constexpr uint16_t LEAVING = 37, RUNNING_TO_BALL = 51, GOING_HOME = 67, HOLDING = 69, CROUCHED = 72;
constexpr uint16_t CARRYING = 81, ABOUT_TO_WALK_BACK = 82, HOLDING_AFTER_CATCH = 89, OFF_FIELD = 100;
constexpr uint16_t STANDING = 131, TAKING_THROW = 132, CATCHING = 138, USER_FIELDER = 139, WAITING_RUNNERS = 140;
constexpr uint16_t THROWING = 169, JUMPING = 170, DIVING = 171, TAGGING = 173, BOBBLED = 184;
constexpr uint16_t ABOUT_TO_THROW = 203, CHASING_RUNNER = 206, DIVE_RUN = 209, RECOVERING = 222;
constexpr uint16_t AUTO_FIELDER = 224, ON_BASE = 80;
// Events.
constexpr GameEvent EV_PITCH_RELEASED = 25, EV_ON_THE_WAY = 55, EV_CATCH_ENDS = 73;
constexpr GameEvent EV_HOME_RUN = 90, EV_PITCHER_SET = 92, EV_TO_POSITIONS = 95, EV_GLOVE_CLOSES = 106;
constexpr GameEvent EV_RELEASE = 126, EV_THROW_ENDS = 127, EV_LEAP_ENDS = 128, EV_LEAP_WINDOW = 129;
constexpr GameEvent EV_TAG_FRAME = 130, EV_TAG_ENDS = 131, EV_FAR_OUT = 134, EV_VIEW_SET = 147;
constexpr GameEvent EV_BOBBLED = 177;
// Pad bits.
constexpr uint32_t TAKE_OVER = 1u << 5, THROW_BUTTON = 1u << 10, RIGHT = 1u << 25, UP = 1u << 26;
constexpr uint32_t LEFT = 1u << 27, DOWN = 1u << 28, DIRECTIONS = RIGHT | UP | LEFT | DOWN;
// Animations and sprite sets.
constexpr uint8_t ANIM_STAND_UP = 58, ANIM_CATCH = 61, ANIM_LOW_CATCH = 71, ANIM_ARMS_UP = 72, ANIM_STRETCH = 73;
constexpr uint8_t ANIM_WAIT_A = 89, ANIM_WAIT_B = 90;
constexpr uint8_t SET_FIELD_A = 30, SET_FIELD_B = 31, SET_CATCH_A = 32, SET_CATCH_B = 33;
constexpr uint8_t SET_LOW_A = 36, SET_LOW_B = 37;
// Distances and counts.
constexpr int16_t MOUND = 513, GLOVE = 48, REACH = 36, LOW_REACH = 24, JUMP_LIMIT = 168, DIVE_LIMIT = 72;
constexpr int16_t TAG_REACH = 72;
constexpr int32_t HOLD_TICKS = 90, BOBBLE_TICKS = 4, SLOW_THROW = 15, LONG_WAIT = 5, NEAR_THROW = 1080;
constexpr uint32_t GO_FOR_BALL = 17;
constexpr uint8_t BANNER_AUTO_OFF = 14;

// With no pad the result is 0, so callers see no button and no direction held.
uint32_t pad_held() {
    Pad* pad = nullptr;
    get_player_pads(&pad, nullptr);
    return pad ? pad->current : 0;
}

uint16_t ball_state() { return ball_actor->motion->action; }

bool ball_dead_or_home_run() { return ball_state() == BALL_GROUND_RULE || event_is_set(EV_HOME_RUN); }

bool user_fields() { return program_state == PS_HUMAN_FIELDS || program_state == PS_TWO_HUMANS; }

// Each velocity is joined into one value in 1/256 units, and the ball counts as stopped when all
// three axes lie strictly between -256 and 256. A whole part of -1 with fraction 1 gives -255 and
// is slow; -1 with fraction 0 gives -256 and is not.
bool ball_stopped_now() {
    const ActorMotion& b = *ball_actor->motion;
    auto slow = [](int16_t v, uint16_t f) {
        const int32_t w = int32_t{v} * 256 + f;
        return w > -256 && w < 256;
    };
    return slow(b.vel_x, b.vel_frac_x) && slow(b.vel_y, b.vel_frac_y) && slow(b.vel_z, b.vel_frac_z);
}

// Must follow the movement step, because it tests the position the fielder has just reached.
void screen_check(Actor* f) {
    if (!spot_is_clear(f->motion->x, f->motion->z)) restore_start(f);
}

void snap_and_stop(Actor* f) {
    snap_to_target(f);
    stop_actor(f);
}

// The directions are tested in the order down, left, up, right and the first match wins, so down
// and left held together throw in direction 2. With no direction held the throw is set up with 5
// instead.
void throw_by_pad(Actor* f, uint32_t held) {
    if (held & DOWN)
        throw_in_direction(f, 2);
    else if (held & LEFT)
        throw_in_direction(f, 3);
    else if (held & UP)
        throw_in_direction(f, 0);
    else if (held & RIGHT)
        throw_in_direction(f, 1);
    else
        set_up_throw(f, 5, 0);
}

// 89 and 140: holding the ball after fielding it.
void holding_step(Actor* f) {
    ActorMotion& m = *f->motion;
    if (m.action == HOLDING_AFTER_CATCH) {
        const int b = fielder_base(f);
        if (b >= 1) {
            int16_t bx, bz;
            base_position(b, &bx, &bz);
            // Once the holder has passed the base he was covering, the nearest free fielder takes
            // it over. The target test keeps the order from being repeated on later frames when
            // that fielder is already heading for the base.
            if (passed_point(bx, bz, f)) {
                int32_t d;
                Actor* h = nearest_free_fielder_to_base(b, &d, 1);
                if (h && (h->motion->target_x != bx || h->motion->target_z != bz)) cover_base(h, b, 0);
            }
        }
    }
    const uint32_t held = pad_held();
    const int running = runners_running();
    // Actions 89 and 140 alternate. With no runner running, 89 becomes 140 and loads 90 ticks; a
    // runner starting or a held direction returns to 89, so the next wait starts again from the
    // full 90. At 2 ticks a frame the play ends on the 45th uninterrupted countdown call.
    if (m.action == HOLDING_AFTER_CATCH) {
        if (!running) {
            m.action = WAITING_RUNNERS;
            m.sub_state = HOLD_TICKS;
        }
    } else if (!running && !(held & DIRECTIONS)) {
        // The subtraction is signed and clamped before it is stored, since sub_state is unsigned:
        // 1 tick left minus a step of 2 would otherwise become 65535 and prolong the wait.
        const int32_t left = std::max<int32_t>(0, int32_t{m.sub_state} - physics_step.ticks);
        m.sub_state = static_cast<uint16_t>(left);
        if (left == 0) {
            end_play_now();
            return;
        }
    } else {
        m.action = HOLDING_AFTER_CATCH;
    }
    // The pitcher does not sit out the countdown: with the ball in his hands and nobody running,
    // the play ends at once.
    if (f == pitcher_actor && !running) end_play_now();
    if (event_is_set(EV_PITCHER_SET)) {
        send_fielder_home(f);
        return;
    }
    // The pad update comes before the ball is taken in hand, and a tag or force takes precedence:
    // when tag_or_force reports true, the throw button is not looked at in that frame.
    pad_fielder_update(f);
    take_ball_in_hand(f);
    if (!tag_or_force(f) && (held & THROW_BUTTON)) throw_by_pad(f, held);
}

// 131 and 132: standing, or running to take a throw.
void standing_step(Actor* f) {
    ActorMotion& m = *f->motion;
    if (m.action == STANDING && event_is_set(EV_FAR_OUT)) {
        if (Actor* r = relay_fielder()) {
            stop_actor(r);
            start_sequence_with_opcode(r, ANIM_ARMS_UP, 21, 22, SET_LOW_A, SET_LOW_B);
        }
    }
    const uint8_t anim = f->sequence->animation;
    // A fielder in one of these three poses stays where he is: the branch skips both the running
    // step and the arrival code, and turns him only while a throw is in the air.
    if (anim == ANIM_ARMS_UP || anim == ANIM_WAIT_A || anim == ANIM_WAIT_B) {
        if (ball_state() == BALL_THROWN) face_the_play(f);
    } else if (!arrived(f)) {
        post_event_next(EV_ON_THE_WAY);
        straight_step(f);
        step_sequence_by_heading(f);
    } else {
        const ActorMotion& b = *ball_actor->motion;
        // A batted ball that has come to rest with nobody running to it would lie there, so the
        // nearest fielder goes. Once he has action 51 the fielder_with_action test stops others
        // from being sent as well.
        if (ball_state() == BALL_BATTED && ball_stopped_now() && fielder_with_action(0, RUNNING_TO_BALL) == NO_FIELDER &&
            nearest_fielder(b.x, b.z) == f) {
            send_actor_to(run_speed_of(f), f, b.x, b.z, RUNNING_TO_BALL);
        } else {
            // Arrival turns 132 into 131 here, before the catch test below, so a fielder who
            // reaches his spot in this frame can still start a catch in the same frame.
            snap_to_target(f);
            face_the_play(f);
            stop_actor(f);
            m.action = STANDING;
        }
    }
    if (event_is_set(EV_PITCHER_SET)) {
        send_fielder_home(f);
        return;
    }
    const ActorMotion* p = pitcher_actor ? pitcher_actor->motion : nullptr;
    // The catcher crouches either on the release of a pitch or when he is standing still and the
    // pitcher has the ball exactly on the mound point, neither throwing nor about to throw.
    if (f == catcher_actor &&
        (event_is_set(EV_PITCH_RELEASED) ||
         (velocity_is_zero(f) && ball_state() == BALL_WITH_PITCHER && p && p->x == MOUND && p->z == MOUND &&
          p->action != ABOUT_TO_THROW && p->action != THROWING))) {
        m.action = CROUCHED;
        catcher_crouch_pose();
        return;
    }
    // A thrown ball is left to the role it was thrown to, and nobody starts a catch while another
    // is catching. pickup_slow_ball stands last because it can deal with the ball itself; the
    // earlier tests must pass before it is called.
    if (m.action != STANDING || (ball_state() == BALL_THROWN && m.role != throw_receiver_role) ||
        !ball_catchable_now(f) || fielder_catching() != 0 || pickup_slow_ball(f))
        return;
    const ActorMotion& b = *ball_actor->motion;
    // The first pose whose reach meets the ball's path wins: the stretch at first base, then a
    // catch at height 48, then a low one at height 0 with the smaller reach of 24. If none fits,
    // the function returns before claim_catch, leaving the ball unclaimed.
    if (first_base_stretch(f) && can_catch_on_path(ANIM_STRETCH, m.x, GLOVE, m.z, REACH, REACH, f)) {
        start_sequence_with_opcode(f, ANIM_STRETCH, 22, 19, SET_LOW_A, SET_LOW_B);
    } else if (can_catch_on_path(ANIM_CATCH, m.x, GLOVE, m.z, REACH, REACH, f)) {
        stop_actor(f);
        face_point(f, b.x, b.z);
        start_sequence_in_set(f, ANIM_CATCH, SET_CATCH_A, SET_CATCH_B, 1);
    } else if (can_catch_on_path(ANIM_LOW_CATCH, m.x, 0, m.z, REACH, LOW_REACH, f)) {
        stop_actor(f);
        face_point(f, b.x, b.z);
        start_sequence_in_set(f, ANIM_LOW_CATCH, SET_LOW_A, SET_LOW_B, 1);
    } else {
        return;
    }
    claim_catch(f, 1);
}

// 138: the catch animation runs.
void catching_step(Actor* f) {
    ActorMotion& m = *f->motion;
    straight_step(f);
    screen_check(f);
    step_sequence(f);
    stop_on_event_125(f);
    const int reached = ball_reaches_fielder(m.x, m.z, f->sequence->animation);
    const uint16_t state = ball_state();
    // Either the glove event or the reach test completes the catch. A ball already held or with
    // the pitcher is skipped, so the second trigger does not complete it again. The error roll
    // applies to batted balls; a thrown ball is not bobbled here.
    if ((event_is_set(EV_GLOVE_CLOSES) || reached) && state != BALL_GROUND_RULE && !event_is_set(EV_HOME_RUN)) {
        if (state == BALL_BATTED) {
            if (fielding_error(f, 1)) {
                m.action = BOBBLED;
                return;
            }
            complete_catch(f, 1);
        } else if (state != BALL_WITH_PITCHER && state != BALL_HELD) {
            complete_catch(f, 1);
        }
    }
    if (!event_is_set(EV_CATCH_ENDS)) return;
    if (ball_dead_or_home_run()) {
        m.action = STANDING;
    } else if (f == pitcher_actor && game_mode != GM_FIELDING_PRACTICE) {
        ball_actor->motion->action = BALL_WITH_PITCHER;
        if (is_derby_or_practice() || no_runner_moving()) {
            end_play_now();
            stop_actor(f);
            return;
        }
        field_ball(f);
    } else {
        field_ball(f);
    }
}

// 170 and 171: a jump or a dive.
void leaping_step(Actor* f) {
    ActorMotion& m = *f->motion;
    // A dive travels, so its new position is checked and a blocked one stops him. A jump stays on
    // the spot.
    if (m.action == DIVING) {
        straight_step(f);
        if (!spot_is_clear(m.x, m.z)) {
            restore_start(f);
            stop_actor(f);
        }
    }
    step_sequence(f);
    stop_on_event_125(f);
    const int reached = ball_reaches_fielder(m.x, m.z, f->sequence->animation);
    const uint16_t state = ball_state();
    // When the user bats, the reach test alone can open the catch, without waiting for the leap
    // window.
    const bool user_bats = program_state == PS_HUMAN_BATS;
    if (state != BALL_HELD && state != BALL_WITH_PITCHER && state != BALL_GROUND_RULE && !event_is_set(EV_HOME_RUN) &&
        (event_is_set(EV_LEAP_WINDOW) || (user_bats && reached))) {
        const int16_t limit = m.action == JUMPING ? JUMP_LIMIT : DIVE_LIMIT;
        // From the point after the first, never past the last recorded one.
        const int64_t first = std::max<int64_t>(flight_tick, 1);
        // Checks the path segments covered by this frame, starting one segment early. With
        // flight_tick 10 and a step of 2, t runs from 10 to 12 and covers points 9 to 12. An empty
        // path gives last = -1, so the loop does not run and no point is read.
        const int64_t last = std::min<int64_t>(int64_t{flight_tick} + physics_step.ticks, int64_t{ball_path_count} - 1);
        for (int64_t t = first; t <= last; ++t) {
            const PathPoint& a = ball_path[t - 1];
            const PathPoint& b = ball_path[t];
            // One end of the segment at or below the height limit is enough, and the nearness test
            // uses ground coordinates alone. The reached shortcut skips both tests but still needs
            // a recorded segment in range.
            if ((user_bats && reached) ||
                ((a.y <= limit || b.y <= limit) && path_passes_near(a.x, a.z, b.x, b.z, m.x, m.z, catch_reach()))) {
                if (fielding_error(f, 2)) {
                    m.action = BOBBLED;
                    return;
                }
                complete_catch(f, 0);
                break;
            }
        }
    }
    if (!event_is_set(EV_LEAP_ENDS)) return;
    // Read again because a catch completed above may have changed the ball's state since it was
    // first read.
    const uint16_t now = ball_state();
    if (ball_dead_or_home_run()) {
        m.action = STANDING;
    } else if ((now == BALL_WITH_PITCHER && f == pitcher_actor) || now == BALL_HELD) {
        give_ball_to(f);
        if (!tag_or_force(f)) field_ball(f);
    } else if (user_fields() || game_mode == GM_FIELDING_PRACTICE) {
        user_takes_fielder(f);
    } else {
        fielder_go(f);
    }
    // The bobble and dive-run actions test this same flag, so it is cleared once handled to keep
    // another fielder from acting on it.
    clear_event(EV_LEAP_ENDS);
}

// The fixed view of a throw while the user bats.
void frame_throw_for_batter() { camera_move_towards(-1000, 600, -1000, 15, 45, 0, 60, 10, 0, 120, 90, 2, 120, 90, 0, 0); }

// 169: the throw motion; the release and what the thrower does next.
void throwing_step(Actor* f) {
    ActorMotion& m = *f->motion;
    if (event_is_set(EV_RELEASE)) {
        ActorMotion& b = *ball_actor->motion;
        // The ball starts 36 units nearer the target than it was. The angle is measured from the z
        // axis, hence cosine for z and sine for x: a target straight along +z adds 36 to z and
        // leaves x alone.
        const int16_t a = fixed_atan2(static_cast<int16_t>(throw_target.x - m.x), static_cast<int16_t>(throw_target.z - m.z));
        b.z = static_cast<int16_t>(b.z + fixed_cos_mul(a, 36));
        b.x = static_cast<int16_t>(b.x + fixed_sin_mul(a, 36));
        int32_t ticks = 0, speed = 0;
        const Actor* receiver = plan_throw(f, &ticks, &speed);
        throw_ball(static_cast<int16_t>(speed), ball_actor, throw_target.x, 48, throw_target.z, f);
        if (program_state == PS_HUMAN_BATS) {
            frame_throw_for_batter();
        } else if (receiver != pitcher_actor) {
            // The camera move lasts half the throw's flight, so 41 ticks give 20 frames. The clamp
            // matters because a negative count would become huge as an unsigned value.
            const uint32_t frames = static_cast<uint32_t>(std::max<int32_t>(ticks / 2, 0));
            if (!relay_throw) {
                if (camera_at_preset(0)) {
                    const CameraRecord& c = camera_main;
                    camera_set(static_cast<int16_t>(c.x + 1), c.y, c.z, c.pitch, c.pitch_frac, c.yaw, c.yaw_frac, c.roll,
                               c.roll_frac, c.fov, c.fov_frac);
                }
                if (m.x != throw_target.x || m.z != throw_target.z)
                    frame_fielding_play(throw_target.x, throw_target.z, 0, 0, 0, frames, 0);
            } else {
                frame_fielding_play(throw_target.x, throw_target.z, 4, 0, 0, frames, 0);
            }
        }
    }
    if (event_is_set(EV_THROW_ENDS)) {
        int next = -1;
        if (user_fields() && !is_outfielder(f) && fielder_base(f) < 1 && !(f == pitcher_actor && play_phase == 0)) {
            RunnersByBase runners{};
            steal_candidates(&runners);
            const ActorMotion& b = *ball_actor->motion;
            // Looks for the leading runner who is off his base, from slot 3 down, stopping at the
            // first empty slot. That one runner decides: if he is free and the throw travels less
            // than 1080, the thrower backs up the base of the fielder nearest the ball's target.
            // At exactly 1080 he does not.
            for (int k = 3; k >= 0; --k) {
                const Actor* r = runners.slot[k];
                if (!r) break;
                if (r->motion->action == ON_BASE) continue;
                if (runner_is_free(&runners, k, 1, 1) &&
                    distance_2d(static_cast<int16_t>(b.target_x - m.target_x), static_cast<int16_t>(b.target_z - m.target_z)) <
                        NEAR_THROW) {
                    if (const Actor* n = nearest_fielder(b.target_x, b.target_z)) next = fielder_base(n);
                }
                break;
            }
        }
        // Backing up comes first, then a standing assignment from 7 to 10, then the home spot. A
        // nearest fielder without a base leaves next below 1 and falls through to the later
        // choices.
        if (next >= 1) {
            back_up_base(f, next);
        } else if (assignment_in_range(f, 7, 10)) {
            apply_fielder_assignment(f, assignment_of_fielder(f), 1);
        } else {
            int16_t hx, hz;
            get_role_home_spot(f, &hx, &hz);
            if (m.x == hx && m.z == hz) {
                m.action = STANDING;
            } else {
                send_fielder_to_spot(f, run_speed_of(f));
                // Set after the call so that this action is the one that stays: standing_step then
                // runs him to the spot and turns him to 131 on arrival.
                m.action = TAKING_THROW;
            }
        }
    }
    step_sequence(f);
}

// Plans the throw afresh every frame while the action stays 203. Speed 12 with 9 ticks waits
// another frame; speed 12 with 5 ticks, or speed 15 with any wait, starts the motion.
void about_to_throw_step(Actor* f) {
    start_sequence_in_set(f, ANIM_STAND_UP, SET_FIELD_A, SET_FIELD_B, 0);
    face_point(f, throw_target.x, throw_target.z);
    step_sequence(f);
    int32_t ticks = 0, speed = 0;
    plan_throw(f, &ticks, &speed);
    if (speed < SLOW_THROW && ticks > LONG_WAIT) return;  // the receiver is not ready yet
    start_throw_motion(f, throw_target.x, throw_target.z);
}

void recovering_step(Actor* f) {
    ActorMotion& m = *f->motion;
    face_the_play(f);
    // sub_state was zeroed when the bobble animation ended and now counts ticks. He is released
    // above 4, so at 2 ticks a frame the count goes 2, 4, 6 and the third call frees him.
    m.sub_state = static_cast<uint16_t>(m.sub_state + std::max<int16_t>(physics_step.ticks, 0));
    if (m.sub_state <= BOBBLE_TICKS) return;
    if (game_mode == GM_FIELDING_PRACTICE)
        m.action = USER_FIELDER;
    else if (ball_state() == BALL_BATTED && fielder_catching() == 0)
        apply_fielder_assignment(f, GO_FOR_BALL, 1);
    else
        apply_fielder_assignment(f, assignment_of_fielder(f), 1);
}

void auto_fielder_step(Actor* f) {
    straight_step(f);
    if (ball_state() == BALL_WITH_PITCHER || ball_dead_or_home_run()) {
        send_fielder_to_spot(f, run_speed_of(f));
        return;
    }
    if (!velocity_is_zero(f)) {
        if (arrived(f)) snap_and_stop(f);
    } else {
        face_and_stand(f, 0, 0);
    }
    step_sequence(f);
    try_catch(f, 0);
    // Any direction on the pad ends automatic fielding: the player gets this fielder, and the pad
    // drives him from the next frame.
    if (pad_held() & DIRECTIONS) {
        show_banner(BANNER_AUTO_OFF, 10, scale_x(320), scale_y(275));
        f->motion->action = USER_FIELDER;
        auto_fielding_cancelled = 1;
    }
}

}  // namespace

void fielder_update(Actor* f) {
    ActorMotion& m = *f->motion;
    switch (m.action) {
        case LEAVING:
            post_event_next(EV_ON_THE_WAY);
            straight_step(f);
            if (arrived(f))
                m.action = OFF_FIELD;
            else
                step_sequence(f);
            break;
        case RUNNING_TO_BALL:
            // The bobble has changed where the ball is going, so the chase is aimed again before
            // this frame's step.
            if (event_is_set(EV_BOBBLED)) chase_ball(f);
            straight_step(f);
            if (ball_state() == BALL_WITH_PITCHER || ball_state() == BALL_GROUND_RULE || event_is_set(EV_HOME_RUN)) {
                send_fielder_to_spot(f, run_speed_of(f));
                break;
            }
            if (!velocity_is_zero(f)) {
                if (arrived(f)) snap_and_stop(f);
            } else {
                face_the_play(f);
            }
            step_sequence(f);
            try_catch(f, 1);
            break;
        case GOING_HOME:
            post_event_next(EV_ON_THE_WAY);
            straight_step(f);
            // A newly set view also ends the run: he is put straight on his spot even if he was
            // still on the way.
            if (arrived(f) || event_is_set(EV_VIEW_SET)) {
                snap_and_stop(f);
                m.action = STANDING;
                face_the_play(f);
            }
            step_sequence(f);
            break;
        case HOLDING:
            if (tag_or_force(f)) break;
            if (!runners_running()) {
                end_play_now();
            } else {
                face_the_play(f);
                decide_run_or_throw(f);
            }
            break;
        case CARRYING:
            // A false result means he is still carrying the ball to his target, so the animation
            // goes on. After that, the play ends only if there was no tag or force and no runner
            // is moving.
            if (!carry_ball_step(f)) {
                step_sequence(f);
                break;
            }
            stop_actor(f);
            snap_to_target(f);
            if (!tag_or_force(f) && no_runner_moving()) end_play_now();
            face_the_play(f);
            break;
        case ABOUT_TO_WALK_BACK:
            post_event_next(EV_ON_THE_WAY);
            m.action = GOING_HOME;
            pose_for_run(f, 0);
            break;
        case HOLDING_AFTER_CATCH:
        case WAITING_RUNNERS:
            holding_step(f);
            break;
        case OFF_FIELD:
            hide_actor(f);
            break;
        case STANDING:
        case TAKING_THROW:
            standing_step(f);
            break;
        case CATCHING:
            catching_step(f);
            break;
        case USER_FIELDER:
            // Published before the pad update so that the role being controlled is current while
            // the pad is handled.
            controlled_fielder_role = static_cast<uint8_t>(m.role);
            pad_fielder_update(f);
            try_catch(f, 0);
            if (chosen_fielder_role != NO_FIELDER_ROLE && (pad_held() & TAKE_OVER)) reframe_fielding_play();
            break;
        case THROWING:
            throwing_step(f);
            break;
        case JUMPING:
        case DIVING:
            leaping_step(f);
            break;
        case TAGGING:
            step_sequence(f);
            if (event_is_set(EV_TAG_FRAME)) tag_nearest_runner(f, TAG_REACH);
            if (event_is_set(EV_TAG_ENDS)) field_ball(f);
            break;
        case BOBBLED:
            straight_step(f);
            screen_check(f);
            step_sequence(f);
            // A bobble can begin in a catch or in a leap, whose animations end with different
            // events, so either one finishes it.
            if (event_is_set(EV_CATCH_ENDS) || event_is_set(EV_LEAP_ENDS)) {
                m.action = RECOVERING;
                m.sub_state = 0;
            }
            break;
        case ABOUT_TO_THROW:
            about_to_throw_step(f);
            break;
        case CHASING_RUNNER:
            // The tag is tried before moving. The ball follows after the step so that it keeps to
            // the fielder's new position, and the run-or-throw decision is made even in the frame
            // where he arrives and changes to 69.
            if (tag_or_force(f)) break;
            straight_step(f);
            ball_follows_fielder(f);
            if (arrived(f)) {
                snap_and_stop(f);
                m.action = HOLDING;
            }
            step_sequence(f);
            decide_run_or_throw(f);
            break;
        case DIVE_RUN:
            step_sequence(f);
            straight_step(f);
            screen_check(f);
            stop_on_event_125(f);
            if (event_is_set(EV_LEAP_ENDS)) {
                // The dive interrupted a run, so he sets off again for the same target. Action 131
                // suits this because standing_step keeps moving a fielder who has not arrived.
                move_actor_to(run_speed_of(f), f, m.target_x, 0, m.target_z);
                m.action = STANDING;
                if (m.role >= 1 && m.role <= 9 && !arrived(f)) pose_for_run(f, 0);
                clear_event(EV_LEAP_ENDS);
            }
            break;
        case RECOVERING:
            recovering_step(f);
            break;
        case AUTO_FIELDER:
            auto_fielder_step(f);
            break;
        default:
            break;
    }
}

// Until the actors' own version: the outfielders' entry as the on-field
// services describe it.
void outfielder_update(Actor* outfielder) {
    // There is no return here, so the action set by being sent home is already used in this same
    // frame.
    if (event_is_set(EV_TO_POSITIONS)) send_fielder_home(outfielder);
    // Action 69 bypasses the shared case, so an outfielder with the ball goes straight to the
    // run-or-throw decision, without the tag attempt or the end of play when nobody is running.
    if (outfielder->motion->action == HOLDING) {
        decide_run_or_throw(outfielder);
        step_sequence(outfielder);
        return;
    }
    fielder_update(outfielder);
}

void center_field_update(Actor* outfielder) { outfielder_update(outfielder); }

void left_field_update(Actor* outfielder) { outfielder_update(outfielder); }

