// The count: balls, strikes and outs of the half inning, the hit batsman, the
// strike zone, and what changing them sets off: calls with their sounds and
// banners, walks, fouls and the outs the fielders make.
#pragma once
#include <cstdint>

struct Actor;

extern uint8_t balls;    // at most 4
extern uint8_t strikes;  // at most 3
extern uint8_t outs;     // at most 3
extern uint8_t hit_by_pitch;   // the batter was hit by the pitch; cleared at the next release

// The current batter's strike zone, in inches above the ground.
struct StrikeZone {
    int32_t centre, half;
    int32_t bottom, top;  // centre - half, centre + half
    int32_t width;        // 18
};
extern StrikeZone strike_zone;

// The kind of play the commentary is calling (0x8040..0x8048 for fly balls).
extern int16_t play_call_code;
// 1 except while a flight prediction runs: foul calls show their banner.
extern uint32_t foul_calls_enabled;
// The fielder whose catch the fly-out commentary talks about.
extern Actor* flyout_fielder;

void set_strike_zone();
void add_ball();
// A strike; `called` announces it and makes a third strike an out.
void add_strike(uint8_t called);
// One out for the fielding side; x, y and z are not used.
void record_out(uint8_t banner, int16_t x, int16_t y, int16_t z, uint32_t sound, Actor* out);
// Posts the award of bases (walk, hit batsman) into this frame and closes the play's outs.
void post_award_bases();
// Event 167: the batter takes first and forced runners move up.
void award_bases();
void credit_fielder_in_play(Actor* fielder);
void count_pitcher_out();
void tag_out(Actor* runner, Actor* fielder, uint8_t mark, uint8_t call);
// A tag on a runner off his base; with `keep` he is not marked out and stops.
void tag_attempt(Actor* fielder, Actor* runner, uint8_t keep, uint8_t call);
// A fly ball caught before it touched the ground.
void catch_out(Actor* fielder);
// The runner on the field with the lowest base code; none in the derby and practices.
Actor* trailing_runner();
// Every runner between bases but `except` must go back to his base.
void flag_running_runners(const Actor* except);
// 1 when the runner is on the base path to the base (1..4) and moving along it.
int runner_on_path_to(const Actor* runner, int base);
Actor* runner_heading_to(int base);
// Inches left along the path to the base; 65535 for no runner.
int32_t distance_to_base(const Actor* runner, int base);
void runner_back_to_base(Actor* runner);
void runners_back_to_bases();
void foul_ball();
// The umpire's call event for the corner of the infield the actor stands in.
void umpire_call_event(const Actor* actor);
void flyout_commentary(Actor* fielder);
