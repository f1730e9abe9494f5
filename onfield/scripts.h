// Decision scripts: their slots, loading and the run entries of play and commentary.
#pragma once
#include <cstdint>

struct CommentaryClipRing;

// Runs the commentary script of the event (15..30) into the clip ring; 1 on success.
int run_commentary_script(uint8_t event, CommentaryClipRing* ring);

// The match's decision and commentary scripts, loaded at its start and freed at its end.
void Load_3DGame_AI();
void ai_scripts_free();
// The bullpen script: the player to bring in to pitch, or -1.
int32_t run_bullpen_script(uint16_t batter, uint16_t pitcher, int32_t arg);
// The alignment script: the computer sets its defence.
void run_align_script();
