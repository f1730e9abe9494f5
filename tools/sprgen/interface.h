// Interface sprite sets drawn by program: menu pieces, pointers and plaques,
// logos, match overlay pieces, radar digits, catcher's signs; and the face
// picture.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/sprwrite/sprwriter.h"

namespace sprgen {

// The set of that index (not the fonts); match_scale sizes the match's own
// pieces (gico, sign, radr): 1 for the full-size folder, 0.5 for the small one.
// The buttons' texts are drawn in `font` (a set of the glyphs "!" to "~"), or
// in the built-in label font without one.
sprw::Set make_interface_set(int index, double match_scale, const sprw::Set* font = nullptr);

// "faces\pface.bin": a palette of 6-bit components and a 108 x 76 face.
void draw_face_picture(uint8_t palette[768], std::vector<uint8_t>& pixels);

}  // namespace sprgen
