// IMA ADPCM decoding.
#include "foundation/adpcm.h"

#include <cstring>

// Each byte steps a local copy of the state twice, high nibble then low; the index is clamped
// first, and the state is stored back so the next chunk continues from it.
void adpcm_decode(const uint8_t* src, int16_t* dst, uint32_t count, AdpcmState* state) {
    AdpcmState s = *state;
    if (s.index < 0) s.index = 0;
    if (s.index > ADPCM_MAX_INDEX) s.index = ADPCM_MAX_INDEX;
    auto* out = reinterpret_cast<uint8_t*>(dst);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t b = src[i];  // read before the two samples may overwrite it
        const int16_t pair[2] = {static_cast<int16_t>(ADPCM_Step(&s, b >> 4)),
                                 static_cast<int16_t>(ADPCM_Step(&s, b & 15))};
        std::memcpy(out + 4 * i, pair, sizeof pair);
    }
    *state = s;
}
