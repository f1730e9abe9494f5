// Commentary cues of on-field play: each runs one commentary script and hands
// the clips it chose to the speech player.
#pragma once
#include <cstdint>

// Runs the commentary script of the event (15..30), then plays its clips.
void cue_commentary(uint8_t event);
void cue_batter_intro();
// The runners' situation; the script runs only while a match is in play.
void cue_runner_situation();
// The new pitcher by name when the announcer has his name, else his introduction;
// the script runs only while a match is in play.
void cue_pitcher_commentary();
// "The runner breaks": unless the hit commentary runs, at most once in 61 ticks.
void cue_runner_breaks_clip();
