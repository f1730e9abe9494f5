// Fielder actions: a fielder taking the ball, catches chosen, completed or
// bobbled, tags and force outs, throws set up with their receivers and speeds,
// the user's control of a fielder, and the batter's walk to the dugout.
#pragma once
#include <cstdint>

struct Actor;

// The current throw's target (y always 48), its receiver's role, and whether it
// goes to the relay man instead of the base.
struct ThrowTarget {
    int16_t x, y, z;
};
extern ThrowTarget throw_target;
extern uint16_t throw_receiver_role;
extern uint8_t relay_throw;
extern uint16_t relay_man_role;

constexpr uint8_t NO_FIELDER_ROLE = 45;  // "-"
// The fielder the user steers, and the one the positioning script chose for the
// ball while the user fields; 45 when none.
extern uint8_t controlled_fielder_role;
extern uint16_t chosen_fielder_role;
// 1 while the fielders are steered by hand: AUTO FIELDING off, or touched.
extern uint8_t auto_fielding_cancelled;

// Starts the animation in the actor's sequence (a running one is left alone
// without restart), applies its opcode for the actor's facing and takes the
// position snapshot.
void start_actor_sequence(uint8_t animation, Actor* actor, uint8_t restart);

// Possession.
void give_ball_to(Actor* fielder);
// give_ball_to; the first fielder to get a batted ball sends the others to their
// alternative codes; he becomes the ball's owner.
void take_ball(Actor* fielder);
void ball_follows_fielder(Actor* fielder);
void take_ball_in_hand(Actor* fielder);
// One straight step with the ball in his hand; 1 once he has arrived.
int carry_ball_step(Actor* fielder);
void hold_ball(Actor* fielder);
void hold_ball_unless_fielding(Actor* fielder);

// Geometry.
int actor_near_point(const Actor* actor, int16_t x, int16_t z, int16_t r);
// 1..4 for first, second, third or home within 24 inches, else -1.
int base_under_actor(const Actor* actor);
// 1 and the first runner slot's actor on the field whose base code / 2 is the
// base (into *out when given); 0 when none.
int runner_at_base(int base, Actor** out);
// Where a running or sliding actor will be after the animation, or where he
// stands, lies within r of the point.
int will_reach_point(const Actor* actor, uint8_t animation, int16_t x, int16_t z, int16_t r);
int is_outfielder(const Actor* actor);
Actor* fielder_heading_to(int16_t x, int16_t z, const Actor* except);
int16_t catch_reach();

// Catches.
int ball_catchable_now(const Actor* fielder);
// Stops every other fielder busy with the ball (and, with stop_self, him); he catches (138).
void claim_catch(Actor* fielder, uint32_t stop_self);
int pickup_slow_ball(Actor* fielder);
int try_overhead_catch(uint8_t animation, Actor* fielder);
// Chooses and starts the catch of a fielder who may reach the ball.
void try_catch(Actor* fielder, uint32_t allow_jump);
// The glove closes on the ball.
void complete_catch(Actor* fielder, uint32_t react);
// A catch animation ends with the ball in the glove.
void field_ball(Actor* fielder);
// 1 when the fielder misplays the ball (kind 1 a catch, 2 a jump or dive).
int fielding_error(Actor* fielder, int kind);
void note_error_fielder(Actor* fielder);
// The role of the fielder now catching (138, 170, or 171 unless steered); 0 none.
int fielder_catching();
// 1 when the ball reaches or passes the fielder at (x, z) within the next step.
int ball_reaches_fielder(int16_t x, int16_t z, uint8_t animation);
int first_base_stretch(const Actor* fielder);
void stop_on_event_125(Actor* fielder);

// Throws. Directions 0 up, 1 right, 2 down, 3 left.
int direction_to_base(const Actor* fielder, int direction);
// At the release: the receiver, the flight's ticks and the ball's speed, slowed
// so that the ball arrives when the receiver is ready.
Actor* plan_throw(const Actor* thrower, int32_t* ticks, int32_t* speed);

// The batter walking to the dugout after he is out (actions 66 and 100).
void batter_walk_off_step(Actor* batter);

// 1 for a fielder busy with the ball (actions 89, 138, 139, 140, 170, 171, 173,
// 224); 0 for null and while the user's side bats.
int actor_is_fielding(const Actor* actor);

// The throw to base 0..4 (5 the user's throw without a direction), framed when asked.
void set_up_throw(Actor* thrower, int base, uint32_t frame);
// 1 when a tag of the runner is started.
int try_tag(Actor* fielder, Actor* runner);
// 1 when a runner within r inches is put out.
int tag_nearest_runner(Actor* fielder, int16_t r);
// 1 when the fielder put a runner out or started a tag.
int tag_or_force(Actor* fielder);
void throw_in_direction(Actor* fielder, int direction);
// Gives the fielder to the user (or to AUTO FIELDING).
void user_takes_fielder(Actor* fielder);
// The camera cue of a fielding play.
void frame_play_at(int16_t x, int16_t z);
