// Demonstration tapes: the ".tpe" file is a plain sequence of 24-byte records
// without a header, every number little-endian.
#pragma once
#include <cstddef>
#include <cstdint>

// One frame of a tape: both players' pad words 6 and 7 and the frame's step.
struct TapeRecord {
    uint32_t one_held;
    uint32_t one_pressed;
    uint32_t two_held;
    uint32_t two_pressed;
    uint32_t repeat;  // 1; playback does not use it
    uint16_t step_ticks;
    uint16_t step_fraction;  // 1/256 ticks
};

// The record as stored.
struct TapeRecordDisk {
    uint8_t one_held[4];
    uint8_t one_pressed[4];
    uint8_t two_held[4];
    uint8_t two_pressed[4];
    uint8_t repeat[4];
    uint8_t step_ticks[2];
    uint8_t step_fraction[2];
};
static_assert(sizeof(TapeRecordDisk) == 24, "a tape record is 24 bytes");
constexpr size_t TAPE_RECORD_SIZE = sizeof(TapeRecordDisk);

// The records one block of the tape buffer holds.
constexpr size_t TAPE_BLOCK_RECORDS = 1000;
constexpr size_t TAPE_BLOCK_SIZE = TAPE_BLOCK_RECORDS * TAPE_RECORD_SIZE;

// The record in the 24 bytes at `bytes`.
TapeRecord parse_tape_record(const uint8_t* bytes);
