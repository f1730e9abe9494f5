// Stands solid-colour run-length frames in for a sprite set's frames during a
// test (each frame one colour, its hot spot where asked), and gives the set
// back afterwards.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/rle.h"
#include "foundation/sprites.h"

namespace solidframes {

struct SolidFrame {
    uint16_t w, h;
    int16_t hot_x, hot_y;
    uint8_t colour;
};

class SolidSet {
public:
    SolidSet(int set, const std::vector<SolidFrame>& shapes) : set_(set), saved_(sprite_sets[set]) {
        frames_.resize(shapes.size());
        data_.resize(shapes.size());
        for (size_t i = 0; i < shapes.size(); ++i) {
            const SolidFrame& s = shapes[i];
            for (uint32_t left = uint32_t(s.w) * s.h; left > 0;) {
                const uint32_t n = left < RLE_MAX_RUN ? left : RLE_MAX_RUN;
                data_[i].push_back(uint8_t(RLE_REPEAT | n));
                data_[i].push_back(s.colour);
                left -= n;
            }
            SpriteImage& f = frames_[i];
            f.width = f.decode_width = s.w;
            f.height = f.decode_height = s.h;
            f.hot_x = s.hot_x, f.hot_y = s.hot_y;
            f.pixels = data_[i].data();
            f.pixels_size = data_[i].size();
        }
        sprite_sets[set].frames = frames_.data();
        sprite_sets[set].frame_count = uint16_t(frames_.size());
    }
    ~SolidSet() { sprite_sets[set_] = saved_; }
    SolidSet(const SolidSet&) = delete;
    SolidSet& operator=(const SolidSet&) = delete;

private:
    int set_;
    SpriteSet saved_;
    std::vector<SpriteImage> frames_;
    std::vector<std::vector<uint8_t>> data_;
};

}  // namespace solidframes
