// Data streams: buffer rings, cursors, transfers and a counted node list.
#include "engine/platform/streams.h"

#include <algorithm>
#include <cstring>
#include <new>

[[maybe_unused]] static const char kStreamId[] = "$ID Data Stream Support V1.0 $";

namespace {

constexpr MemFlags kStreamMemFlags = 0x4200;
constexpr uint32_t kUnlinkedFlag = 0x2;

// The cast holds because node is the first member of StreamBuffer.
StreamBuffer* BufferOf(ListNode* n) { return reinterpret_cast<StreamBuffer*>(n); }

StreamBuffer* First(Stream* s) { return LST_IsEmpty(&s->ring) ? nullptr : BufferOf(s->ring.next); }

// The next buffer of the ring, the head skipped.
StreamBuffer* Next(StreamBuffer* b) {
    // In a ring of one buffer this skips the head and comes back to the same buffer.
    ListNode* n = b->node.next;
    if (LST_IsHead(n)) n = n->next;
    return BufferOf(n);
}

StreamCursor* Other(StreamCursor* c) { return &c->stream->cursor[c->end ^ 1]; }

// Pending bytes are still counted as available until they are released, so they are taken off here
// to keep them from being handed out twice.
uint32_t Free(const StreamCursor* c) { return STM_CursorAvailable(c) - c->pending; }

// Bytes of the current buffer at or after the position; regions always end at the buffer's end.
uint32_t LeftInBuffer(const StreamCursor* c) {
    if (!c->current) return 0;
    return static_cast<uint32_t>(c->current->data + c->current->size - c->position);
}

void Refresh(StreamCursor* c) {
    const uint32_t free = Free(c);
    // Once wrapped, the position is at the base buffer's first byte and what is still free ends
    // where the unreleased region starts, so the buffer's end is no limit any more.
    c->contiguous = (c->flags & STMC_WRAPPED) ? free : std::min(free, LeftInBuffer(c));
}

// Puts the cursor back on its first unreleased byte. This forgets pending, so STM_Release reads
// the count before it calls this.
void ToBase(StreamCursor* c) {
    c->pending = 0;
    c->current = c->base;
    c->flags &= ~STMC_WRAPPED;
    c->position = c->base ? c->base->region[c->end].start : nullptr;
}

void WaitForRead(StreamCursor* c) {
    if (!c->async) return;
    IO_WaitAsync(c->async);
    c->async = nullptr;
}

}  // namespace

Stream* STM_New() {
    void* mem = MEM_Alloc(sizeof(Stream), kStreamMemFlags);
    if (!mem) return nullptr;
    // Constructed in place because the cursors hold atomics; STM_Free runs the destructor by hand
    // to match. The cursors have no base buffer until STM_Reset.
    auto* s = new (mem) Stream();
    LST_InitList(&s->ring);
    for (uint32_t e = 0; e < 2; ++e) {
        s->cursor[e].stream = s;
        s->cursor[e].end = e;
    }
    return s;
}

void STM_Free(Stream* stream) {
    if (!stream) return;
    // A background read still writing into a buffer must end first.
    WaitForRead(&stream->cursor[0]);
    WaitForRead(&stream->cursor[1]);
    while (StreamBuffer* b = First(stream)) {
        STM_RemoveBuffer(b);
        STM_FreeBuffer(b);
    }
    stream->~Stream();
    MEM_Free(stream);
}

// Reserves align extra bytes and rounds the address up: with align_bits 4, an allocation at 0x1009
// gives data at 0x1010. The raw address is kept in allocation because that is the one to free.
// Alignment goes up to 65536 bytes.
StreamBuffer* STM_NewBuffer(uint32_t size, MemFlags flags, uint32_t align_bits) {
    if (align_bits > 16) return nullptr;
    auto* b = static_cast<StreamBuffer*>(MEM_Alloc(sizeof(StreamBuffer), MEMF_CLEAR));
    if (!b) return nullptr;
    const uintptr_t align = uintptr_t{1} << align_bits;
    b->allocation = MEM_Alloc(static_cast<size_t>(size) + align, flags);
    if (!b->allocation) {
        MEM_Free(b);
        return nullptr;
    }
    LST_InitNode(&b->node);
    b->align_bits = align_bits;
    b->data = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(b->allocation) + align - 1) & ~(align - 1));
    b->size = size;
    for (StreamRegion& r : b->region) r = {b->data, size};
    return b;
}

void STM_FreeBuffer(StreamBuffer* buffer) {
    if (!buffer) return;
    if (buffer->stream) STM_RemoveBuffer(buffer);
    MEM_Free(buffer->allocation);
    MEM_Free(buffer);
}

// Only the ring and its totals change. The counters and regions take in the new buffer at the next
// STM_Reset, which opening the first cursor runs.
void STM_AddBuffer(Stream* stream, StreamBuffer* buffer) {
    LST_InsertAfter(&stream->ring, &buffer->node);
    buffer->stream = stream;
    ++stream->count;
    stream->total += buffer->size;
    stream->flags &= ~kUnlinkedFlag;
}

// Does nothing for a buffer outside a stream. Cursors are left as they are, so one that stands on
// this buffer still points at it until STM_Reset.
void STM_RemoveBuffer(StreamBuffer* buffer) {
    Stream* s = buffer->stream;
    if (!s) return;
    LST_Remove(&buffer->node);
    buffer->stream = nullptr;
    --s->count;
    s->total -= buffer->size;
    s->flags &= ~kUnlinkedFlag;
}

// Hands all bytes to the write end: with two buffers of 4096, the write end may take 8192 and the
// read end 0. Contents still waiting to be read are lost. The user value, error and open state of
// each cursor stay.
void STM_Reset(Stream* stream) {
    uint32_t index = 0;
    for (ListNode* n = stream->ring.next; n != &stream->ring; n = n->next) {
        StreamBuffer* b = BufferOf(n);
        for (StreamRegion& r : b->region) r = {b->data, b->size};
        b->index = index++;
    }
    for (StreamCursor& c : stream->cursor) {
        c.base = First(stream);
        c.a = STM_COUNTER_START;
        c.b = STM_COUNTER_START;
        ToBase(&c);
    }
    stream->cursor[STM_WRITE_END].a += stream->total;
    for (StreamCursor& c : stream->cursor) Refresh(&c);
}

StreamCursor* STM_OpenCursor(Stream* stream, uint32_t end) {
    if (!stream || end > 1) return nullptr;
    StreamCursor* c = &stream->cursor[end];
    if (c->open) return nullptr;
    // Only the first of the two ends to open resets the ring, so bytes written before the reader
    // opens are still there for it.
    if (stream->open_cursors == 0) STM_Reset(stream);
    c->open = 1;
    ++stream->open_cursors;
    return c;
}

// Pending bytes are not released by closing. After both ends are closed, the next opening starts
// from an empty stream.
void STM_CloseCursor(StreamCursor* cursor) {
    if (!cursor) return;
    // The read must not go on into buffers that may be freed after this.
    WaitForRead(cursor);
    if (cursor->open > 0) {
        --cursor->open;
        if (cursor->stream->open_cursors > 0) --cursor->stream->open_cursors;
    }
}

EngineResult STM_SetCursorUser(StreamCursor* cursor, uintptr_t value) {
    cursor->user = value;
    return ENG_OK;
}

// The counters only grow between resets and may pass 2^32; the unsigned difference stays right, as
// it never exceeds the stream's total. Pending bytes are included.
uint32_t STM_CursorAvailable(const StreamCursor* cursor) { return cursor->a.load() - cursor->b.load(); }
uint32_t STM_ReadAvailable(const Stream* stream) { return STM_CursorAvailable(&stream->cursor[STM_READ_END]); }
uint32_t STM_Size(const Stream* stream) { return stream->total; }

uint32_t STM_Contiguous(StreamCursor* cursor) {
    // The other end may have released bytes since the last call, so the stored value can be too
    // low.
    Refresh(cursor);
    return cursor->contiguous;
}

// Moves the position by up to bytes, across buffers, and returns how far it got. With two empty
// 4-byte buffers, 6 bytes take a step of 4 into the second buffer and a step of 2 inside it,
// leaving 2 contiguous.
uint32_t STM_Advance(StreamCursor* c, uint32_t bytes) {
    uint32_t free = Free(c);
    if (free == 0 || !c->current) {
        c->contiguous = 0;
        return 0;
    }
    uint32_t n = std::min(bytes, free);
    uint32_t advanced = 0;
    // empty_steps counts moves that took no bytes, so a ring of zero-size buffers cannot keep the
    // loop going.
    for (uint32_t empty_steps = 0;;) {
        c->contiguous = (c->flags & STMC_WRAPPED) ? free : std::min(free, LeftInBuffer(c));
        if (n == 0) break;
        const uint32_t step = std::min(n, c->contiguous);
        if (step == LeftInBuffer(c)) {
            // The end of this buffer: go on in the next one.
            if (step == 0 && ++empty_steps > c->stream->count) break;
            StreamBuffer* next = Next(c->current);
            c->current = next;
            // Back at the base, the free bytes are those in front of its region. With 100 bytes
            // and a region starting at 60, 40 bytes reach the end and up to 60 more follow from
            // the start of data.
            if (next == c->base) {
                c->flags |= STMC_WRAPPED;
                c->position = next->data;
            } else {
                c->position = next->region[c->end].start;
            }
        } else {
            c->position += step;
        }
        n -= step;
        free -= step;
        advanced += step;
    }
    c->pending += advanced;
    // With a user value of 0 each advance is released at once; otherwise pending grows until
    // STM_Release is called.
    if (c->pending != 0 && c->user == 0) STM_Release(c);
    return advanced;
}

// Passes the pending bytes to the other end and moves the base past them. After writing 1000 of
// 8192 bytes, the write end has 7192 left and the read end has 1000.
uint32_t STM_Release(StreamCursor* c) {
    const uint32_t k = c->pending;
    if (k == 0) return 0;
    // The bytes leave this end before the other end sees them, so they are not counted at both.
    // Raising the other end's counter also publishes the data already copied.
    c->b += k;
    Other(c)->a += k;
    uint32_t left = k;
    StreamBuffer* b = c->base;
    // A release that starts inside the base buffer may end in that same buffer, hence one visit
    // more than there are buffers. With one buffer of 100 and a region starting at 60, releasing
    // 100 uses up 40, refills the region and then takes 60 from it.
    for (uint32_t i = 0; b && i <= c->stream->count; ++i) {
        StreamRegion& r = b->region[c->end];
        if (r.bytes > left) {
            r.start += left;
            r.bytes -= left;
            break;
        }
        left -= r.bytes;
        // A used-up buffer gets its full region back, ready for this end's next lap.
        r = {b->data, b->size};
        b = Next(b);
        c->base = b;
    }
    ToBase(c);
    Refresh(c);
    return k;
}

// Copies into the ring at the write end and out of it at the read end. It does not wait: a full or
// empty ring gives a count below the one asked for.
uint32_t STM_TransferMem(StreamCursor* c, void* memory, uint32_t count) {
    auto* mem = static_cast<uint8_t*>(memory);
    uint32_t moved = 0;
    Refresh(c);
    while (count > 0 && c->contiguous > 0) {
        const uint32_t n = std::min(c->contiguous, count);
        if (c->end == STM_WRITE_END)
            std::memcpy(c->position, mem, n);
        else
            std::memcpy(mem, c->position, n);
        STM_Advance(c, n);
        mem += n;
        count -= n;
        moved += n;
    }
    return moved;
}

int32_t STM_TransferFile(StreamCursor* c, IoHandle* handle, uint32_t count) {
    int32_t moved = 0;
    Refresh(c);
    while (count > 0 && c->contiguous > 0) {
        // Capped because the I/O calls take and return signed 32-bit counts.
        const int32_t n = static_cast<int32_t>(std::min({c->contiguous, count, 0x7FFFFFFFu}));
        const int32_t r = c->end == STM_WRITE_END ? IO_Read(handle, c->position, n) : IO_Write(handle, c->position, n);
        if (r == 0) break;
        if (r < 0) {
            // Chunks moved before the failure stay advanced, although the result is only -1.
            c->error = ENG_ERR_STREAM;
            return -1;
        }
        STM_Advance(c, static_cast<uint32_t>(r));
        count -= static_cast<uint32_t>(r);
        moved += r;
    }
    return moved;
}

// Starts a read of at most one contiguous piece. The position must stay put until STM_FinishAsync,
// which advances from it by the bytes read. At the read end nothing is started and the possible
// count is returned.
int32_t STM_StartAsync(StreamCursor* c, IoHandle* handle, uint32_t count) {
    Refresh(c);
    const uint32_t n = std::min({count, c->contiguous, 0x7FFFFFFFu});
    if (n == 0 || c->end == STM_READ_END) return static_cast<int32_t>(n);
    c->async = handle;
    IO_ArmAsync(handle);
    return IO_Read(handle, c->position, static_cast<int32_t>(n));
}

int32_t STM_FinishAsync(StreamCursor* c) {
    if (!c->async) return 0;
    Refresh(c);
    if (!IO_PollAsync(c->async)) return IO_ASYNC_BUSY;
    const int32_t r = IO_AsyncResult(c->async);
    // Cleared before the result is looked at, so a failure is reported once and a new read can be
    // started.
    c->async = nullptr;
    if (r < 0) {
        c->error = ENG_ERR_STREAM;
        return r;
    }
    STM_Advance(c, static_cast<uint32_t>(r));
    return r;
}

StmNodeList* STM_NodeListNew() {
    auto* l = static_cast<StmNodeList*>(MEM_Alloc(sizeof(StmNodeList), MEMF_CLEAR));
    if (l) LST_InitList(&l->head);
    return l;
}

// The nodes belong to the caller and are not freed.
void STM_NodeListFree(StmNodeList* list) {
    if (list) MEM_Free(list);
}

void STM_NodeInit(StmNode* node) {
    LST_InitNode(&node->node);
    node->user = 0;
}

void STM_NodeAdd(StmNodeList* list, StmNode* node) { LST_InsertBefore(&list->head, &node->node); }
void STM_NodeRemove(StmNode* node) { LST_Remove(&node->node); }
uint32_t STM_NodeCount(const StmNodeList* list) { return LST_Count(&list->head); }

StmNode* STM_NodeFirst(StmNodeList* list, ListNode** iterator) {
    return reinterpret_cast<StmNode*>(LST_IterFirst(&list->head, iterator));
}

StmNode* STM_NodeNext(ListNode** iterator) { return reinterpret_cast<StmNode*>(LST_IterNext(iterator)); }
