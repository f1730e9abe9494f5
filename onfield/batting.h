// Batting: the batter at the plate, his choices, the ball holder, and the
// steps of the actor pass that belong to the batter and to contact.
#pragma once
#include <cstdint>

struct Actor;

extern uint8_t batter_offered;  // the batter offered at the current pitch (swing or bunt)
extern uint8_t ball_batted;     // set at contact, cleared when the next pitch is prepared

// The fielder now holding the ball, or null, and his role code (45 when none).
constexpr uint8_t NO_HOLDER_ROLE = 45;
extern Actor* ball_holder;
extern uint8_t ball_holder_role;
void set_ball_holder(Actor* fielder);

// 1 when the last predicted flight comes down or ends in foul territory (a
// negative x or z of its landing or wall-or-rest point).
int ball_off_field();

// 1 while the batter shows one of his adjusting animations and its frame is loaded.
int batter_adjusting();

// The batter's update routine (role 11).
void batter_update(Actor* batter);
// Event 155: the batter leaves the box as a runner, or is out after a caught fly.
void batter_to_runner();
// Event 163: the batted ball is launched and the fielders react.
void start_play_after_contact();
// Every frame after the update routines: the batter sprite's world scale and view.
void batter_view_step();
// Walks the batter back into his box after a foul.
void batter_back_to_box(Actor* batter);
// The fielding-play camera after contact.
void frame_hit_camera(uint32_t use_rest_point, uint32_t a, uint32_t b);
