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

// Where the pitch crossed the front plane of home plate.
struct PlatePoint {
    int16_t x, y, z;
};
extern PlatePoint plate_crossing_point;
// Player ids on home (the batter), first, second and third when the ball was
// put in play; 0xFFFF empty.
extern uint16_t base_occupants[4];
extern uint8_t ball_phase;  // 11 once put in play, 2 back with the pitcher, 0 at a half's start
constexpr uint8_t BALL_PHASE_IN_PLAY = 11, BALL_PHASE_WITH_PITCHER = 2;
extern int16_t practice_wait;
constexpr int TRAIL_BALLS = 50;
extern Actor* trail_balls[TRAIL_BALLS];

// The ball becomes loose (state 11): play phase 3, the occupants of the bases noted.
void ball_put_in_play();
// The base 0..3 the actor's player held when the ball was put in play, 0 when none.
int base_of_player(const Actor* actor);
int base_was_occupied(int base);
bool in_infield_fly_zone(int16_t x, int16_t z);
// The predicted rest point lies beyond 1080 + d on the x or the z axis.
bool lands_beyond(int16_t d);
void ball_dead();
void next_practice_pitch();
void send_fielders_home();
void camera_to_batting_view();
void reframe_fielding_play();
int rechoose_fielder();
void add_trail_ball();
void banner_at_landing(uint8_t kind, int16_t arg);
bool ball_past_fielder(const Actor* fielder, int32_t margin);
bool ball_past_infield_chaser();
bool chaser_is_outfielder();
bool target_on_ball_path(const Actor* actor);
bool derby_mark_taken(uint16_t distance);

// The truncated square root of vx² + vz² (+ vy² with the flag), of the integer parts.
int32_t ball_speed(const Actor* actor, uint32_t with_vertical);

// True while the ball state is a pitch in flight (1..9).
bool pitch_in_flight();

// The update routines of roles 10, 12 and 14.
void ball_update(Actor* ball);
void ball_shadow_update(Actor* shadow);
void catch_marker_update(Actor* marker);
