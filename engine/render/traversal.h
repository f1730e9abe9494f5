// Traversal contexts and the node walker: handlers by node class (enter, visit,
// leave) with a stack per state class, walking object-database node trees, and
// the replay of walks compiled by the scene link.
#pragma once
#include <cstdint>

#include "engine/platform/dv.h"
#include "engine/render/stack.h"

// Node kinds (the class-info word of a node).
constexpr uint32_t TRV_KIND_GROUP = 1;
constexpr uint32_t TRV_KIND_STATE = 2;
constexpr uint32_t TRV_KIND_LEAF = 3;
constexpr uint32_t TRV_KIND_TEST = 5;

// A handler gets a node (or, for a replayed nested group, its compiled record)
// and the argument of its slot; non-zero goes on. Leave results are ignored by
// the walker.
using TrvHandler = int (*)(void* item, void* argument);

struct TraversalContext {
    uint32_t slots;
    uint8_t* depths;     // stack depth by slot; 0: no stack
    IntStack** stacks;   // by slot; null without one
    TrvHandler* visit;
    TrvHandler* enter;
    TrvHandler* leave;
    uint32_t watched_count;
    uint32_t* watched;   // slots whose stack top is visited when it changes
    uintptr_t* last_top; // by slot
    void** arguments;    // by slot
    uint32_t replay_groups;  // class-1 groups with a compiled record are replayed
    uint32_t replay_models;  // class-2 groups too
    uint32_t late_binding;   // nested groups are compiled by node, not by record
};

struct CompiledRecord;

// The context of the walk under way (walks do not nest across contexts).
extern TraversalContext* trv_current_context;

TraversalContext* TRV_CreateContext(uint32_t slots, const uint8_t* depths, uint32_t watched_count,
                                    const uint32_t* watched);
void TRV_DestroyContext(TraversalContext* context);
int TRV_SetVisit(uint32_t slot, TrvHandler handler, TraversalContext* context);
int TRV_SetEnter(uint32_t slot, TrvHandler handler, TraversalContext* context);
int TRV_SetLeave(uint32_t slot, TrvHandler handler, TraversalContext* context);
void TRV_SetArgument(void* argument, TraversalContext* context);
void TRV_SetCompiledGroups(uint32_t flag, TraversalContext* context);
void TRV_SetCompiledModels(uint32_t flag, TraversalContext* context);
void TRV_SetLateBinding(uint32_t flag, TraversalContext* context);

void TRV_Walk(DvObject* node, TraversalContext* context);
// Walks with a context of its own (no replay of the top node), leaving the
// current context as it was.
void TRV_WalkAside(DvObject* node, TraversalContext* context);
void TRV_RunCompiled(CompiledRecord* record, void* argument);

// Parts of the walk the scene link shares.
void TRV_ClearLastTops(TraversalContext* context);
uint32_t TRV_KindOf(const DvObject* node);
// The compiled record in a node's user word, or null (0 and 1 are not records).
CompiledRecord* TRV_RecordOf(const DvObject* node);
// Whether the context replays this group instead of walking it.
bool TRV_Replays(const DvObject* group, const TraversalContext* context);
