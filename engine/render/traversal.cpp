/*
 * Walks a node tree, calling handlers looked up by node class and keeping stacks of the state
 * nodes in force. WalkGroup enters a group and pushes its state children; WalkContent then takes
 * tests, nested groups, changed watched states and leaves, in that order. Entered states are
 * popped again before the group's leave handler, even if a handler ended the content early. A
 * group with a compiled record can be replayed from its entry list instead. A context is created,
 * given handlers and an argument, walked, and destroyed last.
 */
#include "engine/render/traversal.h"

#include <cstring>

#include "engine/platform/memory.h"
#include "engine/render/scene_link.h"

// TRV_Walk leaves this set on return; destroying that context resets it to null.
TraversalContext* trv_current_context = nullptr;

namespace {

constexpr MemFlags TRV_RECORD_FLAGS = 0x4200;
constexpr MemFlags TRV_TABLE_FLAGS = 0x2200;
constexpr uint32_t TRV_STATE_CLASS = 3;  // its visit realises the state of a group before the leaves

template <typename T>
T* Table(uint32_t count) {
    // A count of 0 still asks for one element, so a null result means failure and not an empty
    // table.
    return static_cast<T*>(MEM_Alloc(sizeof(T) * (count ? count : 1), TRV_TABLE_FLAGS));
}

// A class beyond the table has no handler, which the walker treats as leave to go on.
TrvHandler Handler(TrvHandler* table, const TraversalContext* ctx, uint32_t slot) {
    return slot < ctx->slots ? table[slot] : nullptr;
}

void* Argument(const TraversalContext* ctx, uint32_t slot) {
    return slot < ctx->slots ? ctx->arguments[slot] : nullptr;
}

IntStack* StackOf(const TraversalContext* ctx, uint32_t slot) {
    return slot < ctx->slots ? ctx->stacks[slot] : nullptr;
}

// Pops the state child's stack and leaves the node popped; a pop that matches
// a dropped push leaves the child itself.
void LeaveState(DvObject* child, const TraversalContext* ctx) {
    const uint32_t cls = DV_GetClass(child);
    auto* popped = reinterpret_cast<DvObject*>(STK_Pop(StackOf(ctx, cls)));
    if (TrvHandler leave = Handler(ctx->leave, ctx, cls)) leave(popped ? popped : child, Argument(ctx, cls));
}

// Leaves the first `count` state children of the group, in child order.
void LeaveStates(DvObject* group, uint32_t count, const TraversalContext* ctx) {
    DvChildIter it;
    uint32_t n = 0;
    for (DvObject* c = DV_FirstChild(group, &it); c && n < count; c = DV_NextChild(&it)) {
        if (TRV_KindOf(c) != TRV_KIND_STATE) continue;
        // Pops run backwards within a class although the loop runs forwards: with A and B of one
        // class entered in that order, the first pass leaves B and the second A.
        LeaveState(c, ctx);
        n++;
    }
}

void WalkGroup(DvObject* group, TraversalContext* ctx);

// Steps after the state children; false when a handler ended the group.
bool WalkContent(DvObject* group, TraversalContext* ctx) {
    DvChildIter it;
    for (DvObject* c = DV_FirstChild(group, &it); c; c = DV_NextChild(&it)) {
        if (TRV_KindOf(c) != TRV_KIND_TEST) continue;
        TrvHandler visit = Handler(ctx->visit, ctx, DV_GetClass(c));
        // A refusing test skips the nested groups, watched states and leaves, but WalkGroup still
        // unwinds the states.
        if (visit && !visit(c, Argument(ctx, DV_GetClass(c)))) return false;
    }
    // Nested groups come before this group's own leaves. They return no result, so one that ends
    // early does not stop its siblings.
    for (DvObject* c = DV_FirstChild(group, &it); c; c = DV_NextChild(&it))
        if (TRV_KindOf(c) == TRV_KIND_GROUP) WalkGroup(c, ctx);
    for (uint32_t i = 0; i < ctx->watched_count; i++) {
        const uint32_t slot = ctx->watched[i];
        IntStack* stack = StackOf(ctx, slot);
        if (STK_IsEmpty(stack)) continue;
        const uintptr_t top = STK_Peek(stack);
        // The last top is shared by the whole walk. If this group pushed A and a nested group
        // visited B, the top is A again here, differs from B, and A is visited anew before the
        // leaves.
        if (top == ctx->last_top[slot]) continue;
        ctx->last_top[slot] = top;
        TrvHandler visit = Handler(ctx->visit, ctx, slot);
        if (visit && !visit(reinterpret_cast<void*>(top), Argument(ctx, slot))) return false;
    }
    bool first = true;
    for (DvObject* c = DV_FirstChild(group, &it); c; c = DV_NextChild(&it)) {
        if (TRV_KindOf(c) != TRV_KIND_LEAF) continue;
        if (first) {
            first = false;
            TrvHandler state = Handler(ctx->visit, ctx, TRV_STATE_CLASS);
            // Runs once, before the first leaf, and gets the group rather than the leaf; a group
            // without leaves does not trigger it.
            if (state && !state(group, Argument(ctx, TRV_STATE_CLASS))) return false;
        }
        TrvHandler visit = Handler(ctx->visit, ctx, DV_GetClass(c));
        if (visit && !visit(c, Argument(ctx, DV_GetClass(c)))) return false;
    }
    return true;
}

void WalkGroup(DvObject* group, TraversalContext* ctx) {
    if (TRV_KindOf(group) != TRV_KIND_GROUP) return;
    // The replay stands in for the whole group: its enter and leave handlers and state children
    // are not run from here.
    if (TRV_Replays(group, ctx)) {
        TRV_RunCompiled(TRV_RecordOf(group), Argument(ctx, 0));
        return;
    }
    const uint32_t cls = DV_GetClass(group);
    TrvHandler enter = Handler(ctx->enter, ctx, cls);
    // Nothing has been pushed yet, so a refusal returns without calling the leave handler.
    if (enter && !enter(group, Argument(ctx, cls))) return;

    uint32_t entered = 0;
    bool refused = false;
    DvChildIter it;
    for (DvObject* c = DV_FirstChild(group, &it); c; c = DV_NextChild(&it)) {
        if (TRV_KindOf(c) != TRV_KIND_STATE) continue;
        const uint32_t s = DV_GetClass(c);
        STK_Push(reinterpret_cast<uintptr_t>(c), StackOf(ctx, s));
        TrvHandler h = Handler(ctx->enter, ctx, s);
        if (h && !h(c, Argument(ctx, s))) {
            // The refused child is already pushed but not yet counted, so it is popped here. If
            // the third state child refuses, entered is 2 and LeaveStates unwinds just the first
            // two.
            LeaveState(c, ctx);
            refused = true;
            break;
        }
        entered++;
    }
    if (!refused) WalkContent(group, ctx);
    LeaveStates(group, entered, ctx);
    if (TrvHandler leave = Handler(ctx->leave, ctx, cls)) leave(group, Argument(ctx, cls));
}

}  // namespace

// Null gives 0, which matches none of the kinds, so WalkGroup ignores a null node.
uint32_t TRV_KindOf(const DvObject* node) { return node ? DV_GetClassInfo(node) : 0; }

CompiledRecord* TRV_RecordOf(const DvObject* node) {
    const uintptr_t user = node ? DV_GetUser(node) : 0;
    return user >= 2 ? reinterpret_cast<CompiledRecord*>(user) : nullptr;
}

bool TRV_Replays(const DvObject* group, const TraversalContext* ctx) {
    if (!TRV_RecordOf(group) || !ctx->replay_groups) return false;
    const uint32_t cls = DV_GetClass(group);
    return cls == 1 || (cls == 2 && ctx->replay_models);
}

// No node has address 0, so after this the first node found on a watched stack counts as changed.
void TRV_ClearLastTops(TraversalContext* ctx) { std::memset(ctx->last_top, 0, sizeof(uintptr_t) * ctx->slots); }

TraversalContext* TRV_CreateContext(uint32_t slots, const uint8_t* depths, uint32_t watched_count,
                                    const uint32_t* watched) {
    // The memory must arrive zeroed: watched_count is counted up without being set first, and
    // handlers not yet installed are read as null.
    auto* ctx = static_cast<TraversalContext*>(MEM_Alloc(sizeof(TraversalContext), TRV_RECORD_FLAGS));
    if (!ctx) return nullptr;
    ctx->slots = slots;
    ctx->depths = Table<uint8_t>(slots);
    ctx->stacks = Table<IntStack*>(slots);
    ctx->visit = Table<TrvHandler>(slots);
    ctx->enter = Table<TrvHandler>(slots);
    ctx->leave = Table<TrvHandler>(slots);
    ctx->watched = Table<uint32_t>(watched_count);
    ctx->last_top = Table<uintptr_t>(slots);
    ctx->arguments = Table<void*>(slots);
    bool ok = ctx->depths && ctx->stacks && ctx->visit && ctx->enter && ctx->leave && ctx->watched &&
              ctx->last_top && ctx->arguments;
    for (uint32_t s = 0; ok && s < slots; s++) {
        ctx->depths[s] = depths ? depths[s] : 0;
        if (ctx->depths[s] && !(ctx->stacks[s] = STK_Create(ctx->depths[s]))) ok = false;
    }
    for (uint32_t i = 0; ok && i < watched_count; i++) {
        // Slots out of range are dropped and the rest packed: with 4 slots, watching 1 and 7
        // leaves a count of 1.
        if (watched[i] < slots) ctx->watched[ctx->watched_count++] = watched[i];
    }
    if (!ok) {
        // Works on a half-built context, as tables that were not allocated are skipped.
        TRV_DestroyContext(ctx);
        return nullptr;
    }
    return ctx;
}

void TRV_DestroyContext(TraversalContext* ctx) {
    if (!ctx) return;
    if (trv_current_context == ctx) trv_current_context = nullptr;
    void* tables[] = {ctx->arguments, ctx->last_top, ctx->visit, ctx->enter, ctx->leave, ctx->watched, ctx->depths};
    for (void* t : tables)
        if (t) MEM_Free(t);
    if (ctx->stacks) {
        for (uint32_t s = 0; s < ctx->slots; s++) STK_Destroy(ctx->stacks[s]);
        MEM_Free(ctx->stacks);
    }
    MEM_Free(ctx);
}

// The pointer to member lets the three setters share one bounds check; 0 means nothing was stored.
static int SetHandler(TrvHandler* TraversalContext::*table, uint32_t slot, TrvHandler handler,
                      TraversalContext* ctx) {
    if (!ctx || slot >= ctx->slots) return 0;
    (ctx->*table)[slot] = handler;
    return 1;
}

int TRV_SetVisit(uint32_t slot, TrvHandler handler, TraversalContext* ctx) {
    return SetHandler(&TraversalContext::visit, slot, handler, ctx);
}
int TRV_SetEnter(uint32_t slot, TrvHandler handler, TraversalContext* ctx) {
    return SetHandler(&TraversalContext::enter, slot, handler, ctx);
}
int TRV_SetLeave(uint32_t slot, TrvHandler handler, TraversalContext* ctx) {
    return SetHandler(&TraversalContext::leave, slot, handler, ctx);
}

void TRV_SetArgument(void* argument, TraversalContext* ctx) {
    if (!ctx) return;
    // Replays take the argument of slot 0, so filling all slots gives walked and replayed handlers
    // the same one.
    for (uint32_t s = 0; s < ctx->slots; s++) ctx->arguments[s] = argument;
}

void TRV_SetCompiledGroups(uint32_t flag, TraversalContext* ctx) {
    if (ctx) ctx->replay_groups = flag;
}
void TRV_SetCompiledModels(uint32_t flag, TraversalContext* ctx) {
    if (ctx) ctx->replay_models = flag;
}
void TRV_SetLateBinding(uint32_t flag, TraversalContext* ctx) {
    if (ctx) ctx->late_binding = flag;
}

void TRV_Walk(DvObject* node, TraversalContext* ctx) {
    if (!node || !ctx) return;
    trv_current_context = ctx;
    // The top node is replayed on its record and this flag alone; nested groups must also pass the
    // class test in TRV_Replays.
    if (ctx->replay_groups && TRV_RecordOf(node)) {
        TRV_RunCompiled(TRV_RecordOf(node), Argument(ctx, 0));
        return;
    }
    TRV_ClearLastTops(ctx);
    WalkGroup(node, ctx);
}

void TRV_RunCompiled(CompiledRecord* record, void* argument) {
    if (!record || record->disabled) return;
    for (uint32_t i = 0; i < record->count;) {
        const CompiledEntry& e = record->entries[i];
        // A skip of 0 counts as 1, so the loop always advances. If entry 2 has skip 4, a zero
        // result goes on at entry 6, any other at entry 3.
        const uint32_t skip = e.skip ? e.skip : 1;
        i += e.handler(e.item, argument) ? 1 : skip;
    }
}

// Walks a tree with a context of its own, leaving the current context as it was.
void TRV_WalkAside(DvObject* node, TraversalContext* ctx) {
    TraversalContext* was = trv_current_context;
    // The context must differ from that of a walk under way, whose last tops and stacks would
    // otherwise be disturbed.
    TRV_ClearLastTops(ctx);
    trv_current_context = ctx;
    WalkGroup(node, ctx);
    trv_current_context = was;
}
