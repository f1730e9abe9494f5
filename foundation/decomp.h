// The decompression buffer: one scratch block shared in turn by the sprite decoder,
// the face picture, frame animations, the buffered reader and the mode-report reader.
// Nothing may keep data in it across another user's call.
#pragma once
#include <cstddef>
#include <cstdint>

// Allocated by the start-up, as large as the largest sprite frame; null before.
extern uint8_t* decomp_buffer;
extern size_t decomp_buffer_size;
