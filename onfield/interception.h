// Interception and catchability: whether a fielder doing a catching animation
// meets the ball on its recorded path, where a fielder first gets to the ball
// and which fielder gets there first, with the integer geometry they use.
#pragma once
#include <cstdint>

struct Actor;

// A fielder can take the ball within this many inches horizontally, below the height.
constexpr int16_t FIELDER_REACH = 37;
constexpr int16_t REACHABLE_HEIGHT = 115;
// best_interceptor's argument for no fielder.
constexpr int32_t NO_INTERCEPTOR = 127;

// The truncated square root of dx² + dz² (the squares summed in 64 bits).
int32_t distance_2d(int16_t dx, int16_t dz);
// 1 when distance_2d of the two points is at most r.
int within_radius(int16_t x1, int16_t z1, int16_t x2, int16_t z2, int16_t r);
// For a thrown ball the square |dx| < r and |dz| < r; otherwise within_radius.
int reached(int16_t x1, int16_t z1, int16_t x2, int16_t z2, int16_t r);
int ball_within(const Actor* ball, const Actor* actor, int16_t r);
// 1 when the ball is lower than 115 inches and within 60 of the actor.
int ball_in_glove_range(const Actor* actor);
// 1 and the crossing point (each written when given) when segment 1-2 crosses
// segment 3-4, end points touching included; 0 when apart or parallel.
int segments_intersect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4,
                       int32_t* x, int32_t* y);
// 1 when the segment from (x1, z1) to (x2, z2) comes within r of (px, pz).
int path_passes_near(int16_t x1, int16_t z1, int16_t x2, int16_t z2, int16_t px, int16_t pz, int16_t r);
// 1 when the ball's path passes through the fielder's reach while he performs the animation.
int can_catch_on_path(uint16_t animation, int16_t x, int16_t y, int16_t z, int16_t reach, int16_t height,
                      const Actor* fielder);
// 1 when the ball, at the end of the animation, is low and passes near where the fielder will be.
int can_reach_low_ball(uint8_t animation, const Actor* fielder, int16_t reach, int16_t height, uint32_t only_beyond);
// The path index and point where a runner from (x, z) at the 8.8 speed reaches
// the ball, from tick start_tick on: with `first` the first reachable point,
// else the nearest one. Without one, the ball's target and the path length.
int32_t intercept_point(int16_t start_tick, int16_t x, int16_t z, uint32_t speed, int16_t* out_x, int16_t* out_z,
                        uint16_t role, uint32_t first);
// The fielder who reaches the ball's path first and the point; `slot` (0..8, or
// NO_INTERCEPTOR) starts late by his reaction delay. Without one, the fielder
// nearest the flight's wall-or-rest point and that point.
Actor* best_interceptor(int16_t* out_x, int16_t* out_z, int32_t slot);
// Runs the fielder to his intercept point (action 51).
void chase_ball(Actor* fielder);
// Chase the ball, or back to his spot when the ball's target is beyond the wall;
// the user takes the fielder while his side fields.
void fielder_go(Actor* fielder);
