// .fad chunk streams through the streaming player's decoder, arriving in
// pieces of random size: every decoded block stays inside its buffer, and a
// malformed chunk only sets the error bit.
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/platform/host.h"
#include "engine/platform/memory.h"
#include "foundation/stream.h"

namespace {

struct Fixture {
    AudioStream stream;
    AudSample* buffer = nullptr;
    Fixture() {
        const TagWord mem[] = {0x1000301, 8u << 20, TAG_END};
        if (MEM_SetUp(mem) != ENG_OK) std::abort();
        stream.data = STM_New();
        StreamBuffer* b = STM_NewBuffer(16384, 0, 0);
        if (!stream.data || !b) std::abort();
        STM_AddBuffer(stream.data, b);
        stream.writer = STM_OpenCursor(stream.data, STM_WRITE_END);
        stream.reader = STM_OpenCursor(stream.data, STM_READ_END);
        buffer = AUD_NewBuffer(STREAM_BLOCK, 0);
        if (!stream.writer || !stream.reader || !buffer) std::abort();
    }
};

}  // namespace

// The program hooks of the engine's entry point, which this program never runs.
uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA*, HostWindowParams*) { return 1; }
int AppMain(int, char**) { return 0; }
void AppExitHook() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture* f = new Fixture();
    AudioStream& s = f->stream;
    STM_Reset(s.data);
    s.flags = 0;
    if (size < 1) return 0;
    uint32_t seed = data[0] | 1u;
    ++data;
    --size;
    while (size > 0) {
        seed = seed * 1103515245u + 12345u;
        size_t piece = (seed >> 16) % 1500 + 1;
        if (piece > size) piece = size;
        const uint32_t moved = STM_TransferMem(s.writer, const_cast<uint8_t*>(data), static_cast<uint32_t>(piece));
        data += moved;
        size -= moved;
        for (;;) {
            const uint32_t got = decode_block(&s, f->buffer);
            if (got > STREAM_BLOCK || got % 4 != 0) std::abort();
            if (got == 0) break;
        }
        if (s.flags.load() & SF_ERROR) {  // as the pump does: the stream starts over
            STM_Reset(s.data);
            s.flags = 0;
        }
        if (moved == 0) break;
    }
    return 0;
}
