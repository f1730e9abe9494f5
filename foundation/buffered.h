// The buffered file reader: one file at a time, its small reads served from
// decomp_buffer, which is read ahead in one large piece.
#pragma once
#include <cstdint>

#include "engine/platform/io.h"

extern IoHandle* buffered_file;  // null while no file is open
extern uint32_t buffered_pos;    // next byte in the buffer
extern uint32_t buffered_fill;   // bytes left in the buffer

// Requests of this many bytes or more go straight to the file.
constexpr uint32_t BUFFERED_DIRECT_MIN = 513;

// Opens the file for buffered reading. A file already open, or one that cannot
// be opened, ends the game.
void open_buffered(const char* name);
// Copies up to `length` bytes of the file to `dst` and returns how many: fewer
// when the file ends or a read fails, the rest of `dst` left as it was.
uint32_t read_buffered(void* dst, uint32_t length);
// Drops what the buffer holds and seeks the file (whence as IO_Seek); the file
// position is the one the file layer keeps, past what was read ahead.
int32_t seek_buffered(int32_t offset, int32_t whence);
// Closes the file and forgets it.
void close_buffered();
// Forgets the file without closing it.
void reset_buffered();
