// Movement: straight runs to a target and their arrival, the roles' default
// spots, turning idle players to the play, the start of a throw, and the
// fielder the human steers with his controller.
#pragma once
#include <cstdint>

struct Actor;
struct Pad;

// By role code 1..44 (0 for roles without a spot).
extern const int16_t role_home_spots_x[45];
extern const int16_t role_home_spots_z[45];

// Faces the target and starts a straight move at `speed` (8.8 inches per tick);
// the ticks it takes.
int32_t move_actor_to(uint32_t speed, Actor* actor, int16_t x, int16_t y, int16_t z);
int32_t run_at_mph(int16_t mph, uint16_t action, Actor* actor, int16_t x, int16_t y, int16_t z);
// A run on the ground with an action code; an actor already there idles.
void send_actor_to(uint32_t speed, Actor* actor, int16_t x, int16_t z, uint16_t action);
void init_actor_move(Actor* actor, int16_t x, int16_t y, int16_t z, int16_t tx, int16_t ty, int16_t tz);
// 1 when the actor has reached or passed its target.
int arrived(const Actor* actor);
void snap_to_target(Actor* actor);
void stop_at_position(Actor* actor);
void get_role_home_spot(const Actor* actor, int16_t* x, int16_t* z);
// A fielder's spot in the current defensive alignment; others are left as they are.
void fielder_home_spot(const Actor* actor, int16_t* x, int16_t* z);
void send_fielder_home(Actor* actor);
void send_fielder_to_spot(Actor* actor, uint32_t speed);
void face_and_stand(Actor* actor, int16_t x, int16_t z);
// Turns the actor towards where the play is and stands him.
void face_the_play(Actor* actor);
// The position of the runner on the field with the highest base code.
void lead_runner_spot(int16_t* x, int16_t* z);
void start_throw_motion(Actor* thrower, int16_t x, int16_t z);

constexpr uint16_t PAD_NO_DIRECTION = 0xFFFF;
// 0..7 clockwise from up from the held direction bits; PAD_NO_DIRECTION for none.
uint16_t pad_direction(const Pad* pad);
// Facing := direction turned by the camera's sector; nothing for none.
void set_facing_from_pad(Actor* actor, int16_t direction);
// 1 when a player may stand at the point: inside the walls and on screen.
int spot_is_clear(int16_t x, int16_t z);
void pad_move_to(int16_t x, int16_t z, Actor* actor, uint8_t burst);
// Towards the point, halving the step up to seven times until the spot is clear;
// 0 when none is.
int pad_step_towards(Actor* actor, int16_t x, int16_t z, uint8_t burst);
// One frame of the fielder the human controls.
void pad_fielder_update(Actor* actor);
