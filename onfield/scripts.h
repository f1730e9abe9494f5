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

// The event of the script now running.
extern int32_t script_event;

// Result records, each filled by its run entry.
struct BatterDecision {
    Actor* batter;
    int32_t decision;  // 0 take, 1 take, 2 swing
};
struct LeadoffDecision {
    Actor* runner;
    Actor* pitcher;
    int32_t lead;  // 3 unless the script sets it
};
extern BatterDecision batter_decision;
extern LeadoffDecision leadoff_decision;
extern Actor* bsrunnr_runner;
extern Actor* approach_runner;
extern int32_t approach_decision;  // 5 undecided; 0..3
extern uint8_t hit_and_run_flag;

// Run entries: 1 when the run ended with 0.
int run_batter_script(Actor* batter, BatterDecision* out);
int run_leadoff_script(Actor* runner, Actor* pitcher, LeadoffDecision* out);
// The lead the lead-off script gives the runner against the current pitcher.
int32_t leadoff_for(Actor* runner);
int run_bsrunnr_script(Actor* runner);
// 0 stop, 1 go on, 2 and 3 slide kinds; 5 when nothing decided.
int32_t run_approach_script(Actor* runner);
// Mode 0 after contact, 2 and 3 for the ball; the fielder who fields the ball, or null.
Actor* run_fldrpos_script(int mode);
// The follow camera's director (SMOOTH camera).
void follow_director();

// The match's decision and commentary scripts, loaded at its start and freed at its end.
void Load_3DGame_AI();
void ai_scripts_free();
// The bullpen script: the player to bring in to pitch, or -1.
int32_t run_bullpen_script(uint16_t batter, uint16_t pitcher, int32_t arg);
// The alignment script: the computer sets its defence.
void run_align_script();
