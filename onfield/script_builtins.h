// The built-in operations of the play scripts.
#pragma once
#include <cstdint>

// Adds a phrase to the commentary clip ring.
void comment_add_clip(uint16_t phrase);
