// Actor sprite animation: an actor's facing, its facing seen from the camera,
// the sprite frame its animation state shows through the sequence opcodes, its
// size in the world, and the pose helpers the players share.
#pragma once
#include <cstdint>

struct Actor;

struct WorldSize {
    float w, h;  // inches
};

// By role code 1..44; entry 0 belongs to no role.
extern const WorldSize role_world_size[45];

// The facing sector 0..7 of a heading in whole degrees: (a + 23) / 45 for
// 23..336, else 0.
uint8_t facing_of_heading(int32_t degrees);
// Turns the actor towards (x, z); the new facing.
uint8_t face_point(Actor* actor, int16_t x, int16_t z);
// A facing as the camera sees it, 0..7.
uint8_t relative_facing(int16_t facing);
// The view group and mirror flag for the seen facing r, by the sequence opcode;
// sets the render's sprite set and frame.
void apply_sequence_opcode(Actor* actor, int16_t r);
void apply_view_group(Actor* actor, int group);
void set_group_frame(Actor* actor, int pose, int group, int frames_per_group);
// The render's set and frame directly; with `single` the frame whatever the facing.
void set_actor_frame(Actor* actor, uint8_t set, uint8_t frame, uint8_t facing, uint8_t single,
                     uint8_t frames_per_group);
// The animation advanced by this frame's ticks, then the opcode for r; the
// event the script posted (250 none).
int16_t sequence_tick(Actor* actor, int16_t r);
// The per-frame animation step: by the actor's facing, then the snapshot.
int16_t step_sequence(Actor* actor);
// The same, facing the way the actor moves.
int16_t step_sequence_by_heading(Actor* actor);
void straight_step_shown(Actor* actor);
// Shown position := position.
void snapshot_position(Actor* actor);
// Starts the animation in set a when a is loaded, else in set b.
void start_sequence_in_set(Actor* actor, uint8_t animation, uint8_t set_a, uint8_t set_b, uint8_t restart);
void start_sequence_with_opcode(Actor* actor, uint8_t animation, uint8_t opcode_a, uint8_t opcode_b, uint8_t set_a,
                                uint8_t set_b);
// The standing pose (57, or 102 with alt), after 58 its follow-on 59.
void idle_pose(Actor* actor, uint8_t alt);
// 1 when the render's set has no frames loaded or its frame is not among them.
int sequence_frame_missing(const Actor* actor);

// The render's world size := the role's.
void set_actor_world_size(Actor* actor);
// The world size of the current frame, from its pixel size against the set's
// reference size; the role's when the set has none.
void set_actor_world_scale(Actor* actor);

// 1 when the ball is loose and all but still (every velocity below 5, below 12 inches high).
int ball_settled();
// The longest throw of the actor's player, in inches.
int16_t throw_range(const Actor* actor);
// The ball's ground distance over its last ten path points; -1 before point 10.
int32_t ball_ground_speed();
// The running or standing pose of a moving fielder.
void pose_for_run(Actor* actor, uint8_t alt);
