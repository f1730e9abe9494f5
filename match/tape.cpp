/*
 * Plays a recorded demonstration by feeding its input to the pads in place of live input.
 * open_tape loads the first block and discards record 0; after that each tape_frame takes one
 * record, writes it to the pads and the physics step, and reads another block when 1000 records
 * are used up. A short block marks the end of the file, and close_tape then releases the file and
 * the buffer. tape_state decides whether a frame plays, closes or does nothing.
 */
#include "match/tape.h"

#include <cstdio>

#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "foundation/fatal.h"
#include "foundation/pc_input.h"
#include "foundation/stream_hold.h"
#include "league/saved_games.h"
#include "match/game_frame.h"
#include "match/match_driver.h"
#include "match/tapefile.h"

namespace {

constexpr int32_t FULL_BLOCK = -1;

uint8_t* tape_buffer;
IoHandle* tape_file;
size_t record_index;
// FULL_BLOCK while whole blocks come, else the bytes of the last block not yet played.
int32_t remaining = FULL_BLOCK;
TapeRecord current_record;

// Built byte by byte, so the result depends neither on the host's byte order nor on the alignment
// of the buffer.
uint32_t le32(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
uint16_t le16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }

void read_block() {
    stream_hold_begin();
    const int32_t got = IO_Read(tape_file, tape_buffer, static_cast<int32_t>(TAPE_BLOCK_SIZE));
    stream_hold_end();
    record_index = 0;
    // A short read of 2400 bytes leaves 100 records to play. A failed read counts as 0 bytes, so
    // the next record request ends the tape. A file that ends exactly on a block boundary ends the
    // same way, through one more read that returns nothing.
    remaining = got == static_cast<int32_t>(TAPE_BLOCK_SIZE) ? FULL_BLOCK : (got < 0 ? 0 : got);
}

// The next record of the buffer, counted against a short block; false when
// no whole record is left.
bool next_record() {
    // A tail of fewer than 24 bytes is dropped and not parsed as a record.
    if (remaining != FULL_BLOCK && remaining < static_cast<int32_t>(TAPE_RECORD_SIZE)) return false;
    current_record = parse_tape_record(tape_buffer + record_index * TAPE_RECORD_SIZE);
    ++record_index;
    if (remaining != FULL_BLOCK) remaining -= static_cast<int32_t>(TAPE_RECORD_SIZE);
    return true;
}

void apply_record() {
    if (player_one_pad) {
        player_one_pad->current = current_record.one_held;
        player_one_pad->pressed = current_record.one_pressed;
    }
    if (player_two_pad && player_two_pad != &idle_pad) {
        player_two_pad->current = current_record.two_held;
        player_two_pad->pressed = current_record.two_pressed;
    }
    // The recorded step replaces the frame's own, so the physics advances by the same amounts as
    // in the recording whatever the present frame rate.
    physics_step.ticks = static_cast<int16_t>(current_record.step_ticks);
    physics_step.fraction = current_record.step_fraction;
}

}  // namespace

TapeRecord parse_tape_record(const uint8_t* bytes) {
    const auto* d = reinterpret_cast<const TapeRecordDisk*>(bytes);
    return TapeRecord{le32(d->one_held),   le32(d->one_pressed), le32(d->two_held),      le32(d->two_pressed),
                      le32(d->repeat),     le16(d->step_ticks),  le16(d->step_fraction)};
}

void open_tape(const char* name, uint8_t) {
    if (!tape_buffer) tape_buffer = static_cast<uint8_t*>(MEM_Alloc(TAPE_BLOCK_SIZE, 0));
    if (!tape_buffer) {
        tape_state = TAPE_ENDED;
        return;
    }
    tape_state = TAPE_PLAYING;
    record_index = 0;
    if (tape_file) IO_Close(tape_file);  // a demonstration that ended before its tape
    char file_name[64];
    demo_tape_name(file_name, name);
    tape_file = IO_Open(file_name, IOM_STANDARD | IOM_READ);
    if (!tape_file) {
        char text[128];
        std::snprintf(text, sizeof text, "Couldn't open %s for reading as tape.", file_name);
        fatal_error(text, -1);
    }
    read_block();
    // Record 0 is the position's own input: read, never applied.
    if (!next_record()) close_tape();
}

// Can be called repeatedly: both pointers are nulled, so a second call frees nothing. An
// interrupted state is left as it is, and tape_frame then comes here each frame without effect.
void close_tape() {
    if (tape_state == TAPE_PLAYING) tape_state = TAPE_ENDED;
    if (tape_file) IO_Close(tape_file);
    tape_file = nullptr;
    if (tape_buffer) MEM_Free(tape_buffer);
    tape_buffer = nullptr;
}

void tape_frame() {
    if (tape_state == TAPE_INTERRUPTED) {
        close_tape();
        return;
    }
    if (tape_state != TAPE_PLAYING) return;
    if (!tape_file) {
        close_tape();
        return;
    }
    // Only a full block gets this far. A short one holds at most 999 whole records, so next_record
    // fails before the index reaches 1000.
    if (record_index == TAPE_BLOCK_RECORDS) read_block();
    if (!next_record()) {
        close_tape();
        return;
    }
    apply_record();
}
