// IMA ADPCM decoding of .fad chunk data.
#pragma once
#include <cstdint>

#include "foundation/fadfile.h"

// Decodes `count` bytes of codes (high nibble first) into 2 x count samples.
// dst may overlap src when it starts at least 3 x count bytes before it, as
// in a chunk decoded in place from the end of its buffer.
void adpcm_decode(const uint8_t* src, int16_t* dst, uint32_t count, AdpcmState* state);
