// Puts one table of 94 glyphs in as the font of every text style for a test,
// and gives the sprite sets back afterwards.
#pragma once
#include <algorithm>
#include <array>
#include <optional>
#include <cstdint>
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

// Every glyph a solid raster `width` x 3 of one colour standing on the
// baseline, as every style's font.
class RasterFont {
public:
    RasterFont(uint16_t width, uint8_t colour) {
        for (size_t c = 0; c < glyphs_.size(); ++c) {
            SpriteImage& g = glyphs_[c];
            g.width = g.decode_width = width;
            g.height = g.decode_height = 3;
            g.hot_y = 2;
            pixels_[c].assign(size_t(width) * 3, colour);
            g.pixels = pixels_[c].data();
            g.pixels_size = pixels_[c].size();
        }
        swap_.emplace(glyphs_.data());
    }

private:
    std::array<SpriteImage, 94> glyphs_{};
    std::array<std::vector<uint8_t>, 94> pixels_;
    std::optional<FontSwap> swap_;
};

}  // namespace testfonts
