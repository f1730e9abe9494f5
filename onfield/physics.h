// Actor physics: the ball's step under gravity, bounce, wind and the wall; the
// ball path that a launch records and play then follows point by point; the
// throw, the rest-point prediction, a pitch's curve and the settings saved
// around every prediction.
#pragma once
#include <cstdint>

#include "onfield/actors.h"

struct PathPoint {
    int16_t x, y, z;
};
constexpr int BALL_PATH_POINTS = 240;

// The recorded flight: BALL_PATH_POINTS native points, stored whole by a saved game.
extern PathPoint ball_path[BALL_PATH_POINTS];
static_assert(sizeof(ball_path) == 1440);
extern uint32_t ball_path_count;       // points recorded
extern int16_t flight_tick;            // the next point to play back
extern int16_t flight_tick_companion;  // always 0; saved and cleared with flight_tick
extern uint32_t recording_path;        // 1 while a path is recorded, 0 in playback
extern int32_t path_event_point;       // the point where the recorded flight met a wall, -1 none
extern uint8_t path_event_code;        // and its contact code, 3 or 4

// Added to a batted ball's x and z once a step while the wind option is on and
// it has not touched the ground (8.8 inches); the wind overlay sets them.
struct WindDrift {
    int16_t x;
    uint16_t x_frac;
    int16_t z;
    uint16_t z_frac;
};
extern WindDrift wind_drift;

// By park: the fractions of 256 kept by a bounce, upwards and along the ground.
constexpr int GROUND_PARKS = 28;
extern const uint16_t ground_restitution[GROUND_PARKS];
extern const uint16_t ground_friction[GROUND_PARKS];

// Contact codes of a step.
enum ContactCode : uint8_t {
    CONTACT_NONE = 0,
    CONTACT_OVER_FAIR = 1,   // beyond the wall in fair territory
    CONTACT_OVER_FOUL = 2,   // beyond the wall in foul territory
    CONTACT_WALL_FAIR = 3,   // struck the wall in fair territory and rebounds
    CONTACT_WALL_FOUL = 4,   // struck a wall in foul territory
    CONTACT_LANDED = 5,      // the batted ball's first ground contact
};

// A copy of an actor's node and motion record, to be stepped ahead without
// moving the actor (its other records are shared).
struct ActorCopy {
    Actor node;
    ActorMotion motion;
    explicit ActorCopy(const Actor* a) : node(*a), motion(*a->motion) { node.motion = &motion; }
};

// One frame of the actor's motion; its contact code.
int actor_physics_step(Actor* actor);
void gravity_step(Actor* actor);
void ground_bounce(Actor* actor);
// p += v x the simulation step, on 8.8 pairs.
void advance_axis(int16_t* p, uint16_t* p_frac, const int16_t* v, const uint16_t* v_frac);
// A step without gravity: start := position, then each axis advanced.
void straight_step(Actor* actor);
void restore_start(Actor* actor);
// Position, start and shown position, the fractions cleared.
void set_actor_position(Actor* actor, int16_t x, int16_t y, int16_t z);
void stop_actor(Actor* actor);
// 1 when the integer parts of the three velocities are 0.
int velocity_is_zero(const Actor* actor);
// v := distance / ticks (8.8), or the whole distance when ticks < 1.
void split_over_ticks(int16_t* v, uint16_t* v_frac, int16_t ticks, int16_t distance);
// 1 when the actor, moving along an axis, has gone past the point on it.
int passed_point(int16_t x, int16_t z, const Actor* actor);

// Records the ball's path: `ticks` steps, or with until_arrival until the ball
// passes its target; straight steps without gravity when asked.
void record_ball_path(int32_t ticks, uint32_t straight, uint32_t until_arrival);
// Throws the ball from the thrower to the point at the speed (capped by his arm)
// and records its flight; beyond his range it comes down short.
void throw_ball(int16_t speed, Actor* ball, int16_t x, int16_t y, int16_t z, const Actor* thrower);
// Steps a copy of the actor until it rests: the steps taken and where.
int32_t predict_rest_point_into(const Actor* actor, int16_t* x, int16_t* z);
// The same, into the actor's target x and z.
int32_t predict_rest_point(Actor* actor);
// The shown position of a pitched ball on its curve; 1 once it is 774 inches or
// more from the mound.
int pitch_shadow_point(Actor* ball);

// Saves the step settings and the flight tick and runs at one tick a step; only
// the outermost pair saves and restores.
void begin_prediction();
void end_prediction();
void save_flight_tick();
void restore_flight_tick();
