// Bitmap fonts rendered from outline fonts: 94 glyphs "!" to "~", each a frame
// whose hot-spot y is the baseline offset.
#pragma once
#include <string>

#include "tools/sprwrite/sprwriter.h"

namespace sprgen {

// Renders the font file at the pixel size into a set of 94 frames of one
// colour; false with a reason when the font cannot be read or a glyph does
// not fit the format.
bool render_font(const std::string& font_file, int pixel_size, const std::string& set_name, sprw::Set& out,
                 std::string& error);

// The match font's "~", "|", "}" and "{" drawn as the up, right, down and
// left arrows of the keys that choose a pitch, as tall as its capitals.
void draw_key_arrows(sprw::Set& font);

}  // namespace sprgen
