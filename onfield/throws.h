// Throw decisions and relays: what a fielder who has just got the ball does
// with it (step on a base, throw, start or join a rundown, run it in, give it
// back to the pitcher), the relay men's cut-off positions, and the segment
// geometry that clips a point onto the ball's path.
#pragma once
#include <cstdint>

struct Actor;
struct RunnersByBase;

// 1 when (px, pz) lies in the box of the segment A-B, bounds included.
int point_in_segment_box(int16_t px, int16_t pz, int16_t ax, int16_t az, int16_t bx, int16_t bz);
// P projected on the line through A and B (A when they coincide).
void project_point_on_line(int16_t px, int16_t pz, int16_t ax, int16_t az, int16_t bx, int16_t bz, int16_t* out_x,
                           int16_t* out_z);
// 2 with the projection when it lies in the segment's box; else the end nearer
// to it: 3 with B (at least as near), 1 with A.
int clip_point_to_segment(int16_t px, int16_t pz, int16_t ax, int16_t az, int16_t bx, int16_t bz, int16_t* out_x,
                          int16_t* out_z);

// The base paths (0..4) the runner will have covered after 70 per cent of the ticks.
int runner_projected_base(const Actor* runner, int32_t ticks);
// The base 1..4 where a ball reaching it in ticks[b] meets the lead runner on
// the path into it; 0 when none.
int relay_target_base(const int32_t ticks[5]);
// A relay man (codes 11..15) takes his cut-off point between the catch and the base.
void take_relay_position(Actor* fielder);

// A fielder has just got the ball: 0 with three outs (nothing done), else 1.
int decide_run_or_throw(Actor* fielder);
void choose_throw(const RunnersByBase* runners, Actor* fielder);
// With two outs: the base where the fielder beats a runner, or -1.
int two_out_play_base(const RunnersByBase* runners, Actor* fielder, int fielder_base);
// For a runner going back to base k: 1 when the throw there is worth it.
int throw_ahead_ok(const RunnersByBase* runners, Actor* fielder, int k);
// The base of a rundown of the runner of slot k, or -1.
int rundown_base(Actor* fielder, const RunnersByBase* runners, int k);
// The throw to base 0..4 through set_up_throw, the flag passed on.
void throw_to_base(Actor* fielder, int base, uint32_t flag);
void chase_runner(Actor* fielder, Actor* runner);
void chase_or_cover(Actor* fielder, Actor* runner, int base);
