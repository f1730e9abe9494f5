// The computer's base-running decisions on a ball in play.
#pragma once
#include <cstdint>

struct Actor;

// Cleared at the start of every step; set when a fielder can reach the batted
// ball before it comes down. The ball's ticks to that catch point.
extern int32_t fly_catch_expected;
extern int32_t fly_ticks_left;

// The decisions by runner-list slot: 0 none, 1 advance, 2 go back, 3 advance
// when he beats the throw, 4 hold part way.
extern int32_t runner_decisions[4];

// Once a frame after the play flow: tells each computer runner what to do.
void runner_ai_step();
// 1 and the ball's ticks when the fielder gets to the catch point in time.
int can_catch_fly(const Actor* fielder, int32_t* ticks);
// Ticks until a ball at height h rising at v (8.8) falls below 1 inch.
int32_t hang_ticks(int32_t height, int32_t velocity);
// (distance + extra) / the fielder's run speed.
int32_t ticks_to_spot(const Actor* fielder, int16_t x, int16_t z, int32_t extra);
// The fielder who gets to the ball first, where and when.
Actor* fielder_for_ground_ball(bool slow, int16_t* x, int16_t* z, int32_t* ticks);
