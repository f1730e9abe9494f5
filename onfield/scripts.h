// Decision scripts: the 29 script slots, their loading and freeing, and one run
// entry per script with the inputs it sets and the result it reads back.
#pragma once
#include <cstdint>

#include "foundation/rules.h"

struct Actor;
struct CommentaryClipRing;

enum ScriptSlot : int {
    SLOT_APPROACH = 0,
    SLOT_BATTER,
    SLOT_BSRUNNR,
    SLOT_LEADOFF,
    SLOT_FLDRPOS,
    SLOT_PITCHER,
    SLOT_PICKOFF,
    SLOT_ALIGN,
    SLOT_HITNRUN,
    SLOT_STEALS,
    SLOT_BULLPEN,
    SLOT_TRDEVAL,
    SLOT_TRDOFFR,
    SLOT_COMMENTARY_FIRST,  // 13..28: commentary events 15..30
    SCRIPT_SLOTS = 29,
};

// Script events announced by the run entries.
constexpr int32_t SE_APPROACH = 0, SE_BATTER = 1, SE_BSRUNNR = 2, SE_LEADOFF = 3, SE_FLDRPOS = 5, SE_PITCHER = 6,
                  SE_PICKOFF = 7, SE_ALIGN = 8, SE_HITNRUN = 9, SE_STEALS = 10, SE_BULLPEN = 11, SE_TRDEVAL = 13,
                  SE_TRDOFFR = 14, SE_COMMENTARY_FIRST = 15, SE_COMMENTARY_LAST = 30;
// While the bullpen slot is set up at start-up, and after.
constexpr int32_t SE_SETTING_UP = -1, SE_SET_UP = -2;

// The folder of the script files and each slot's file name.
extern const char* const script_folder;
extern const char* const script_file_names[SCRIPT_SLOTS];

extern RuleFile script_slots[SCRIPT_SLOTS];
// The built-in registry as the interpreter sees it; bound by bullpen_script_load.
extern RuleSymbols script_symbols;
// The event of the script now running.
extern int32_t script_event;

// 1 when the slot's file is loaded.
int script_slot_loaded(int slot);

// Each returns 1 on success and 0 when any step failed; a failed file does not
// undo the others.
int bullpen_script_load();
int bullpen_script_free();
int Load_3DGame_AI();   // the 26 match scripts
int ai_scripts_free();
int trade_scripts_load();
int trade_scripts_free();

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
struct PitcherDecision {
    Actor* pitcher;
    Actor* batter;
    int32_t keep_zone;    // 1: the pitch stays inside the chosen zones
    int32_t pitch_type;   // the value of one of the pitcher's four slots
    int32_t zone_x;       // 0..4, 1..3 inside the strike zone
    int32_t zone_y;
    int32_t accuracy;     // per cent
    int32_t target_x, target_y, target_z;
};
extern BatterDecision batter_decision;
extern LeadoffDecision leadoff_decision;
extern PitcherDecision pitcher_decision;

// Inputs and results of the other scripts, which the built-ins act on.
extern Actor* bsrunnr_runner;
extern Actor* approach_runner;
extern int32_t approach_decision;  // 5 undecided; 0..3
extern uint8_t hit_and_run_flag;
extern uint16_t bullpen_player;    // the player the bullpen script is asked about
extern uint16_t bullpen_pitcher;   // the pitcher now in the game
extern uint32_t bullpen_flag;
extern uint16_t bullpen_result;    // the chosen reliever, 0xFFFF none
constexpr uint16_t NO_RELIEVER = 0xFFFF;
// Pick-off: the lead runner last seen, his base code and lead, and the answer.
struct PickoffState {
    Actor* runner;
    uint8_t base_code;
    uint8_t lead;
    int16_t result;  // 2, 3 or 5 (first, second, third); 127 no throw
};
extern PickoffState pickoff_state;
// The steal state: the steals script's call, cleared when the ball is put in play.
// -1 undecided, 0 none, 1..3 the runner on first..third, 4 ignored, 5 every runner.
extern int8_t steal_call;
constexpr int8_t STEAL_UNDECIDED = -1, STEAL_NONE = 0, STEAL_ALL = 5;
constexpr int16_t PICKOFF_NONE = 127;
void end_pickoff_run();

// Run entries: 1 when the run ended with 0. A slot that is not loaded runs
// nothing; its result keeps the defaults set before the run.
int run_batter_script(Actor* batter, BatterDecision* out);
int run_leadoff_script(Actor* runner, Actor* pitcher, LeadoffDecision* out);
// The lead the lead-off script gives the runner against the current pitcher.
int32_t leadoff_for(Actor* runner);
int run_bsrunnr_script(Actor* runner);
// 0 stop, 1 go on, 2 and 3 slide kinds; 5 when nothing decided.
int32_t run_approach_script(Actor* runner);
// Mode 0 after contact, 2 and 3 for the ball; the fielder who fields the ball, or null.
// The pitch: type, zones, accuracy (the release's speed per cent) and the target.
int run_pitcher_script(Actor* pitcher, Actor* batter, PitcherDecision* out);
// The base to throw to (2, 3, 5) or 127: run only when the lead runner's lead grew.
int16_t run_pickoff_script();
Actor* run_fldrpos_script(int mode);
void run_align_script();
// The relief pitcher's id for the pitcher in the game and the batter due up; -1 none.
int32_t run_bullpen_script(uint16_t player, uint16_t pitcher, int32_t flag);
int run_trdeval_script();
int run_trdoffr_script();
// Runs the commentary script of the event (15..30) into the clip ring; 1 on success.
int run_commentary_script(uint8_t event, CommentaryClipRing* ring);

// The hit-and-run call; with runners on first and third only it sets first_and_third.
uint8_t run_hitnrun_script();
// The steal call for this pitch; every runner who may go waits undecided (delay 255).
int8_t run_steals_script();

// The ring comment_add_clip fills: the one given to the running commentary
// script, else the match's.
extern CommentaryClipRing* script_clip_ring;

// 1 when the fielder can get to the ball in time, stepping a copy of it ahead.
int can_reach_ball(const Actor* fielder);
