// The scene link: a group's walk by the render context recorded once as a
// flat list of handler calls, kept in the group node's user word and replayed
// in place of the walk.
#pragma once
#include <cstdint>

#include "engine/platform/dv.h"
#include "engine/render/traversal.h"

struct CompiledEntry {
    TrvHandler handler;
    void* item;     // the node, or a nested record
    uint32_t skip;  // entries to move on by when the handler answers 0
};

struct CompiledRecord {
    uint32_t counting;  // 1 during the counting pass
    uint32_t disabled;  // a disabled record replays nothing
    uint32_t count;
    CompiledEntry* entries;
    uint32_t reserved;
};

constexpr uint32_t TRV_SKIP_DEPTH = 50;
constexpr uintptr_t TRV_LINKED_UNCOMPILED = 1;  // a class-2 user word: linked, not compiled

void TRV_LinkNode(uint32_t reserved, DvObject* node, TraversalContext* context, uint32_t recurse);
void TRV_UnlinkNode(DvObject* node, uint32_t recurse);
void TRV_WalkInnerGroups(uint32_t link, DvObject* node, TraversalContext* context);
TraversalContext* TRV_CreateWatchContext();
CompiledRecord* TRV_CompileGroup(uint32_t reserved, DvObject* node, TraversalContext* context);
void TRV_CompileBegin(DvObject* node, TraversalContext* context, CompiledRecord* record);
int TRV_RunRecord(void* record, void* argument);     // replays the record; 1
int TRV_RunNodeRecord(void* node, void* argument);   // replays the node's current record; 1
void TRV_FreeRecord(CompiledRecord* record);         // null allowed
