/*
 * Works out each step whether a batted ball will be caught before it bounces and, when the human
 * is fielding, gives the computer's runners their orders. runner_ai_step answers the fly question
 * first, then makes its passes in a fixed order: a decision per list slot, an estimate of who will
 * have the ball and when, a race against the throw for the runners left at BEAT_THROW, and the
 * orders. The helpers turn distances into ticks so that ball, fielder and runner can be compared.
 * The passes share runner_decisions, which keeps its last values when a step returns early.
 */
#include "onfield/runner_ai.h"

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "league/players.h"
#include "onfield/actors.h"
#include "onfield/anim.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/field_helpers.h"
#include "onfield/fielding.h"
#include "onfield/flight.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/scripts.h"
#include "onfield/pitcher.h"
#include "onfield/throws.h"
#include <cstdlib>

int32_t fly_catch_expected;
int32_t fly_ticks_left;
int32_t runner_decisions[4];

namespace {

constexpr int32_t GRAVITY = 110;  // 1/256 inch per tick per tick
constexpr uint8_t ANIM_PICK_UP = 76, ANIM_THROW = 60, ANIM_TURN = 121;
// A runner with 719 inches or less to go is sent on whatever the throw does. 540 is half of the
// 1080 inches between bases.
constexpr int32_t RACE_LIMIT = 719, APART = 540;
constexpr GameEvent EV_BASE_CODE = 28;

enum Decision : int32_t { NONE = 0, ADVANCE = 1, GO_BACK = 2, BEAT_THROW = 3, HOLD_PART_WAY = 4 };

// Whole inches per tick: velocities of 3 and 4 give 5, which still counts as slow. A nearly still
// ball gives 0, so callers must test before dividing.
int32_t horizontal_speed(const Actor* ball) {
    const ActorMotion& m = *ball->motion;
    return static_cast<int32_t>(isqrt(static_cast<uint32_t>(int32_t{m.vel_x} * m.vel_x + int32_t{m.vel_z} * m.vel_z)));
}

int32_t dist(int16_t ax, int16_t az, int16_t bx, int16_t bz) {
    return approx_distance(static_cast<int16_t>(ax - bx), static_cast<int16_t>(az - bz));
}

Actor* fielder_of_slot(int32_t slot) {
    if (slot < 0 || slot > 8) return nullptr;
    return *actor_role(slot + 1)->global;
}

// Along the base paths, how far the runner has come from home.
int32_t path_progress(const Actor* r) {
    const ActorMotion& m = *r->motion;
    // Home is the origin, first lies along x and third along z, with 1080 inches to a leg. A
    // runner with base code 3 and z 400 has come 1080 + 400 = 1480.
    switch (m.base_code / 2) {
        case 0: return m.x;
        case 1: return 1080 + m.z;
        case 2: return 2160 + (1080 - m.x);
        default: return 3240 + (1080 - m.z);
    }
}

// The man expected to make the next throw, where he makes it from, and the ticks before he can.
struct Receiver {
    Actor* fielder;
    int16_t x, z;
    int32_t ticks;
};

Receiver find_receiver() {
    Receiver r{nullptr, 0, 0, 0};
    const ActorMotion& b = *ball_actor->motion;
    if (b.action == BALL_THROWN) {
        // The named receiver is used only if his role is in range and filled; otherwise the
        // fielder nearest the throw's target stands in, and failing him the catcher.
        if (throw_receiver_role >= 1 && throw_receiver_role <= 44 && actor_role(throw_receiver_role)->global &&
            *actor_role(throw_receiver_role)->global) {
            r.fielder = *actor_role(throw_receiver_role)->global;
            r.x = r.fielder->motion->x;
            r.z = r.fielder->motion->z;
        } else {
            r.x = b.target_x;
            r.z = b.target_z;
            r.fielder = nearest_fielder(r.x, r.z);
            if (!r.fielder) r.fielder = catcher_actor;
        }
        // The path points not yet flown are the ticks until the ball arrives.
        r.ticks = static_cast<int32_t>(ball_path_count) - flight_tick;
        if (r.ticks < 0) r.ticks = 0;
        return r;
    }
    // A fielder already holding the ball keeps ticks at 0, so only his throw counts.
    if (Actor* owner = ball_owner_actor(); owner && ball_owner_role >= 1 && ball_owner_role <= 9) {
        r.fielder = owner;
        r.x = owner->motion->x;
        r.z = owner->motion->z;
        return r;
    }
    r.fielder = fielder_for_ground_ball(horizontal_speed(ball_actor) <= 5, &r.x, &r.z, &r.ticks);
    // The search gives the time to reach the ball; picking it up and throwing must be added before
    // the race is fair.
    r.ticks += anim_duration(ANIM_PICK_UP) + anim_duration(ANIM_THROW);
    return r;
}

}  // namespace

int32_t hang_ticks(int32_t height, int32_t velocity) {
    if (height <= 0) return 0;
    // Height goes to 1/256 inch to match the velocity. From 1 inch at rest the values run 256,
    // 256, 146, so the answer is 2 ticks.
    int32_t h = height * 256, v = velocity, ticks = 0;
    while (h >= 256 && ticks < 10000) {
        h += v;
        v -= GRAVITY;
        ++ticks;
    }
    return ticks;
}

int32_t ticks_to_spot(const Actor* fielder, int16_t x, int16_t z, int32_t extra) {
    const uint32_t speed = run_speed_of(fielder);
    // A speed of 0 would divide by zero; the answer 0 reads as already there.
    if (!speed) return 0;
    // Run speed is in 1/256 inch per tick: 360 inches at 768 takes 120 ticks. A negative extra can
    // make the result negative for a fielder already close.
    const int32_t d = dist(fielder->motion->x, fielder->motion->z, x, z) + extra;
    return static_cast<int32_t>(int64_t{d} * 256 / speed);
}

int can_catch_fly(const Actor* fielder, int32_t* ticks) {
    // With no fielder, neither *ticks nor fly_ticks_left is written.
    if (!fielder) return 0;
    const ActorMotion& b = *ball_actor->motion;
    // The first candidate sets the ball's line for whichever fielder is asked about.
    const CatchCandidate& c = catch_candidates[0];
    int16_t px, pz;
    clip_point_to_segment(fielder->motion->x, fielder->motion->z, b.x, b.z, c.x, c.z, &px, &pz);
    const FlightPoint& l = predicted_landing;
    // A landing point nearer home than the meeting point means the ball would be down before it
    // got there, so the landing point is used.
    if (approx_distance(l.x, l.z) < approx_distance(px, pz)) {
        px = l.x;
        pz = l.z;
    }
    const int32_t fielder_ticks = ticks_to_spot(fielder, px, pz, 0);
    const int32_t h = horizontal_speed(ball_actor);
    // A ball with no sideways speed is timed by its fall to 114 inches; at or below that height
    // the time is 0.
    const int32_t ball_ticks = h > 0 ? dist(b.x, b.z, px, pz) / h
                                     : hang_ticks(b.y - 114, int32_t{b.vel_y} * 256 + b.vel_frac_y);
    // The fielder may be up to 7 ticks late: with the ball due in 40 ticks he may take 47, but not
    // 48.
    const bool catchable = ball_ticks + 7 >= fielder_ticks;
    fly_ticks_left = catchable ? ball_ticks : 0;
    if (ticks) *ticks = ball_ticks;
    return catchable ? 1 : 0;
}

Actor* fielder_for_ground_ball(bool slow, int16_t* x, int16_t* z, int32_t* ticks) {
    const ActorMotion& b = *ball_actor->motion;
    // A slow ball is fetched where it is now, a faster one where it is predicted to stop or meet
    // the wall. The nearest man to that point is the fallback.
    const int16_t rx = slow ? b.x : predicted_wall_or_rest.x, rz = slow ? b.z : predicted_wall_or_rest.z;
    Actor* n = nearest_fielder(rx, rz);
    const int32_t n_ticks = n ? ticks_to_spot(n, rx, rz, -36) : 0;
    const int32_t h = horizontal_speed(ball_actor);
    if (h > 0) {
        const int32_t ball_from_home = approx_distance(b.x, b.z);
        for (const CatchCandidate& c : catch_candidates) {
            Actor* f = fielder_of_slot(c.slot);
            if (!f) continue;
            // A candidate point within 73 inches of the ball counts as reached, so the search ends
            // with no wait.
            if (dist(c.x, c.z, b.x, b.z) <= 73) {
                *x = b.x;
                *z = b.z;
                *ticks = 0;
                return f;
            }
            const int32_t cd = approx_distance(c.x, c.z);
            // The ball has already passed points no farther from home than itself.
            if (cd <= ball_from_home) continue;
            // On the ball's line from home at the candidate's distance.
            const int32_t scale = approx_distance(c.x, c.z);
            const int16_t lx = static_cast<int16_t>(scale ? int64_t{c.x} * cd / scale : c.x);
            const int16_t lz = static_cast<int16_t>(scale ? int64_t{c.z} * cd / scale : c.z);
            // Takes the speed as constant: from 300 to 900 inches at 12 per tick is 50 ticks.
            const int32_t ball_ticks = (cd - ball_from_home) / h;
            const int32_t f_ticks = ticks_to_spot(f, lx, lz, -36);
            // Once the fallback man would be quicker to his point than this candidate to his, the
            // remaining candidates are not tried.
            if (n_ticks < f_ticks) break;
            if (ball_ticks >= f_ticks) {
                *x = lx;
                *z = lz;
                *ticks = f_ticks;
                return f;
            }
        }
    }
    *x = rx;
    *z = rz;
    *ticks = n_ticks;
    // Null when there is no nearest fielder; *ticks is then 0.
    return n;
}

void runner_ai_step() {
    fly_catch_expected = 0;
    if (play_phase == 1 && runners_settled(0)) end_play_now();  // the award is over
    if (!ball_actor || play_phase == 0 || play_phase == 1) return;
    const uint16_t bs = ball_actor->motion->action;
    if (bs == BALL_HOME_RUN || bs == BALL_GROUND_RULE || outs >= 3) return;
    // Until the batter offers at the pitch there is nothing to decide.
    if (pitch_in_flight() && !batter_offered) return;
    // The fly test.
    if (bs == BALL_BATTED && !ball_has_bounced && outs < 2) {
        // This runs with fewer than two outs; with two, a catch ends the half, so runners lose
        // nothing by going.
        Actor* f = nearest_fielder(predicted_landing.x, predicted_landing.z);
        bool f_is_candidate = false;
        for (const CatchCandidate& c : catch_candidates) {
            Actor* cand = fielder_of_slot(c.slot);
            if (cand == f) f_is_candidate = true;
            // Testing stops at the first success, because another call would overwrite
            // fly_ticks_left.
            if (!fly_catch_expected && cand && can_catch_fly(cand, nullptr)) fly_catch_expected = 1;
        }
        if (!fly_catch_expected && !f_is_candidate && can_catch_fly(f, nullptr)) fly_catch_expected = 1;
    }
    // The fly flag above is set whichever side bats; the orders below are for computer runners
    // only.
    if (program_state != PS_HUMAN_FIELDS) return;
    const bool slow = bs == BALL_BATTED && horizontal_speed(ball_actor) <= 5;
    // A runner waiting part way (142) on a ball that was not caught has nobody
    // else to send him on or back.
    const bool in_the_air = bs == BALL_BATTED && !ball_has_bounced;
    bool part_way = false;
    for (const Actor* r : runner_slots)
        if (r && r->motion->action == 142 && !in_the_air) part_way = true;
    // Without one of these four reasons to think again, runners carry on with the orders they
    // have.
    if (!fly_catch_expected && !slow && !part_way && !event_is_set(EV_BASE_CODE)) return;
    RunnersByBase list;
    if (steal_candidates(&list) == 0) return;
    // 1. The decisions by slot.
    int chain = 1;
    // chain stays 1 while the slots from 0 up are filled, so each runner is pushed on by the one
    // behind. An empty slot breaks it.
    for (int k = 0; k < 4; ++k) {
        Actor* r = list.slot[k];
        int32_t& d = runner_decisions[k];
        if (!r) {
            d = NONE;
            chain = 0;
            continue;
        }
        ActorMotion& m = *r->motion;
        // This must come before the 219 test below, so that a batted ball puts the runner through
        // the ordinary decisions.
        if (m.action == 219 && bs == BALL_BATTED) m.action = 79;
        const bool batter = base_occupants[0] != NO_PLAYER && m.player_id == base_occupants[0];
        const int base = m.base_code / 2;
        if (m.action == 219) {
            d = ADVANCE;
        } else if (batter) {
            // The batter must run to first. Beyond it he tries for more only if the next slot is
            // empty or its runner is 540 inches away: at 1300 against 1700 he goes back.
            if (m.base_code <= 1)
                d = ADVANCE;
            else if (k == 3)
                d = BEAT_THROW;
            else if (base < k)
                d = ADVANCE;
            else if (k + 1 > 3 || !list.slot[k + 1])
                d = BEAT_THROW;
            else
                d = std::abs(path_progress(r) - path_progress(list.slot[k + 1])) >= APART ? BEAT_THROW : GO_BACK;
        } else if (!m.must_return && !runners_stay) {
            if (!fly_catch_expected) {
                if (chain) {
                    d = ADVANCE;
                } else {
                    d = BEAT_THROW;
                    // A runner whose base is already past his slot pushes the next one on.
                    chain = k < base ? 1 : 0;
                }
            } else {
                d = HOLD_PART_WAY;
            }
        } else {
            d = GO_BACK;
            chain = 0;
        }
    }
    // 2. Who will have the ball, and when.
    const Receiver rec = find_receiver();
    // 3. The races with the throw.
    for (int k = 3; k >= 0; --k) {
        if (runner_decisions[k] != BEAT_THROW) continue;
        Actor* r = list.slot[k];
        const int n = r->motion->base_code / 2 + 1;
        // A runner who is not free to go gives up the race and takes his steal call with him; call
        // 5 matches any slot.
        if (!runner_is_free(&list, k, 1, 1)) {
            runner_decisions[k] = GO_BACK;
            if (steal_call == k || steal_call == 5) steal_call = 0;
            continue;
        }
        const int32_t to_base = distance_to_base(r, n);
        const uint32_t speed = run_speed_of(r);
        int32_t runner_ticks = speed ? static_cast<int32_t>(int64_t{to_base} * 256 / speed) : 0;
        // A runner heading back has to turn round before he can go on.
        if (r->motion->action == 109 || r->motion->action == 144) runner_ticks += anim_duration(ANIM_TURN);
        int16_t bx, bz;
        base_position(n, &bx, &bz);
        const int32_t throw_ticks =
            rec.fielder ? throw_time(rec.fielder, dist(rec.x, rec.z, bx, bz)) + rec.ticks : 0;
        // With 800 inches to go, 100 ticks for the runner and 90 for the throw, he goes back; with
        // 700 to go he runs on regardless.
        if (rec.fielder && throw_ticks < runner_ticks && to_base > RACE_LIMIT) {
            if ((bs >= BALL_PITCH_FIRST && bs <= BALL_PITCH_LAST) || bs == BALL_THROWN_B)
                runner_decisions[k] = ADVANCE;
            else if (bs == BALL_HOME_RUN || bs == BALL_GROUND_RULE)
                runner_decisions[k] = NONE;
            else
                runner_decisions[k] = GO_BACK;
        } else {
            runner_decisions[k] = ADVANCE;
        }
    }
    // 4. The orders.
    for (int k = 0; k < 4; ++k) {
        Actor* r = list.slot[k];
        if (!r) continue;
        ActorMotion& m = *r->motion;
        switch (runner_decisions[k]) {
            case ADVANCE:
                // An order takes effect only from the listed actions; a runner in another one is
                // left to finish it.
                switch (m.action) {
                    case 80: case 110: case 112: case 172: case 183: case 210: case 211: case 212:
                        run_to_next_base(r, 79);
                        break;
                    case 109:
                        if (!m.must_return) run_to_next_base(r, 79);
                        break;
                    // While the ball is in the air, a runner waiting part way is neither sent on
                    // nor called back.
                    case 142:
                        if (!in_the_air) run_to_next_base(r, 79);
                        break;
                    default:
                        break;
                }
                break;
            case GO_BACK:
                switch (m.action) {
                    case 142:
                        if (in_the_air) break;
                        [[fallthrough]];
                    case 79: case 112: case 172: case 182: case 183: case 210: case 219:
                        return_to_base(r);
                        // Set after return_to_base so that 144 is the action that stands.
                        if (m.must_return && outs < 3) m.action = 144;
                        break;
                    case 110:
                        return_to_base(r);
                        break;
                    default:
                        break;
                }
                break;
            case HOLD_PART_WAY:
                // The low bit of base_code marks him as between bases.
                if (m.action == 79) {
                    m.action = 210;
                    m.base_code |= 1;
                }
                break;
            default:
                break;
        }
    }
}
