// Base running: the four runner actors, their runs between the bases, and the
// questions asked about who is on base and who is running.
#pragma once
#include <cstdint>

struct Actor;

// Runner actions after which a runner no longer counts: walking off, off the field,
// out and sliding or stopping.
constexpr uint16_t RUNNER_WALKING_OFF = 66;
constexpr uint16_t RUNNER_OFF_FIELD = 100;
constexpr uint16_t RUNNER_OUT_SLIDING = 213;
constexpr uint16_t RUNNER_OUT_STOPPING = 214;
constexpr uint16_t RUNNER_OUT_ON_SLIDE = 218;

// A runner's timer with no steal delay drawn yet: he draws one at the next wind-up.
constexpr uint16_t STEAL_DELAY_UNDECIDED = 255;

// 1 for a runner who is leaving the field, off it or out.
int runner_is_done(const Actor* runner);
// 1 with the first runner slot's actor (into *out when given) whose base code is the
// code and who is not done; 0 when none, and always in the derby and the practices.
int runner_on_base(int16_t base_code, Actor** out);
// Bases first to third (codes 2 to 7) that hold a runner; after a catch on the fly the
// play's batter is not counted.
int count_runners_on();

// The picture of the runners by base: the number of active runners, and in
// slot k the runner who started from base k (0 the batter-runner) or null.
struct RunnersByBase {
    int32_t count;
    Actor* slot[4];
};
// Fills the picture: runners on the field, not leaving it, not out and not yet
// home, by progress, each moved up into the slot of his base. The count.
int steal_candidates(RunnersByBase* out);
// The active runner with the highest base code above 0 and at most the limit.
Actor* lead_runner_up_to(uint8_t limit);
// 1 in the derby and the practices; else 0 while a runner is moving and not
// out, or with check_leads while one standing or leading is off his base.
int runners_settled(uint32_t check_leads);
// 1 and the inches left to a running runner's next base; 0 and 1080 for a
// runner who is not running or not in play.
int runner_distance_to_base(const Actor* runner, int32_t* distance);
// One may-run flag per base; all 1 at the start of a play.
extern uint8_t runner_may_run[4];
void reset_runner_flags();
// At base 1..4: 1 with the runner forced out there in *r1; 2 with the runners
// who may be tagged there (advancing into it, then returning to it); 0 with
// both null, and always in the derby and the practices.
int play_on_runners_at_base(int base, Actor** r1, Actor** r2);
// A change of base code: a stealing runner runs on, the code is stored, event 28 next frame.
void set_runner_base_code(Actor* runner, uint8_t code);

// The bases occupied before the pitch: bit 0 first, bit 1 second, bit 2 third
// (a runner standing on the base or running from it).
extern uint8_t base_occupancy;
void note_base_occupancy();

// Per runner slot: the last base he approached and the approach script's decision.
struct RunnerSlotBytes {
    uint8_t last_base_seen;
    uint8_t approach_decision;
};
extern RunnerSlotBytes runner_slot_bytes[4];
void clear_runner_slot_bytes(int slot);

// With runners on first and third only, the runner on third stays on a double
// steal or hit-and-run (steal_call is the scripts').
extern uint8_t first_and_third;
// The play's stay flag: the runners must stay on their bases.
extern uint8_t runners_stay;
// 1 when the computer's runner goes on this pitch.
int steal_now(Actor* runner);

// The update routine of the runner actors (role 29).
void runner_update(Actor* runner);
// Towards the base after the one he last touched, at his run speed, with the action.
void run_to_next_base(Actor* runner, uint16_t action);
// Back to his base (the batter's box for home), and in turn a runner heading there.
void return_to_base(Actor* runner);
// At the end of a play the human's runners left waiting part way or stopped
// between bases take no more commands: each goes back to his base, or on to
// the next when his own is taken.
void settle_runners_left_between_bases();

// 0 for none and for a runner standing, off the field, leaving it or done; else 1.
int runner_is_moving(const Actor* runner);
// 1 in the derby and the practices, or when none of the four runners is moving.
int no_runner_moving();
// The player into the first free of the play's four scorer entries.
void note_scoring_player(uint16_t player);
