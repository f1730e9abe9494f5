// Data streams: a ring of buffers with a write end and a read end. Bytes pass
// from one end to the other when the end that holds them releases them. The
// two ends may be served by different threads; the counters they share are
// atomic.
#pragma once
#include <atomic>

#include "engine/platform/io.h"
#include "engine/platform/memory.h"

struct Stream;

constexpr uint32_t STM_WRITE_END = 0;
constexpr uint32_t STM_READ_END = 1;
constexpr uint32_t STMC_WRAPPED = 0x1;  // back at the base buffer
constexpr uint32_t STM_COUNTER_START = static_cast<uint32_t>(-1001);

struct StreamRegion {
    uint8_t* start;
    uint32_t bytes;
};

struct StreamBuffer {
    ListNode node;
    void* allocation;
    uint32_t align_bits;
    uint8_t* data;
    uint32_t size;
    StreamRegion region[2];  // per end: the part not yet released by it
    Stream* stream;
    uint32_t index;
};

struct StreamCursor {
    Stream* stream;
    uint8_t* position;
    uint32_t contiguous;
    StreamBuffer* current;
    uint32_t flags;
    uint32_t end;
    uintptr_t user;  // not 0: released by STM_Release only
    uint32_t open;
    EngineResult error;
    StreamBuffer* base;
    uint32_t pending;  // advanced, not yet released
    std::atomic<uint32_t> a;  // a - b: the bytes this end may take
    std::atomic<uint32_t> b;
    IoHandle* async;  // a background read into this end
};

struct Stream {
    uint32_t count;
    ListNode ring;
    uint32_t flags;
    uint32_t total;
    StreamCursor cursor[2];
    uint32_t open_cursors;
};

struct StmNode {
    ListNode node;
    uintptr_t user;
};

struct StmNodeList {
    uintptr_t reserved[3];
    ListNode head;
};

Stream* STM_New();
void STM_Free(Stream* stream);
StreamBuffer* STM_NewBuffer(uint32_t size, MemFlags flags, uint32_t align_bits);
void STM_FreeBuffer(StreamBuffer* buffer);
void STM_AddBuffer(Stream* stream, StreamBuffer* buffer);
void STM_RemoveBuffer(StreamBuffer* buffer);
void STM_Reset(Stream* stream);

StreamCursor* STM_OpenCursor(Stream* stream, uint32_t end);
void STM_CloseCursor(StreamCursor* cursor);
EngineResult STM_SetCursorUser(StreamCursor* cursor, uintptr_t value);

uint32_t STM_CursorAvailable(const StreamCursor* cursor);
uint32_t STM_ReadAvailable(const Stream* stream);
uint32_t STM_Size(const Stream* stream);
uint32_t STM_Contiguous(StreamCursor* cursor);
uint32_t STM_Advance(StreamCursor* cursor, uint32_t bytes);
uint32_t STM_Release(StreamCursor* cursor);

uint32_t STM_TransferMem(StreamCursor* cursor, void* memory, uint32_t count);
int32_t STM_TransferFile(StreamCursor* cursor, IoHandle* handle, uint32_t count);
int32_t STM_StartAsync(StreamCursor* cursor, IoHandle* handle, uint32_t count);
int32_t STM_FinishAsync(StreamCursor* cursor);

StmNodeList* STM_NodeListNew();
void STM_NodeListFree(StmNodeList* list);
void STM_NodeInit(StmNode* node);
void STM_NodeAdd(StmNodeList* list, StmNode* node);
void STM_NodeRemove(StmNode* node);
uint32_t STM_NodeCount(const StmNodeList* list);
StmNode* STM_NodeFirst(StmNodeList* list, ListNode** iterator);
StmNode* STM_NodeNext(ListNode** iterator);
