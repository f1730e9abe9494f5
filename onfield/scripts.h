// Decision scripts: their slots, loading and the run entries of play and commentary.
#pragma once
#include <cstdint>

struct CommentaryClipRing;

// Runs the commentary script of the event (15..30) into the clip ring; 1 on success.
int run_commentary_script(uint8_t event, CommentaryClipRing* ring);
