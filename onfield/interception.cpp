/*
 * Decides whether and where a fielder can meet the ball. can_catch_on_path and can_reach_low_ball
 * use the geometry tests to match an animation's duration against the coming points of ball_path,
 * while intercept_point and best_interceptor walk the path tick by tick and compare distance with
 * ground run. They share flight_tick as the present index and ball_path_count as the bound, so a
 * path has to be recorded first; with an empty one the two searches return fallback points.
 * fielder_go hands a fielder to the user or sends him off, through chase_ball when the ball can be
 * chased.
 */
#include "onfield/interception.h"

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "onfield/actor_pass.h"
#include "onfield/actors.h"
#include "onfield/anim.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/field_helpers.h"
#include "onfield/fielding.h"
#include "onfield/flight.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/walls.h"

namespace {

constexpr GameEvent EV_FIELDERS_REACT = 170, EV_HOME_RUN = 90;
constexpr int16_t GLOVE_RANGE = 60, ON_GROUND = 3;
constexpr int32_t NO_MARGIN = 10000;
constexpr uint8_t ANIM_START_UP = 61, ANIM_LOW_REACH = 71;
constexpr uint16_t CATCH_ON_FLY_A = 124, CATCH_ON_FLY_B = 125, CHASING = 51;

int sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

int32_t delay_of_role(int role) { return role >= 1 && role <= 9 ? fielder_reaction_delay[role - 1] : 0; }

// Ticks a fielder of the role still waits after contact (0 unless fielders are reacting).
int32_t still_waiting(int role) {
    // The result goes negative once the delay is over: a delay of 12 at 20 ticks after contact
    // gives -8, which intercept_point counts as a head start.
    return event_is_set(EV_FIELDERS_REACT) ? delay_of_role(role) - ticks_since_contact : 0;
}

int32_t distance_to(int16_t x, int16_t z, const PathPoint& p) {
    return distance_2d(static_cast<int16_t>(x - p.x), static_cast<int16_t>(z - p.z));
}

bool same_point(const PathPoint& p, const CatchCandidate& c) { return p.x == c.x && p.y == c.y && p.z == c.z; }

}  // namespace

int32_t distance_2d(int16_t dx, int16_t dz) {
    // Two squares of i16 reach 2^31: the sum is formed in 64 bits.
    const uint64_t sum = static_cast<uint64_t>(int64_t{dx} * dx) + static_cast<uint64_t>(int64_t{dz} * dz);
    return static_cast<int32_t>(isqrt(static_cast<uint32_t>(sum)));
}

int within_radius(int16_t x1, int16_t z1, int16_t x2, int16_t z2, int16_t r) {
    return distance_2d(static_cast<int16_t>(x1 - x2), static_cast<int16_t>(z1 - z2)) <= r ? 1 : 0;
}

// A thrown ball is tested against a square with its edge excluded, any other against a circle with
// its edge included. With r 60 and offsets of 50 and 50 the square accepts, but the circle
// measures 70 and refuses.
int reached(int16_t x1, int16_t z1, int16_t x2, int16_t z2, int16_t r) {
    if (ball_actor && ball_actor->motion->action == BALL_THROWN) {
        const int32_t dx = x1 - x2, dz = z1 - z2;
        return dx < r && dx > -r && dz < r && dz > -r ? 1 : 0;
    }
    return within_radius(x1, z1, x2, z2, r);
}

int ball_within(const Actor* ball, const Actor* actor, int16_t r) {
    return within_radius(ball->motion->x, ball->motion->z, actor->motion->x, actor->motion->z, r);
}

int ball_in_glove_range(const Actor* actor) {
    if (!ball_actor) return 0;
    return ball_actor->motion->y < REACHABLE_HEIGHT && ball_within(ball_actor, actor, GLOVE_RANGE) ? 1 : 0;
}

int segments_intersect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4,
                       int32_t* x, int32_t* y) {
    // Products of field coordinates pass 2^31 on long segments: 64 bits throughout.
    const int64_t a1 = int64_t{y2} - y1, b1 = int64_t{x1} - x2, e1 = int64_t{x2} * y1 - int64_t{x1} * y2;
    // r3 and r4 tell on which side of the first line the second segment's ends lie; equal signs
    // mean no crossing. Zero is an end on the line and passes, so touching counts.
    const int64_t r3 = a1 * x3 + b1 * y3 + e1, r4 = a1 * x4 + b1 * y4 + e1;
    if (r3 != 0 && r4 != 0 && sign(r3) == sign(r4)) return 0;
    const int64_t a2 = int64_t{y4} - y3, b2 = int64_t{x3} - x4, e2 = int64_t{x4} * y3 - int64_t{x3} * y4;
    const int64_t r1 = a2 * x1 + b2 * y1 + e2, r2 = a2 * x2 + b2 * y2 + e2;
    if (r1 != 0 && r2 != 0 && sign(r1) == sign(r2)) return 0;
    const int64_t den = a1 * b2 - a2 * b1;
    // Parallel lines, even overlapping ones, and segments of zero length count as no crossing, and
    // x and y stay unwritten.
    if (den == 0) return 0;
    const int64_t half = (den < 0 ? -den : den) / 2;
    // To the nearest: half the denominator added with the numerator's sign.
    auto round_div = [&](int64_t num) { return (num < 0 ? num - half : num + half) / den; };
    if (x) *x = static_cast<int32_t>(round_div(b1 * e2 - b2 * e1));
    if (y) *y = static_cast<int32_t>(round_div(a2 * e1 - a1 * e2));
    return 1;
}

int path_passes_near(int16_t x1, int16_t z1, int16_t x2, int16_t z2, int16_t px, int16_t pz, int16_t r) {
    const int16_t dx = static_cast<int16_t>(x1 - x2), dz = static_cast<int16_t>(z1 - z2);
    // A segment of length 2r is laid through (px, pz) at right angles to the ball's step; if the
    // step cuts it, the ball passes within r.
    const int16_t a = fixed_atan2(dx, dz);
    const int16_t left = wrap_degrees(a - 90), right = wrap_degrees(a + 90);
    const int32_t cx1 = px + fixed_sin_mul(left, r), cz1 = pz + fixed_cos_mul(left, r);
    const int32_t cx2 = px + fixed_sin_mul(right, r), cz2 = pz + fixed_cos_mul(right, r);
    if (segments_intersect(x1, z1, x2, z2, cx1, cz1, cx2, cz2, nullptr, nullptr)) return 1;
    if (dx > r && dz > r) return 0;
    // The crossing test misses a point just before or after the step, and a step of zero length,
    // so the ends are measured too.
    return within_radius(x1, z1, px, pz, r) || within_radius(x2, z2, px, pz, r) ? 1 : 0;
}

int can_catch_on_path(uint16_t animation, int16_t x, int16_t y, int16_t z, int16_t reach, int16_t height,
                      const Actor* fielder) {
    if (event_is_set(EV_FIELDERS_REACT) && delay_of_role(fielder->motion->role) > ticks_since_contact) return 0;
    if (!ball_actor) return 0;
    const ActorMotion& b = *ball_actor->motion;
    if (b.action == BALL_WITH_PITCHER || b.action == BALL_HELD) return 0;
    if (b.action == BALL_THROWN) {
        const int32_t dy = b.y - y;
        if (dy < height && dy > -height && reached(b.x, b.z, x, z, reach)) return 1;
    }
    const int32_t d = anim_duration(static_cast<uint8_t>(animation));
    const int32_t count = static_cast<int32_t>(ball_path_count);
    const int32_t end = flight_tick + d;
    // With flight_tick 20 and a duration of 10, the steps ending at points 21 to 29 are tested,
    // those that fall within the animation. Starting at 1 or later keeps i - 1 inside the record.
    for (int32_t i = flight_tick + 1 < 1 ? 1 : flight_tick + 1; i < end && i < count; ++i) {
        if ((animation == CATCH_ON_FLY_A || animation == CATCH_ON_FLY_B) && ball_has_bounced) return 0;
        const PathPoint &p = ball_path[i - 1], &q = ball_path[i];
        // A point below ON_GROUND ends the search, so a ball that comes up again after touching
        // down is not considered.
        if (p.y < ON_GROUND || q.y < ON_GROUND) return 0;
        const bool in_window = (p.y >= y - height && p.y <= y + height) || (q.y >= y - height && q.y <= y + height);
        if (in_window && path_passes_near(p.x, p.z, q.x, q.z, x, z, reach)) return 1;
    }
    return 0;
}

int can_reach_low_ball(uint8_t animation, const Actor* fielder, int16_t reach, int16_t height, uint32_t only_beyond) {
    if (!ball_actor || ball_actor->motion->action == BALL_GROUND_RULE || event_is_set(EV_HOME_RUN)) return 0;
    // Two recorded points at least: the test reads point j - 1.
    const int32_t count = static_cast<int32_t>(ball_path_count);
    if (count < 2) return 0;
    const ActorMotion& m = *fielder->motion;
    if (only_beyond) {
        const int32_t now = flight_tick < 0 ? 0 : flight_tick >= count ? count - 1 : flight_tick;
        const PathPoint& c = ball_path[now];
        // Distances are from home plate at (0, 0): a fielder nearer to it than the ball is
        // refused.
        if (approx_distance(m.x, m.z) < approx_distance(c.x, c.z)) return 0;
    }
    const int32_t d = anim_duration(animation);
    // The fielder is carried on at his present velocity. With duration 8 and vel_x 4 he moves 32,
    // or 44 for ANIM_LOW_REACH; the ball is read 8 ticks ahead in both cases, or at the last
    // recorded point if the path ends sooner.
    const int32_t look = d + (animation == ANIM_LOW_REACH ? 3 : 0);
    const int16_t fx = static_cast<int16_t>(m.x + m.vel_x * look), fz = static_cast<int16_t>(m.z + m.vel_z * look);
    int32_t j = flight_tick + d;
    if (j > count - 1) j = count - 1;
    if (j < 1) return 0;
    const PathPoint &p = ball_path[j - 1], &q = ball_path[j];
    if (p.y >= height && q.y >= height) return 0;
    return path_passes_near(p.x, p.z, q.x, q.z, fx, fz, reach);
}

int32_t intercept_point(int16_t start_tick, int16_t x, int16_t z, uint32_t speed, int16_t* out_x, int16_t* out_z,
                        uint16_t role, uint32_t first) {
    // Negative while he waits and starts up. With 6 ticks of animation and 4 of waiting it is -10,
    // so run is first raised at the end of the eleventh tick.
    int32_t lag = -anim_duration(ANIM_START_UP) - still_waiting(role);
    const CatchCandidate& k = catch_candidates[0];
    const bool has_k = k.slot == role - 1;
    int32_t best = NO_MARGIN, result = -1;
    uint32_t run = 0;
    const int32_t count = static_cast<int32_t>(ball_path_count);
    for (int32_t t = start_tick < 0 ? 0 : start_tick; t < count; ++t) {
        const PathPoint& p = ball_path[t];
        // His own catch point from the prediction is taken without a distance test. With `first`
        // set, an earlier low point within reach returns before it.
        if (has_k && same_point(p, k)) {
            *out_x = k.x;
            *out_z = k.z;
            return t;
        }
        if (p.y < REACHABLE_HEIGHT) {
            const int32_t d = distance_to(x, z, p);
            // Without `first`, the reachable point nearest his starting place is kept, not the
            // earliest one.
            if (d < best && d - static_cast<int32_t>(run / 256) < FIELDER_REACH) {
                *out_x = p.x;
                *out_z = p.z;
                result = t;
                best = d;
                if (first) return t;
            }
        }
        if (++lag > 0) run += speed;
    }
    // With nothing in reach the outputs become the ball's target, or (0, 0) without a ball, and
    // the result is count, one past the last path index.
    if (result >= 0) return result;
    *out_x = ball_actor ? ball_actor->motion->target_x : 0;
    *out_z = ball_actor ? ball_actor->motion->target_z : 0;
    return count;
}

Actor* best_interceptor(int16_t* out_x, int16_t* out_z, int32_t slot) {
    uint32_t speed[9];
    Actor* fielders[9];
    for (int i = 0; i < 9; ++i) {
        fielders[i] = fielder_by_index(i);
        speed[i] = fielders[i] ? run_speed_of(fielders[i]) : 0;
    }
    const bool named = slot >= 0 && slot <= 8;
    const bool reacting = event_is_set(EV_FIELDERS_REACT);
    int32_t lag = -anim_duration(ANIM_START_UP);
    if (named && reacting) lag -= fielder_reaction_delay[slot] - ticks_since_contact;
    const int32_t count = static_cast<int32_t>(ball_path_count);
    for (int32_t t = flight_tick < 0 ? 0 : flight_tick; t < count; ++t, ++lag) {
        const PathPoint& p = ball_path[t];
        // The ball is too high here, but the loop still raises lag, so this tick counts as running
        // time.
        if (p.y >= REACHABLE_HEIGHT) continue;
        Actor* best = nullptr;
        int32_t best_d = 0;
        for (int i = 0; i < 9; ++i) {
            Actor* f = fielders[i];
            if (!f) continue;
            const int32_t d = distance_to(f->motion->x, f->motion->z, p);
            int32_t start = lag;
            // With NO_INTERCEPTOR each fielder's own remaining wait is taken off here; for a named
            // slot his wait is already in lag. The named fielder is held back 5 ticks more, which
            // favours the others.
            if (slot == NO_INTERCEPTOR && reacting) start = lag - (fielder_reaction_delay[i] - ticks_since_contact);
            if (i == slot) start -= 5;
            const int32_t reach = start < 1 ? 0 : static_cast<int32_t>((int64_t{speed[i]} * lag) / 256);
            if (d - reach >= FIELDER_REACH) continue;
            if (!best || d < best_d) {
                best = f;
                best_d = d;
            }
        }
        // The first tick at which someone can arrive decides. Among those in reach the nearest
        // wins, and on a tie the lower index.
        if (best) {
            *out_x = p.x;
            *out_z = p.z;
            return best;
        }
    }
    *out_x = predicted_wall_or_rest.x;
    *out_z = predicted_wall_or_rest.z;
    return nearest_fielder(predicted_wall_or_rest.x, predicted_wall_or_rest.z);
}

void chase_ball(Actor* fielder) {
    const ActorMotion& m = *fielder->motion;
    const uint32_t speed = run_speed_of(fielder);
    int16_t x = m.x, z = m.z;
    // `first` is 1, so he heads for the earliest point he can reach instead of waiting for one
    // nearer to him.
    intercept_point(flight_tick, m.x, m.z, speed, &x, &z, m.role, 1);
    send_actor_to(speed, fielder, x, z, CHASING);
}

void fielder_go(Actor* fielder) {
    if (program_state == PS_HUMAN_FIELDS || program_state == PS_TWO_HUMANS) {
        user_takes_fielder(fielder);
        return;
    }
    // When the ball's target lies beyond the wall, or there is no ball, he goes to a spot instead
    // of chasing.
    if (ball_actor && !beyond_wall(ball_actor->motion->target_x, ball_actor->motion->target_z))
        chase_ball(fielder);
    else
        send_fielder_to_spot(fielder, run_speed_of(fielder));
}
