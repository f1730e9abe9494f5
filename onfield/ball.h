// The ball actor: its states, what the ball's flight has done so far, and the
// update routines of the ball and of its shadow and catch marker.
#pragma once
#include <cstdint>

struct Actor;

// Ball states (the ball's action code). 1..9 a pitch in flight, by pitch type.
enum BallState : uint16_t {
    BALL_PITCH_FIRST = 1,
    BALL_PITCH_LAST = 9,
    BALL_HELD = 10,         // held by a fielder
    BALL_BATTED = 11,       // loose after contact
    BALL_WITH_PITCHER = 14,
    BALL_THROWN = 70,
    BALL_HIDDEN = 87,
    BALL_IDLE = 100,
    BALL_HOME_RUN = 115,
    BALL_THROWN_B = 135,
    BALL_GROUND_RULE = 148,
};

// 0 when a pitch is released; 1 in the frame its shown position crosses the
// front of home plate (x + z <= 0), 2 from the next frame on.
extern uint8_t pitch_crossed_plate;
// 0 from a batted ball's launch until it first touches the ground.
extern uint8_t ball_has_bounced;
// Flight ticks left of the released pitch; the release sets it, the ball counts it down.
extern int32_t pitch_ticks;

// The truncated square root of vx² + vz² (+ vy² with the flag), of the integer parts.
int32_t ball_speed(const Actor* actor, uint32_t with_vertical);

// True while the ball state is a pitch in flight (1..9).
bool pitch_in_flight();

// The update routines of roles 10, 12 and 14.
void ball_update(Actor* ball);
void ball_shadow_update(Actor* shadow);
void catch_marker_update(Actor* marker);
