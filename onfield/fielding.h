// Fielder actions: starting an actor's animation, who stands on a base, who is
// busy with the ball, throws, tags, the user's fielder, and the batter's walk
// to the dugout.
#pragma once
#include <cstdint>

struct Actor;

// Starts the animation in the actor's sequence (a running one is left alone
// without restart), applies its opcode for the actor's facing and takes the
// position snapshot.
void start_actor_sequence(uint8_t animation, Actor* actor, uint8_t restart);
// 1 and the first runner slot's actor on the field whose base code / 2 is the
// base (into *out when given); 0 when none.
int runner_at_base(int base, Actor** out);
// The batter walking to the dugout after he is out.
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
// Gives the fielder to the user (or to AUTO FIELDING).
void user_takes_fielder(Actor* fielder);
// The camera cue of a fielding play.
void frame_play_at(int16_t x, int16_t z);

// What set_up_throw was asked, in order (until the throws themselves are built).
struct ThrowCall {
    Actor* thrower;
    int base;
    uint32_t frame;
};
constexpr int THROW_CALLS_KEPT = 16;
extern ThrowCall set_up_throw_calls[THROW_CALLS_KEPT];
extern int set_up_throw_call_count;
