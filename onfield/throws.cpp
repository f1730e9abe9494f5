/*
 * Turns the moment a fielder has the ball into one order for him: end the play, step on a base,
 * chase a runner or throw. Control enters at decide_run_or_throw, which gathers the runners by
 * base and passes the open cases to choose_throw. That picks a runner and a target base, then
 * weighs a tag, a rundown and a throw. Throws go out through throw_to_base. played_runner_id
 * carries the runner being played from one decision to the next, and the alternative assignments
 * are rewritten when a fielder leaves a base to chase. The relay position and the segment geometry
 * stand apart from this path.
 */
#include "onfield/throws.h"

#include <cstdlib>

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "onfield/actors.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/count.h"
#include "onfield/fielding.h"
#include "onfield/flight.h"
#include "onfield/helpers.h"
#include "onfield/movement.h"
#include "onfield/pitcher.h"
#include "onfield/play_flow.h"
#include "onfield/side_change.h"

namespace {

constexpr int32_t BASE_PATH = 1080;
constexpr int16_t MOUND = 513;
constexpr uint16_t STANDING = 131, CHASING_RUNNER = 206, OFF_FIELD = 100, SET_GOING = 142;
constexpr int32_t OVER_ARM_RANGE = 12;
constexpr int32_t NEAR_HOME = 1381, INFIELD_THROW = 1921, ON_BASE = 60, LEAD_OFF = 270;
constexpr int32_t COVER_NEAR = 600, TAG_RANGE = 48, RUNDOWN_MARGIN = 28;
constexpr int SLOT_RIGHT_FIELD = 6;
constexpr uint8_t LEAD_UP_TO_THIRD = 7, LEAD_UP_TO_HOME = 8;

// Both differences are cut to 16 bits before measuring, so they must lie within -32768..32767.
int32_t approx(int32_t dx, int32_t dz) { return approx_distance(static_cast<int16_t>(dx), static_cast<int16_t>(dz)); }

int32_t distance_between(const Actor* a, const Actor* b) {
    return approx(a->motion->x - b->motion->x, a->motion->z - b->motion->z);
}

int32_t from_home(const Actor* a) { return approx(a->motion->x, a->motion->z); }

// Null outside slots 0..3, so a caller may ask for base 4 or for the slot before a base without a
// check of its own.
const Actor* slot_of(const RunnersByBase* runners, int k) { return k >= 0 && k < 4 ? runners->slot[k] : nullptr; }

// Base numbers 1..4 in a ring.
int wrap_base(int b) { return b > 4 ? b - 4 : b < 1 ? b + 4 : b; }

int slot_of_fielder(const Actor* f) { return position_of_actor(f); }

// An actor without a fielder slot comes back as 19 and is ignored, which keeps the write inside
// slots 0..8.
void set_alt(const Actor* f, uint32_t code) {
    const int slot = slot_of_fielder(f);
    if (slot >= 0 && slot <= 8) fielder_alt_assignment[slot] = code;
}

}  // namespace

int point_in_segment_box(int16_t px, int16_t pz, int16_t ax, int16_t az, int16_t bx, int16_t bz) {
    const bool in_x = ax <= bx ? px >= ax && px <= bx : px >= bx && px <= ax;
    const bool in_z = az <= bz ? pz >= az && pz <= bz : pz >= bz && pz <= az;
    return in_x && in_z ? 1 : 0;
}

// The foot is A plus d * dot / L squared, with L the approximate length. For A (0, 0), B (100, 0),
// P (30, 40) and L 100, dot is 3000 and the foot is x = 100 * 3000 / 10000 = 30, z = 0.
void project_point_on_line(int16_t px, int16_t pz, int16_t ax, int16_t az, int16_t bx, int16_t bz, int16_t* out_x,
                           int16_t* out_z) {
    const int64_t dx = int64_t{bx} - ax, dz = int64_t{bz} - az;
    const int64_t l = approx(static_cast<int32_t>(dx), static_cast<int32_t>(dz));
    // Coinciding ends would otherwise divide by zero below.
    if (l == 0) {
        *out_x = ax;
        *out_z = az;
        return;
    }
    // d x dot is about L cubed: past 32 bits on a flight-long segment.
    const int64_t dot = (int64_t{px} - ax) * dx + (int64_t{pz} - az) * dz;
    *out_x = static_cast<int16_t>(ax + dx * dot / (l * l));
    *out_z = static_cast<int16_t>(az + dz * dot / (l * l));
}

int clip_point_to_segment(int16_t px, int16_t pz, int16_t ax, int16_t az, int16_t bx, int16_t bz, int16_t* out_x,
                          int16_t* out_z) {
    int16_t qx, qz;
    project_point_on_line(px, pz, ax, az, bx, bz, &qx, &qz);
    if (point_in_segment_box(qx, qz, ax, az, bx, bz)) {
        *out_x = qx;
        *out_z = qz;
        return 2;
    }
    // Nearness is measured from the projection, not from P itself, and a tie goes to B.
    if (approx(qx - bx, qz - bz) <= approx(qx - ax, qz - az)) {
        *out_x = bx;
        *out_z = bz;
        return 3;
    }
    *out_x = ax;
    *out_z = az;
    return 1;
}

// Adds the paths already completed, the distance from the last base and the run to come, then
// counts whole paths. With base code 3 (one path done), 540 past first, speed 2560 and 100 ticks,
// the run is 2560 * 70 / 256 = 700, so (540 + 1080 + 700) / 1080 = 2.
int runner_projected_base(const Actor* runner, int32_t ticks) {
    const ActorMotion& m = *runner->motion;
    const int i = m.base_code / 2;
    int16_t sx = 0, sz = 0;
    // With no base reached yet, the start stays at home, the origin.
    if (i != 0) base_position(i, &sx, &sz);
    const int16_t run = static_cast<int16_t>((int64_t{run_speed_of(runner)} * (ticks * 70 / 100)) >> 8);
    const int32_t paths = (approx(m.x - sx, m.z - sz) + i * BASE_PATH + run) / BASE_PATH;
    return paths > 3 ? 4 : paths;
}

int relay_target_base(const int32_t ticks[5]) {
    const Actor* runner = lead_runner_up_to(LEAD_UP_TO_HOME);
    if (!runner) {
        if (!batter_actor || batter_actor->motion->action == OFF_FIELD) return 0;
        runner = batter_actor;
    }
    // Home is tried first, so the furthest base that fits wins. A runner projected to have covered
    // 2 paths by ticks[3] is on the path into third, since 2 + 1 = 3.
    for (int b = 4; b >= 1; --b)
        if (runner_projected_base(runner, ticks[b]) + 1 == b) return b;
    return 0;
}

void take_relay_position(Actor* me) {
    ActorMotion& m = *me->motion;
    const uint32_t my_speed = run_speed_of(me);
    const Actor* f = fielder_by_index(catch_candidates[0].slot);
    if (!f) {
        // Nobody is expected to take the ball: he holds where he is.
        send_actor_to(my_speed, me, m.x, m.z, STANDING);
        return;
    }
    const int16_t kx = catch_candidates[0].x, kz = catch_candidates[0].z;
    const ActorMotion& fm = *f->motion;
    const int32_t t_run = approx(kx - fm.x, kz - fm.z) / static_cast<int32_t>(run_speed_of(f) >> 8);
    int32_t ticks[5] = {0, 0, 0, 0, 0};
    for (int b = 1; b <= 4; ++b) {
        const int32_t d = distance_to_base_spot(f, b);
        // The estimate for a base is the fielder's run to the ball plus his throw, with 12 ticks
        // more when the base is beyond his arm. The distance is taken from where he stands now,
        // not from the catch point.
        ticks[b] = throw_time(f, d) + t_run + (d > arm_range_of(f) ? OVER_ARM_RANGE : 0);
    }
    int16_t bx, bz;
    base_position(relay_target_base(ticks), &bx, &bz);
    const int32_t mx = (kx + bx) / 2, mz = (kz + bz) / 2;
    const int64_t dx = kx - bx, dz = kz - bz;
    const int64_t l = approx(static_cast<int32_t>(dx), static_cast<int32_t>(dz));
    // How far the relay man can run before the ball is taken. Below 1 he keeps his place.
    const int32_t reach = static_cast<int32_t>((int64_t{my_speed} * t_run) >> 8);
    int32_t tx = m.x, tz = m.z;
    if (reach >= 1) {
        const int64_t dot = (int64_t{m.x} - bx) * dx + (int64_t{m.z} - bz) * dz;
        int64_t px = bx, pz = bz;
        // k is how far along the line from the base towards the catch his own foot point lies.
        // Under one whole unit the foot is left at the base itself.
        if (l != 0 && std::llabs(dot) >= l) {
            const int64_t k = dot / l;
            px = bx + dx * k / l;
            pz = bz + dz * k / l;
        }
        const int32_t dp = approx(static_cast<int32_t>(px - m.x), static_cast<int32_t>(pz - m.z));
        if (reach > dp) {
            const int16_t a = fixed_acos(static_cast<int16_t>(dp), static_cast<int16_t>(reach));
            const int64_t s = fixed_sin_mul(static_cast<int16_t>(90 - a), static_cast<int16_t>(reach));
            int64_t qx = px, qz = pz;
            if (l != 0) {
                qx = px + dx * s / l;
                qz = pz + dz * s / l;
            }
            // The point on the line is used just when it is nearer home than the halfway point
            // between catch and base; otherwise he goes to halfway.
            if (approx(static_cast<int32_t>(qx), static_cast<int32_t>(qz)) < approx(mx, mz)) {
                tx = static_cast<int32_t>(qx);
                tz = static_cast<int32_t>(qz);
            } else {
                tx = mx;
                tz = mz;
            }
        } else {
            // He cannot reach the line in time, so he goes part of the way to it: with reach 100
            // and dp 400, a quarter. Here dp is at least reach, hence at least 1, and the division
            // holds.
            tx = static_cast<int32_t>(m.x + (px - m.x) * reach / dp);
            tz = static_cast<int32_t>(m.z + (pz - m.z) * reach / dp);
        }
    }
    send_actor_to(my_speed, me, static_cast<int16_t>(tx), static_cast<int16_t>(tz), STANDING);
}

void throw_to_base(Actor* fielder, int base, uint32_t flag) {
    // A fielder who throws out of a chase also gets the base's code as his alternative assignment.
    // This branch returns early, so the catcher's redirection below does not touch a catcher in a
    // chase.
    if (fielder->motion->action == CHASING_RUNNER) {
        set_up_throw(fielder, base, flag);
        set_alt(fielder, base_assignment_code(base, 0));
        return;
    }
    if (fielder == catcher_actor && program_state == PS_HUMAN_BATS && play_phase == 2) {
        const Actor* lead = lead_runner_up_to(LEAD_UP_TO_THIRD);
        // Codes above 5 mean third base or the path beyond it. With the lead runner there, the
        // catcher's throw goes to the pitcher whatever base was asked for.
        if (lead && lead->motion->base_code > 5) base = BASE_PITCHER;
    }
    set_up_throw(fielder, base, flag);
}

int decide_run_or_throw(Actor* fielder) {
    if (outs >= 3) return 0;
    const int fb = fielder_base(fielder);
    RunnersByBase runners;
    steal_candidates(&runners);
    // Near home with the runners settled the play ends at once, unless the fielder is at a base
    // whose own runner is off it.
    if (program_state == PS_HUMAN_BATS && runners_settled(1) && from_home(fielder) < NEAR_HOME) {
        if (fb >= 1 && fb <= 3 && runners.slot[fb] && runners.slot[fb]->motion->off_base)
            choose_throw(&runners, fielder);
        else
            end_play_now();
    } else if (fb < 1) {
        choose_throw(&runners, fielder);
    } else if (runners.count == 0) {
        // Nobody to play on: the ball goes back to the pitcher, and a pitcher who already has it
        // does nothing.
        if (fielder != pitcher_actor) throw_to_base(fielder, BASE_PITCHER, 1);
    } else if (play_at_base(&runners, fb, nullptr, nullptr) && distance_to_base_spot(fielder, fb) <= ON_BASE) {
        run_ball_to_base(fielder, fb);
    } else {
        choose_throw(&runners, fielder);
    }
    return 1;
}

// Works down a ladder in which the first rung that applies gives the order: special phases, the
// two-out play, the search for a runner who can be beaten, the fallback throw, then tag, rundown
// or plain throw.
void choose_throw(const RunnersByBase* runners, Actor* fielder) {
    const ActorMotion& fm = *fielder->motion;
    const int fb = fielder_base(fielder);
    const uint32_t on_mound = fielder == pitcher_actor && fm.x == MOUND && fm.z == MOUND ? 1 : 0;

    if (play_phase == 3 || play_phase == 4) {
        if (play_phase == 3 && ball_off_field()) {
            throw_to_base(fielder, BASE_PITCHER, 0);
            return;
        }
        if (runners->count == 0) {
            const bool batter_gone = !batter_actor || batter_actor->motion->action == OFF_FIELD;
            throw_to_base(fielder, batter_gone ? BASE_PITCHER : BASE_FIRST, 0);
            return;
        }
    }

    // Any base where he beats a runner will do here. When there is none (-1), the ordinary search
    // below still runs.
    if (outs == 2) {
        const int b = two_out_play_base(runners, fielder, fb);
        if (b >= 0) {
            if (b == fb)
                run_ball_to_base(fielder, b);
            else
                throw_to_base(fielder, b, on_mound);
            return;
        }
    }

    int target = -1, first_slot = 0, last_k = -1;
    // From the lead runner back. Slot 0 is not looked at here; the batter is covered by the plays
    // at first further down.
    for (int k = 3; k >= 1; --k) {
        Actor* r = runners->slot[k];
        if (!r) continue;
        ActorMotion& rm = *r->motion;
        const bool on_base = !(rm.base_code & 1);
        if (on_base && !rm.off_base) continue;
        // A runner caught within 270 of his base with a lead is made to go: code 4, on second,
        // becomes 5, on the path to third. The phase changes to 2 and the coverage is set again
        // just once, by the first such runner.
        if (rm.off_base && (play_phase == 0 || play_phase == 2) && rm.base_code >= 2 &&
            distance_to_base_spot(r, rm.base_code / 2) < LEAD_OFF) {
            rm.action = SET_GOING;
            set_runner_base_code(r, static_cast<uint8_t>(rm.base_code + 1));
            if (play_phase != 2) {
                play_phase = 2;
                set_base_coverage(19);
            }
        }
        // Remembers the base ahead of the foremost runner in play, for the fallback throw when
        // nobody can be beaten.
        if (first_slot == 0) first_slot = k + 1;
        int32_t t = 0;
        const int to = runner_choice(runners, k, &t);
        const int32_t tt = throw_time(fielder, distance_to_base_spot(fielder, to));
        if (to == fb) {
            target = to;
            last_k = k;
            break;
        }
        // A throw slightly later than t is still accepted: against t = 50, 59 ticks passes and 60
        // does not.
        if (tt < t + 10) {
            last_k = k;
            // A runner heading back to k draws the throw there just when throw_ahead_ok agrees;
            // otherwise the ball goes to the base in front of him.
            target = to == k && throw_ahead_ok(runners, fielder, k) ? k : k + 1;
            break;
        }
    }

    // No runner can be beaten. From close in, the order is a play at first, the base ahead of the
    // foremost runner in play, the pitcher, and the end of the play if the pitcher has the ball.
    // From further out it goes to second, or to first for the right fielder with a play there.
    if (target < 1) {
        if (from_home(fielder) < INFIELD_THROW) {
            if (!play_at_base(runners, BASE_FIRST, nullptr, nullptr)) {
                if (first_slot >= 1)
                    throw_to_base(fielder, first_slot, 1);
                else if (fielder != pitcher_actor)
                    throw_to_base(fielder, BASE_PITCHER, 1);
                else
                    end_play_now();
            } else if (fb == BASE_FIRST) {
                run_ball_to_base(fielder, BASE_FIRST);
            } else {
                throw_to_base(fielder, BASE_FIRST, 1);
            }
        } else if (slot_of_fielder(fielder) == SLOT_RIGHT_FIELD && play_at_base(runners, BASE_FIRST, nullptr, nullptr)) {
            throw_to_base(fielder, BASE_FIRST, 1);
        } else {
            throw_to_base(fielder, BASE_SECOND, 1);
        }
        return;
    }

    // last_k is set together with target, so this slot holds a runner.
    Actor* r = runners->slot[last_k];
    if (last_k + 1 == fb && play_at_base(runners, fb, nullptr, nullptr)) {
        run_ball_to_base(fielder, fb);
        return;
    }
    // A tag comes before any throw. A fielder in a chase first tries the nearest runner within 48,
    // whoever he is, then the chosen one.
    if (fm.action == CHASING_RUNNER && tag_nearest_runner(fielder, TAG_RANGE)) return;
    if (try_tag(fielder, r)) return;
    const int free = runner_is_free(runners, last_k, 1, 1);
    const int rd = rundown_base(fielder, runners, last_k);
    // The end of the runner's path opposite the rundown base.
    const int alt = rd == last_k ? last_k + 1 : last_k;
    if (!free) {
        if (!play_at_base(runners, fb, nullptr, nullptr) && rd > 0) {
            chase_or_cover(fielder, r, rd);
            return;
        }
    } else {
        if (last_k + 1 == fb) played_runner_id = r->motion->player_id;
        if (rd > 0) {
            // He runs at the runner when the throw would go to the rundown base anyway, or when a
            // throw to the other end would still beat the runner there by more than 28 ticks.
            if (target == rd ||
                throw_time(fielder, distance_to_base_spot(fielder, alt)) + RUNDOWN_MARGIN < runner_time_to_base(r, alt)) {
                chase_or_cover(fielder, r, rd);
                return;
            }
        }
    }
    throw_to_base(fielder, target, on_mound);
}

int two_out_play_base(const RunnersByBase* runners, Actor* fielder, int fb) {
    const int nb = nearest_base(fielder->motion->x, fielder->motion->z, nullptr);
    const int next = wrap_base(nb + 1), prev = wrap_base(nb - 1), after = wrap_base(next + 1);
    const bool next_first = distance_to_base_spot(fielder, next) < distance_to_base_spot(fielder, prev);
    // Nearest base first, then the nearer of its neighbours, the other one, and the base opposite.
    // Nearest to first, that is 1, then 2 and 4 in order of distance, then 3.
    const int order[4] = {nb, next_first ? next : prev, next_first ? prev : next, after};
    for (int b : order) {
        uint32_t returning = 0, force = 0;
        if (!play_at_base(runners, b, &returning, &force)) continue;
        const int32_t t_ret = returning ? runner_time_to_base(slot_of(runners, b), b) : 0;
        const int32_t t_force = force ? runner_time_to_base(slot_of(runners, b - 1), b) : 0;
        int32_t t_me = b == fb ? runner_time_to_base(fielder, b) : throw_time(fielder, distance_to_base_spot(fielder, b));
        // He must win by more than 4 ticks: 35 against a runner's 40 passes as 39, 36 does not.
        t_me += 4;
        if (t_me < t_ret || t_me < t_force) return b;
    }
    return -1;
}

int throw_ahead_ok(const RunnersByBase* runners, Actor* fielder, int k) {
    if (!runner_is_free(runners, k, 1, 0)) return 1;
    const Actor* r = slot_of(runners, k);
    if (!r) return 0;
    const int32_t t_r = runner_time_to_base(r, k + 1);
    const Actor* h = nearest_fielder_to_base(k);
    if (!h) return 0;
    // Judges the throw as a relay: to base k, then on to k + 1 by the fielder nearest k. Unless
    // both legs beat the runner to k + 1 by more than 10 ticks, the throw behind him is refused.
    const int32_t t_relay = throw_time(fielder, distance_to_base_spot(fielder, k)) +
                            throw_time(h, distance_to_base_spot(h, k + 1));
    if (t_relay + 10 >= t_r) return 0;
    if (play_phase == 0 && fielder == pitcher_actor) return 1;
    // Beyond the pitcher's own throw in phase 0, the runner must be the one already being played.
    // From third he must also be moving back: home is at z = 0, so a positive vel_z leads away
    // from it.
    return r->motion->player_id == played_runner_id && (k < 3 || r->motion->vel_z >= 1) ? 1 : 0;
}

int rundown_base(Actor* fielder, const RunnersByBase* runners, int k) {
    const Actor* r = slot_of(runners, k);
    if (!r) return -1;
    const int32_t d_fr = distance_between(fielder, r);
    const int32_t d_rk = distance_to_base_spot(r, k), d_fk = distance_to_base_spot(fielder, k);
    const int32_t d_rn = distance_to_base_spot(r, k + 1), d_fn = distance_to_base_spot(fielder, k + 1);
    // The fielder must stand roughly between the runner and the base: nearer to both than the
    // runner is to the base, with the way through him under one and a half times the direct one.
    // With the runner 600 from base k and the fielder 300 from each, 600 < 900 gives k.
    if (k != 0 && d_rk > d_fk && d_rk > d_fr && d_rk * 3 / 2 > d_fr + d_fk) return k;
    if (d_fn < d_rn && d_fr < d_rn && d_fr + d_fn < d_rn * 3 / 2) return k + 1;
    const int fb = fielder_base(fielder);
    return fb == k || fb == k + 1 ? fb : -1;
}

void chase_runner(Actor* fielder, Actor* runner) {
    // The aim is the runner's position at this moment, without any lead.
    send_actor_to(run_speed_of(fielder), fielder, runner->motion->x, runner->motion->z, CHASING_RUNNER);
    frame_play_at(fielder->motion->x, fielder->motion->z);
}

void chase_or_cover(Actor* fielder, Actor* runner, int base) {
    // Recorded first because throw_ahead_ok later favours a throw on this same runner.
    played_runner_id = runner->motion->player_id;
    const int slot = slot_of_fielder(fielder);
    uint32_t code = ASSIGN_NOTHING;
    if (slot >= 0 && slot <= 8) {
        code = fielder_alt_assignment[slot];
        // Keep and hold name no task of their own, so the current assignment decides.
        if (code == ASSIGN_KEEP || code == ASSIGN_HOLD) code = fielder_assignment[slot];
    }
    // A fielder not bound to cover a base is free to chase. The test relies on the cover codes
    // from first to home being consecutive.
    if (code < ASSIGN_COVER_FIRST || code > ASSIGN_COVER_HOME) {
        chase_runner(fielder, runner);
        return;
    }
    int32_t distance = 0;
    Actor* h = nearest_free_fielder_to_base(base, &distance, 0);
    if (h) back_up_base(h, base);
    // A covering fielder stays out of the chase when his replacement is 600 or more away. The
    // replacement has already been sent to back up the base.
    if (distance >= COVER_NEAR) return;
    set_alt(fielder, ASSIGN_CHASING_RUNNER);
    chase_runner(fielder, runner);
    if (!h) return;
    set_alt(h, base_assignment_code(base, 1));
    cover_base(h, base, 1);
}
