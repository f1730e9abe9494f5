// Sound files for the game: PCM in the 44-byte RIFF/WAVE form with 44 bytes
// of silence after the data, because the loader leaves the last 44 bytes of
// the data chunk out; so a looped sample does not click.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sysapi/mixer.h"

namespace wavwrite {

using Format = sysapi::mixer::PcmFormat;

struct Wave {
    Format format;
    std::vector<uint8_t> pcm;
};

// Reads PCM out of a RIFF/WAVE file of any chunk layout; false with a reason
// for anything else.
bool Parse(const std::vector<uint8_t>& file, Wave* out, std::string* error);

// The game's file: header, data, 44 bytes of silence.
std::vector<uint8_t> GameFile(const Wave& wave);

}  // namespace wavwrite
