// The IMA ADPCM encoder and the .fad chunk layout.
#include "tools/fadwrite/fadwriter.h"

#include <algorithm>
#include <cstdlib>

namespace fadwrite {

// The sign bit is fixed first, by which side of the predictor the sample lies on, so just the
// eight magnitudes are tried, each on a copy of the state. A tie keeps the smaller code because
// the comparison is strict.
uint8_t EncodeSample(AdpcmState* state, int32_t sample) {
    const uint32_t sign = sample < state->predictor ? 8 : 0;
    uint32_t best = sign;
    int64_t best_error = INT64_MAX;
    for (uint32_t m = 0; m < 8; ++m) {
        AdpcmState trial = *state;
        const int64_t error = std::llabs(static_cast<int64_t>(ADPCM_Step(&trial, sign | m)) - sample);
        if (error < best_error) {
            best_error = error;
            best = sign | m;
        }
    }
    // The real state advances by the chosen code and not to the true sample, so coding errors stay
    // visible to the next call and do not build up unseen.
    ADPCM_Step(state, best);
    return static_cast<uint8_t>(best);
}

namespace {

void AppendChunk(std::vector<uint8_t>* file, const AdpcmState& start, const std::vector<uint8_t>& codes) {
    const size_t at = file->size();
    file->resize(at + FAD_HEADER_BYTES + codes.size());
    FAD_WriteHeader(file->data() + at, {static_cast<uint16_t>(codes.size()), static_cast<int16_t>(start.predictor),
                                        static_cast<uint16_t>(start.index)});
    std::copy(codes.begin(), codes.end(), file->begin() + static_cast<std::ptrdiff_t>(at + FAD_HEADER_BYTES));
}

}  // namespace

std::vector<uint8_t> Encode(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> file;
    AdpcmState state{0, 0};
    const size_t bytes = (samples.size() + 1) / 2;
    for (size_t first = 0; first < bytes; first += FAD_MAX_DATA) {
        const size_t n = std::min<size_t>(FAD_MAX_DATA, bytes - first);
        // Taken before any code of this chunk is made, since the header must hold the state its
        // first code is decoded from.
        const AdpcmState start = state;
        std::vector<uint8_t> codes(n);
        for (size_t i = 0; i < n; ++i) {
            const size_t s = 2 * (first + i);
            const int32_t a = samples[s];
            const int32_t b = s + 1 < samples.size() ? samples[s + 1] : a;
            // The earlier sample takes the high nibble and needs its own statement: both calls
            // move the same state, so their order matters.
            const uint8_t hi = EncodeSample(&state, a);
            codes[i] = static_cast<uint8_t>(hi << 4 | EncodeSample(&state, b));
        }
        AppendChunk(&file, start, codes);
    }
    // Silence: zero codes from state 0/0 decode to 0 and keep the index at 0.
    while (file.size() < FAD_MIN_FILE) {
        const size_t room = FAD_MIN_FILE - file.size();
        // When the gap has no room for a header plus data, one data byte is still written and the
        // file ends slightly past the minimum. Empty input reaches this loop with an empty file
        // and becomes silence alone.
        const size_t n = room > FAD_HEADER_BYTES ? room - FAD_HEADER_BYTES : 1;
        AppendChunk(&file, AdpcmState{0, 0}, std::vector<uint8_t>(n, 0));
    }
    return file;
}

}  // namespace fadwrite
