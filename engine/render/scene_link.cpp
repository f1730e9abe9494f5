/*
 * Flattens a group's walk into a list of handler calls and manages the lists held in group nodes.
 * TRV_LinkNode picks the work by node class and calls TRV_CompileGroup, which runs CompileWalk
 * twice over the same tree: once to count the entries, once to fill an array of exactly that size.
 * Where inner groups are linked too, they come first, so that the outer record can refer to
 * theirs. TRV_UnlinkNode frees the records and clears the user words.
 */
#include "engine/render/scene_link.h"

#include "engine/platform/memory.h"

namespace {

constexpr uint32_t TRV_STATE_CLASS = 3;
constexpr uint32_t TRV_WATCH_SLOTS = 30;
constexpr uint32_t TRV_WATCH_CLASS = 4;
constexpr uint8_t TRV_WATCH_DEPTH = 20;
static_assert(sizeof(uintptr_t) == 8, "skip-stack words pack an index and a count");

// One compile at a time.
TraversalContext* g_compile_context = nullptr;
CompiledRecord* g_record = nullptr;
IntStack* g_skip_stack = nullptr;  // present during the recording pass only

TrvHandler Handler(TrvHandler* table, uint32_t slot) {
    return slot < g_compile_context->slots ? table[slot] : nullptr;
}

IntStack* StackOf(uint32_t slot) {
    return slot < g_compile_context->slots ? g_compile_context->stacks[slot] : nullptr;
}

// Records an entry (or only counts it) and returns its index.
uint32_t Record(TrvHandler handler, void* item) {
    const uint32_t index = g_record->count++;
    // The default skip of 1 leads to the next entry, so a handler answering 0 changes nothing
    // unless SetSkip gives it a longer way.
    if (!g_record->counting) g_record->entries[index] = {handler, item, 1};
    return index;
}

// A handler answering 0 at `index` moves on to entry `to`.
void SetSkip(uint32_t index, uint32_t to) {
    if (!g_record->counting && to > index) g_record->entries[index].skip = to - index;
}

// Both passes must take the same branches, since the array filled by the second is sized by the
// first; the tree and the handler tables must not change in between. Each group pops the states it
// pushed, which brings the stacks back to where the pass began.
void CompileWalk(DvObject* group) {
    if (TRV_KindOf(group) != TRV_KIND_GROUP) return;
    TraversalContext* ctx = g_compile_context;
    // A compiled group inside is replayed, as the walk replays it.
    if (TRV_Replays(group, ctx)) {
        // Late binding stores the node, whose record is looked up at replay. Otherwise the address
        // of the record is stored, so that record must outlive this one.
        if (ctx->late_binding) Record(TRV_RunNodeRecord, group);
        else Record(TRV_RunRecord, TRV_RecordOf(group));
        return;
    }
    const uint32_t cls = DV_GetClass(group);
    int64_t enter_at = -1;
    if (TrvHandler enter = Handler(ctx->enter, cls)) enter_at = Record(enter, group);

    DvChildIter it;
    for (DvObject* c = DV_FirstChild(group, &it); c; c = DV_NextChild(&it)) {
        if (TRV_KindOf(c) != TRV_KIND_STATE) continue;
        STK_Push(reinterpret_cast<uintptr_t>(c), StackOf(DV_GetClass(c)));
        if (TrvHandler h = Handler(ctx->enter, DV_GetClass(c))) Record(h, c);
    }
    const uint32_t first_test = g_record->count;
    for (DvObject* c = DV_FirstChild(group, &it); c; c = DV_NextChild(&it)) {
        if (TRV_KindOf(c) != TRV_KIND_TEST) continue;
        if (TrvHandler h = Handler(ctx->visit, DV_GetClass(c))) Record(h, c);
    }
    // The tests of this group: first index + 1 and their number, in one word.
    const uint32_t tests = g_record->count - first_test;
    // Two tests starting at entry 5 pack as 6 in the high half and 2 in the low half, and the pop
    // below unpacks 5 and 2. The word waits on the stack because the skip target is known only
    // once the inner groups and leaves are recorded. In the counting pass the stack is null and
    // the push does nothing.
    STK_Push(tests ? (uint64_t{first_test} + 1) << 32 | tests : 0, g_skip_stack);

    for (DvObject* c = DV_FirstChild(group, &it); c; c = DV_NextChild(&it))
        if (TRV_KindOf(c) == TRV_KIND_GROUP) CompileWalk(c);

    const uint32_t content_end = g_record->count;
    for (uint32_t i = 0; i < ctx->watched_count; i++) {
        const uint32_t slot = ctx->watched[i];
        if (STK_IsEmpty(StackOf(slot))) continue;
        const uintptr_t top = STK_Peek(StackOf(slot));
        if (TrvHandler h = Handler(ctx->visit, slot)) Record(h, reinterpret_cast<void*>(top));
        ctx->last_top[slot] = top;
    }
    bool first = true;
    for (DvObject* c = DV_FirstChild(group, &it); c; c = DV_NextChild(&it)) {
        if (TRV_KindOf(c) != TRV_KIND_LEAF) continue;
        if (first) {
            first = false;
            // The class 3 visit handler gets the group and runs once, just before the first leaf;
            // a group without leaves has no such entry.
            if (TrvHandler h = Handler(ctx->visit, TRV_STATE_CLASS)) Record(h, group);
        }
        if (TrvHandler h = Handler(ctx->visit, DV_GetClass(c))) Record(h, c);
    }
    // A failing test, watched visit or leaf ends the group's content, as in the walk.
    const uint32_t leaves_end = g_record->count;
    if (const uintptr_t packed = STK_Pop(g_skip_stack)) {
        const uint32_t from = static_cast<uint32_t>(packed >> 32) - 1;
        const uint32_t n = static_cast<uint32_t>(packed);
        for (uint32_t k = from; k < from + n; k++) SetSkip(k, leaves_end);
    }
    // With content_end 10 and leaves_end 14, entry 11 gets a skip of 3 and lands on entry 14,
    // where the leave handlers begin.
    for (uint32_t k = content_end; k < leaves_end; k++) SetSkip(k, leaves_end);

    for (DvObject* c = DV_FirstChild(group, &it); c; c = DV_NextChild(&it)) {
        if (TRV_KindOf(c) != TRV_KIND_STATE) continue;
        // Two states A and B of one class were pushed in that order, so the leave handlers get B
        // and then A. The child itself stands in when its class has no stack or the push was
        // dropped.
        auto* popped = reinterpret_cast<DvObject*>(STK_Pop(StackOf(DV_GetClass(c))));
        if (TrvHandler h = Handler(ctx->leave, DV_GetClass(c))) Record(h, popped ? popped : c);
    }
    if (TrvHandler leave = Handler(ctx->leave, cls)) Record(leave, group);
    // A refused enter skips the whole group, its leave included.
    if (enter_at >= 0) SetSkip(static_cast<uint32_t>(enter_at), g_record->count);
}

int LinkEnter(void* group, void* context) {
    TRV_LinkNode(0, static_cast<DvObject*>(group), static_cast<TraversalContext*>(context), 0);
    return 1;
}

int UnlinkEnter(void* group, void*) {
    TRV_UnlinkNode(static_cast<DvObject*>(group), 1);
    return 1;
}

}  // namespace

TraversalContext* TRV_CreateWatchContext() {
    uint8_t depths[TRV_WATCH_SLOTS] = {};
    depths[TRV_WATCH_CLASS] = TRV_WATCH_DEPTH;
    const uint32_t watched[] = {TRV_WATCH_CLASS};
    return TRV_CreateContext(TRV_WATCH_SLOTS, depths, 1, watched);
}

void TRV_WalkInnerGroups(uint32_t link, DvObject* node, TraversalContext* context) {
    TraversalContext* inner = TRV_CreateWatchContext();
    if (!inner) return;
    TRV_SetEnter(1, link ? LinkEnter : UnlinkEnter, inner);
    // The handlers get the outer context, not the inner one that drives the walk. LinkEnter
    // compiles with it; UnlinkEnter ignores it, which lets TRV_UnlinkNode pass null.
    TRV_SetArgument(context, inner);
    TRV_WalkAside(node, inner);
    TRV_DestroyContext(inner);
}

void TRV_CompileBegin(DvObject* node, TraversalContext* context, CompiledRecord* record) {
    TRV_ClearLastTops(context);
    g_compile_context = context;
    g_record = record;
    CompileWalk(node);
}

CompiledRecord* TRV_CompileGroup(uint32_t, DvObject* node, TraversalContext* context) {
    if (!node || !context) return nullptr;
    auto* record = static_cast<CompiledRecord*>(MEM_Alloc(sizeof(CompiledRecord), 0x4200));
    if (!record) return nullptr;
    record->counting = 1;
    TRV_CompileBegin(node, context, record);
    record->counting = 0;
    const uint32_t n = record->count;
    record->count = 0;
    // A walk that records nothing gives no record, so the user word stays 0 and a later link tries
    // again.
    if (n < 1) {
        MEM_Free(record);
        return nullptr;
    }
    record->entries = static_cast<CompiledEntry*>(MEM_Alloc(sizeof(CompiledEntry) * n, 0x2200));
    g_skip_stack = record->entries ? STK_Create(TRV_SKIP_DEPTH) : nullptr;
    if (!g_skip_stack) {
        TRV_FreeRecord(record);
        return nullptr;
    }
    TRV_CompileBegin(node, context, record);
    STK_Destroy(g_skip_stack);
    g_skip_stack = nullptr;
    return record;
}

int TRV_RunRecord(void* record, void* argument) {
    TRV_RunCompiled(static_cast<CompiledRecord*>(record), argument);
    return 1;
}

int TRV_RunNodeRecord(void* node, void* argument) {
    // A node without a record at replay time is passed over, and the answer of 1 lets the outer
    // replay go on.
    if (CompiledRecord* record = TRV_RecordOf(static_cast<DvObject*>(node))) TRV_RunCompiled(record, argument);
    return 1;
}

void TRV_FreeRecord(CompiledRecord* record) {
    if (!record) return;
    if (record->entries) MEM_Free(record->entries);
    MEM_Free(record);
}

void TRV_LinkNode(uint32_t, DvObject* node, TraversalContext* context, uint32_t recurse) {
    if (!node || !context) return;
    auto compile = [&] { return reinterpret_cast<uintptr_t>(TRV_CompileGroup(0, node, context)); };
    switch (DV_GetClass(node)) {
        case 1:
            if (!DV_GetUser(node)) DV_SetUser(node, compile());
            break;
        case 2:
            if (DV_GetUser(node)) break;
            if (recurse) TRV_WalkInnerGroups(1, node, context);
            // Without replay_models the marker still makes the word nonzero, so a second link does
            // nothing and TRV_UnlinkNode sees that there is work to undo.
            DV_SetUser(node, context->replay_models ? compile() : TRV_LINKED_UNCOMPILED);
            break;
        case 3:
            // Inner groups are linked on each call, even when this node already has its record.
            // They must come before compile(), which can then refer to their records.
            TRV_WalkInnerGroups(1, node, context);
            if (!DV_GetUser(node)) DV_SetUser(node, compile());
            break;
        default:
            break;
    }
}

void TRV_UnlinkNode(DvObject* node, uint32_t recurse) {
    if (!node) return;
    switch (DV_GetClass(node)) {
        case 1:
            if (CompiledRecord* r = TRV_RecordOf(node)) {
                TRV_FreeRecord(r);
                DV_SetUser(node, 0);
            }
            break;
        case 2:
            if (!DV_GetUser(node)) break;
            if (recurse) TRV_WalkInnerGroups(0, node, nullptr);
            TRV_FreeRecord(TRV_RecordOf(node));
            DV_SetUser(node, 0);
            break;
        case 3:
            TRV_WalkInnerGroups(0, node, nullptr);
            TRV_FreeRecord(TRV_RecordOf(node));
            DV_SetUser(node, 0);
            break;
        default:
            break;
    }
}
