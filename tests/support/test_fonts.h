// Puts one table of 94 glyphs in as the font of every text style for a test,
// and gives the sprite sets back afterwards.
#pragma once
#include <algorithm>
#include <vector>

#include "foundation/sprites.h"
#include "frontend/text.h"

namespace testfonts {

class FontSwap {
public:
    explicit FontSwap(SpriteImage* glyphs) : saved_(sprite_sets, sprite_sets + SPRITE_SETS) {
        for (int i = 0; i < TEXT_STYLES; ++i) {
            sprite_sets[style_fonts[i]].frames = glyphs;
            sprite_sets[style_fonts[i]].frame_count = 94;
        }
    }
    ~FontSwap() { std::copy(saved_.begin(), saved_.end(), sprite_sets); }
    FontSwap(const FontSwap&) = delete;
    FontSwap& operator=(const FontSwap&) = delete;

private:
    std::vector<SpriteSet> saved_;
};

}  // namespace testfonts
