/*
 * Serves reads from one open file, taking small requests from decomp_buffer and passing large ones
 * straight to the file. buffered_pos and buffered_fill mark the unread part of that buffer, so
 * opening, seeking and resetting clear both. The buffer is shared, so no other user may write to
 * it while unread bytes remain.
 */
#include "foundation/buffered.h"

#include <cstdio>
#include <cstring>

#include "foundation/decomp.h"
#include "foundation/fatal.h"
#include "foundation/gamefile.h"

IoHandle* buffered_file = nullptr;
uint32_t buffered_pos = 0;
uint32_t buffered_fill = 0;

namespace {

// IO_Read takes a signed 32-bit count. A capped read merely comes back short, and the loop in
// read_buffered asks for the rest.
constexpr size_t kReadMax = 0x7FFFFFFF;

int32_t ReadFile(void* dst, size_t count) {
    return IO_Read(buffered_file, dst, static_cast<int32_t>(count < kReadMax ? count : kReadMax));
}

}  // namespace

void open_buffered(const char* name) {
    if (buffered_file) fatal_error("Attempt made to use buffering when file already open", -1);
    buffered_file = open_game_file(name, GAME_FILE_READ);
    if (!buffered_file) {
        char text[300];
        std::snprintf(text, sizeof text, "open_buffered failed: %s", name);
        fatal_error(text, -1);
    }
    buffered_pos = 0;
    buffered_fill = 0;
}

uint32_t read_buffered(void* dst, uint32_t length) {
    if (!buffered_file) return 0;
    auto* out = static_cast<uint8_t*>(dst);
    uint32_t done = 0;
    while (done < length) {
        const uint32_t want = length - done;
        // Buffered bytes go first even for a large request, since the file position is already
        // past them. A request for 600 with 100 buffered copies those, then refills, as the
        // remaining 500 are below BUFFERED_DIRECT_MIN.
        if (buffered_fill > 0) {
            const uint32_t n = want < buffered_fill ? want : buffered_fill;
            std::memcpy(out + done, decomp_buffer + buffered_pos, n);
            done += n;
            buffered_pos += n;
            buffered_fill -= n;
            if (buffered_fill == 0) buffered_pos = 0;
            continue;
        }
        // The file layer answering 0 bytes (the end) or failing ends the request.
        if (want < BUFFERED_DIRECT_MIN && decomp_buffer && decomp_buffer_size > 0) {
            const int32_t r = ReadFile(decomp_buffer, decomp_buffer_size);
            if (r <= 0) break;
            buffered_pos = 0;
            buffered_fill = static_cast<uint32_t>(r);
            continue;
        }
        const int32_t r = ReadFile(out + done, want);
        if (r <= 0) break;
        done += static_cast<uint32_t>(r);
    }
    return done;
}

int32_t seek_buffered(int32_t offset, int32_t whence) {
    buffered_pos = 0;
    buffered_fill = 0;
    if (!buffered_file) return -1;
    return IO_Seek(buffered_file, offset, whence);
}

void close_buffered() {
    IO_Close(buffered_file);
    reset_buffered();
}

void reset_buffered() {
    buffered_file = nullptr;
    buffered_pos = 0;
    buffered_fill = 0;
}
