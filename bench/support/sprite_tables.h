// Every player set "loaded" for a benchmark, each frame of its nominal size.
#pragma once
#include <vector>

#include "foundation/sprfile.h"
#include "foundation/sprites.h"

namespace benchsprites {

// Fills the global sprite_sets without reading a file. The frames carry sizes but no pixels, so
// they serve code that measures and not code that draws. The storage is static because sprite_sets
// keeps pointers into it after the return.
inline void LoadSpriteTables() {
    static std::vector<std::vector<SpriteImage>> frames(SPRITE_SETS);
    for (int i = 0; i < SPRITE_SETS; ++i) {
        SpriteImage f{};
        f.width = static_cast<uint16_t>(SPR_SETS[i].w);
        f.height = static_cast<uint16_t>(SPR_SETS[i].h);
        frames[size_t(i)].assign(size_t(SPR_SETS[i].frames), f);
        SpriteSet& s = sprite_sets[i];
        s.frames = frames[size_t(i)].data();
        s.frame_count = static_cast<uint16_t>(SPR_SETS[i].frames);
        // Interface sets keep their frames and count but show none as loaded.
        s.loaded = spr_interface_set(i) ? 0 : s.frame_count;
        s.nominal_width = static_cast<uint16_t>(SPR_SETS[i].w);
        s.nominal_height = static_cast<uint16_t>(SPR_SETS[i].h);
    }
}

}  // namespace benchsprites
