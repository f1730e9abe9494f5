// Streamed sound files for the game: 16-bit mono PCM at 22050 Hz encoded as
// .fad chunks of IMA ADPCM.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/fadfile.h"

namespace fadwrite {

// Picks each code that lands nearest the sample; the state moves on as the
// decoder's does.
uint8_t EncodeSample(AdpcmState* state, int32_t sample);

// Whole chunks only, each of at most 1,024 data bytes, with the running state
// in its header; a clip too short for 256 bytes is padded with silent chunks,
// and nothing follows the last chunk. An odd sample count repeats the last
// sample.
std::vector<uint8_t> Encode(const std::vector<int16_t>& samples);

}  // namespace fadwrite
