/*
 * Steps a private copy of the ball through the physics until its horizontal motion ends, and reads
 * from that run the landing, the wall or rest point, the peak and the flags. predict_ball_flight
 * drives this: it hands fielders to add_catch_candidate as they come into range, fills open places
 * through best_interceptor, and asks catch_candidate_in_time before it flags a foul. The predicted
 * points must be stored before best_interceptor is called, because its fallback reads
 * predicted_wall_or_rest.
 */
#include "onfield/flight.h"

#include "foundation/intmath.h"
#include "match/match_queries.h"
#include "onfield/actor_pass.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/count.h"
#include "onfield/interception.h"
#include "onfield/physics.h"
#include "onfield/side_change.h"

CatchCandidate catch_candidates[CATCH_CANDIDATES];
FlightPoint predicted_landing;
FlightPoint predicted_wall_or_rest;
int16_t flight_peak;

namespace {

constexpr int SLOT_CATCHER = 0, SLOT_PITCHER = 1;
constexpr int32_t NO_MARGIN = 10000;
constexpr int16_t WALL_HEIGHT_MARK = 3;
constexpr int32_t FAST_BALL = 12;  // the integer part of the best run speed
constexpr uint32_t CATCHER_SPEED = 200;  // of 256

struct Seeker {
    bool present = false;
    int16_t x = 0, z = 0;
    uint32_t speed = 0;
    int32_t delay = 0;
    int32_t best = NO_MARGIN;
    bool closing = true;
    bool done = false;
};

// A copy of the ball whose motion pointer points at its own copy of the motion.
struct BallCopy {
    Actor node;
    ActorMotion motion;
    // The copied node still points at the real ball's motion, so it is redirected here; otherwise
    // stepping the copy would move the real ball. refresh assigns the motion alone and so keeps
    // this pointer.
    explicit BallCopy(const Actor* a) : node(*a), motion(*a->motion) { node.motion = &motion; }
    void refresh(const Actor* a) { motion = *a->motion; }
};

bool horizontal_motion(const ActorMotion& m) { return m.vel_x || m.vel_z || m.vel_frac_x || m.vel_frac_z; }

FlightPoint point_of(const ActorMotion& m) { return {m.x, m.y, m.z}; }

void clear_path_record() {
    flight_tick = 0;
    ball_path_count = 0;
    path_event_point = -1;
    path_event_code = 0;
}

}  // namespace

uint32_t predict_ball_flight(Actor* ball, FlightPoint* landing, FlightPoint* wall_or_rest, FlightPoint* end,
                             uint32_t* landing_ticks, uint32_t check_fielders) {
    uint32_t flags = 0;
    if (recording_path) clear_path_record();
    begin_prediction();
    flight_peak = 0;
    const uint8_t bounced = ball_has_bounced;
    ball_has_bounced = 0;
    BallCopy copy(ball);
    foul_calls_enabled = 0;

    // First pass, to the first contact; a copy that stops on a played path ends it too.
    while (actor_physics_step(&copy.node) == CONTACT_NONE && !velocity_is_zero(&copy.node)) {
    }

    // The first pass moved the copy and may have touched the bounce flag and the path record. All
    // are reset so that the second pass starts from the real ball's state.
    copy.refresh(ball);
    ball_has_bounced = 0;
    if (recording_path) clear_path_record();

    Seeker seekers[9];
    bool seeking = false;
    int32_t found = 0;
    int16_t priorities[CATCH_CANDIDATES] = {0, 0};
    if (is_derby_or_practice()) {
        for (CatchCandidate& c : catch_candidates) c = CatchCandidate{0, 0, 0, 0};
    } else {
        for (int i = 0; i < 9; ++i) {
            const Actor* f = fielder_by_index(i);
            if (!f) continue;
            Seeker& s = seekers[i];
            s.present = true;
            s.x = f->motion->x;
            s.z = f->motion->z;
            s.speed = run_speed_of(f);
            if (i == SLOT_CATCHER) s.speed = s.speed * CATCHER_SPEED / 256;
            s.delay = fielder_reaction_delay[i];
        }
        seeking = true;
    }

    FlightPoint land = point_of(copy.motion), wall = land;
    uint32_t ticks = 0;
    bool wall_frozen = false, left_park = false;
    for (int32_t t = 0; horizontal_motion(copy.motion); ++t) {
        const int code = actor_physics_step(&copy.node);
        const ActorMotion& c = copy.motion;
        const bool wall_code = code == CONTACT_WALL_FAIR || code == CONTACT_WALL_FOUL;
        // A wall struck on the fly counts as the landing and sets the bounce flag, so a later wall
        // hit cannot move it. ticks is the step's index from 0; without a contact it stays 0 and
        // land stays the starting point.
        if (code == CONTACT_LANDED || (wall_code && !ball_has_bounced)) {
            land = point_of(c);
            ticks = static_cast<uint32_t>(t);
            if (wall_code) ball_has_bounced = 1;
        }
        if (check_fielders && seeking && !left_park && c.y < REACHABLE_HEIGHT) {
            const bool fast = approx_distance(c.vel_x, c.vel_z) > FAST_BALL;
            for (int i = 0; i < 9; ++i) {
                Seeker& s = seekers[i];
                if (!s.present || s.done || (fast && !s.closing)) continue;
                int32_t reach = 0;
                // Ground covered since his delay ran out. At speed 1280, delay 10 and t 30 it is
                // 1280 x 20 / 256 = 100, so a ball 130 away leaves a margin of 30.
                if (t > s.delay) reach = static_cast<int32_t>((int64_t{s.speed} * (t - s.delay)) >> 8);
                const int32_t m =
                    distance_2d(static_cast<int16_t>(s.x - c.x), static_cast<int16_t>(s.z - c.z)) - reach;
                // A small margin lists a fielder even before his delay is over; the pitcher alone
                // must wait it out. The negated margin is the priority, so more slack ranks
                // higher.
                if (m < FIELDER_REACH && (i != SLOT_PITCHER || t >= s.delay)) {
                    add_catch_candidate(&found, catch_candidates, c.x, c.y, c.z, i, static_cast<int16_t>(-m),
                                        priorities);
                    s.done = true;
                } else {
                    // best holds the margin of the last step examined. While the ball is faster
                    // than FAST_BALL, a fielder whose margin did not shrink is skipped until it
                    // slows.
                    s.closing = m < s.best;
                    s.best = m;
                }
            }
            seeking = found < CATCH_CANDIDATES;
        }
        // Only the step that leaves the park: beyond the wall every later step is code 1 too.
        if (code == CONTACT_OVER_FAIR && !left_park)
            flags |= ball_has_bounced ? FLIGHT_OVER_AFTER_BOUNCE : FLIGHT_OVER_ON_FLY;
        if (!wall_frozen) {
            wall = {c.x, WALL_HEIGHT_MARK, c.z};
            if (code >= CONTACT_OVER_FAIR && code <= CONTACT_WALL_FOUL) wall_frozen = true;
        }
        if (code == CONTACT_OVER_FAIR || code == CONTACT_OVER_FOUL) left_park = true;
        if (c.y > flight_peak) flight_peak = c.y;
    }

    if (left_park) {
        ActorMotion& b = *ball->motion;
        b.target_x = wall.x;
        b.target_y = wall.y;
        b.target_z = wall.z;
        land = wall;
    }
    foul_calls_enabled = 1;
    const FlightPoint final_point = left_park ? wall : point_of(copy.motion);
    ball_has_bounced = bounced;
    predicted_landing = land;
    predicted_wall_or_rest = wall;

    // Still seeking means the list has room, or check_fielders was 0 outside the derby and
    // practices. The open places get the best interceptor at the end point, so entry 0 is filled
    // for the foul test below.
    if (seeking) {
        int16_t x, z;
        const int32_t slot = position_of_actor(best_interceptor(&x, &z, NO_INTERCEPTOR));
        for (int32_t i = found; i < CATCH_CANDIDATES; ++i)
            catch_candidates[i] = CatchCandidate{slot, final_point.x, final_point.y, final_point.z};
    }
    // Fair ground is where x and z are both 0 or more. A ball landing at (200, 900) but resting at
    // (-30, 1000) is flagged unless the first candidate is in time; in the derby and practices he
    // counts as in time, so the flag stays clear.
    if ((land.x < 0 || land.z < 0 || wall.x < 0 || wall.z < 0) && !catch_candidate_in_time(ticks)) flags |= FLIGHT_FOUL;
    end_prediction();

    if (landing) *landing = land;
    if (wall_or_rest) *wall_or_rest = wall;
    if (end) *end = final_point;
    if (landing_ticks) *landing_ticks = ticks;
    return flags;
}

void add_catch_candidate(int32_t* count, CatchCandidate* list, int16_t x, int16_t y, int16_t z, int32_t slot,
                         int16_t priority, int16_t* priorities) {
    if (!ball_has_bounced && *count == 1 && list[0].slot == SLOT_PITCHER) *count = 0;
    const int32_t n = *count;
    int32_t j = n;
    auto same = [&](const CatchCandidate& c) { return c.x == x && c.y == y && c.z == z; };
    // Entries at the same point with a lower priority move back one place. With a full list of
    // priorities 50 and 30, a newcomer of 40 pushes the 30 out and takes entry 1, while one of 20
    // is turned away.
    while (j > 0 && same(list[j - 1]) && priorities[j - 1] < priority) {
        if (j < CATCH_CANDIDATES) {
            list[j] = list[j - 1];
            priorities[j] = priorities[j - 1];
        }
        --j;
    }
    if (j >= CATCH_CANDIDATES) return;  // a full list takes him only in place of a passed-over entry
    list[j] = CatchCandidate{slot, x, y, z};
    priorities[j] = priority;
    *count = n < CATCH_CANDIDATES ? n + 1 : CATCH_CANDIDATES;
}

int catch_candidate_in_time(uint32_t ticks) {
    if (is_derby_or_practice()) return 1;
    const CatchCandidate& c = catch_candidates[0];
    const Actor* f = fielder_by_index(c.slot);
    if (!f) return 0;
    const int32_t d = distance_2d(static_cast<int16_t>(f->motion->x - c.x), static_cast<int16_t>(f->motion->z - c.z));
    const uint32_t speed = run_speed_of(f);
    // Speed is in 1/256 units per tick: 500 units at speed 1280 take 100 ticks, and a delay of 10
    // makes 110, in time for a landing at tick 110 or later.
    const int64_t time = (int64_t{d} << 8) / speed + fielder_reaction_delay[c.slot];
    return time <= static_cast<int64_t>(ticks) ? 1 : 0;
}
