// Decision scripts: their slots, loading and the run entries of play and commentary.
#pragma once
#include <cstdint>

struct Actor;
struct CommentaryClipRing;

// Runs the commentary script of the event (15..30) into the clip ring; 1 on success.
int run_commentary_script(uint8_t event, CommentaryClipRing* ring);

// The pitch the pitcher script chose: its type, the target at the plate and the
// power in per cent.
struct PitchChoice {
    uint16_t type;
    int16_t x, y, z;
    int16_t power;
};
void run_pitcher_script(Actor* pitcher, Actor* batter, PitchChoice* out);
// The pick-off script's answer: 2, 3 or 5 throw to first, second or third; 127 none.
int16_t run_pickoff_script();
// The batting side's steal and hit-and-run decisions.
void run_steals_script();
void run_hitnrun_script();
// Keeps the last released pitches for the pitcher script.
void note_pitch(uint16_t type, uint8_t mph);
