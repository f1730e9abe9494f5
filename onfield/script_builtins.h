// The built-in operations of the play scripts: the state they keep (pitch
// history, the chasing fielder, the alignment group), the reliever choice and
// the commentary clip ring's add.
#pragma once
#include <cstdint>

struct Actor;

// Outcome codes.
constexpr int32_t BI_YES = 12, BI_NO = 13;
// Script argument -32768 + k stands for symbol k.
constexpr int32_t symbol_arg(int k) { return -32768 + k; }
// The symbol number of an argument, or -1 when it is no symbol.
int32_t arg_symbol(int32_t arg);

// The last released pitches; zero at the start of a match.
struct PitchHistory {
    uint16_t type, prev_type;
    uint8_t mph, prev_mph;
    uint8_t three_running;  // the same type three times running
    uint8_t run_length;     // pitches of the current type in a row
};
extern PitchHistory pitch_history;
// Kept at every release of a pitch; clears the batter's bonuses of the last pitch.
void note_pitch(uint16_t type, uint8_t mph);
void reset_pitch_history();

// The fielder chosen to chase the ball: his role code 1..9, or none.
constexpr uint16_t NO_CHASER = 19;
extern uint16_t chasing_role;
Actor* chasing_actor();
// 1 while built-in 41 sets the outfield, 0 the infield.
extern uint8_t align_outfield;
// The chasing role becomes none and every assignment 0 in both tables.
void reset_fielder_positions();

// Draws for `chance`: the commentary generator while a commentary script runs.
uint16_t script_rand16();
// Yes when a draw mod 100 is at most p.
int chance(int32_t p);

// The fielding side's best relief candidate for the kind and hand symbols, not
// the excluded player; 0xFFFF when none.
uint16_t choose_reliever(int32_t kind, int32_t hand, uint16_t excluded);

// Adds a clip id to the ring of the running commentary; ids outside 0..2686 are ignored.
void comment_add_clip(int32_t phrase);
constexpr int32_t LAST_CLIP = 2686;
