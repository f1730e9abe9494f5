// One frame of a loaded sprite set drawn as the game draws it, for the
// contact sheet.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/sprites.h"

namespace sprsheet {

// Frame `frame` of the loaded player or umpire set `set` decoded as the match
// decodes it, into an actor's own buffer: decode_width x decode_height indices.
std::vector<uint8_t> decode_as_actor(int set, int frame);

// Draws frame `frame` of the loaded set `set` at its own size with its top
// left at (x, y): an interface frame straight through the blit (which decodes
// it); a player or umpire frame decoded as an actor's and that raster drawn,
// as the match draws actors. Colour 0 is transparent.
void draw_frame(SpriteImage& target, int x, int y, int set, int frame, const uint16_t* palette);

}  // namespace sprsheet
