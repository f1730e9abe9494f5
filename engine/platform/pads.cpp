/*
 * Turns input channel values into button bits and works out what changed since the last update.
 * GPAD_Update runs the pre hook, polls the sources on the pad's circular list, runs the post hook
 * and then derives the edge bits. GPAD_NewSource attaches a source through its class,
 * GPAD_AddSource links it in, and the caller gives it a map. Pad, source list and maps are freed
 * separately.
 */
#include "engine/platform/pads.h"

#include "sysapi/win_kernel.h"

namespace {

void NoDetach(PadSource*) {}

const PadSourceClass kPortPadClass = {PortPad_Attach, PortPad_Poll, NoDetach};

// The count word sits just before a map's entries.
uint32_t* CountWord(const PadMapEntry* map) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uintptr_t>(map) - sizeof(uint32_t));
}

}  // namespace

const PadSourceClass* PortPadClass = &kPortPadClass;

Pad* GPAD_New() {
    auto* pad = static_cast<Pad*>(MEM_Alloc(sizeof(Pad), 0x2200));
    if (!pad) return nullptr;
    LST_InitNode(&pad->node);
    pad->magic = GPAD_MAGIC;
    return pad;
}

void GPAD_Free(Pad* pad) {
    if (!pad) return;
    LST_Remove(&pad->node);
    MEM_Free(pad);
}

EngineResult GPAD_PollSources(Pad* pad) {
    if (!pad->sources) return ENG_OK;
    for (ListNode* n = pad->sources->next; n != pad->sources; n = n->next) {
        auto* s = reinterpret_cast<PadSource*>(n);
        if (EngineResult r = s->poll(s)) return r;
    }
    return ENG_OK;
}

EngineResult GPAD_Update(Pad* pad) {
    const uint32_t old = pad->current;
    pad->current = 0;
    if (pad->pre_update) pad->pre_update(pad);
    const EngineResult r = GPAD_PollSources(pad);
    if (r) pad->current = 0;  // a failing source drops the whole reading
    // Runs even after a failed poll and before the edge bits are derived, so bits the hook sets or
    // clears count as presses and releases.
    if (pad->post_update) pad->post_update(pad);
    pad->previous = old;
    // With old 0110 and current 0011 in binary, changed is 0101 and pressed is 0001; bit 2 was
    // released, so it shows in changed but not in pressed.
    pad->changed = old ^ pad->current;
    pad->pressed = pad->current & pad->changed;
    if (pad->changed & pad->change_mask) pad->change_time = timeGetTime();
    return r;
}

void GPAD_ClearState(Pad* pad) { pad->current = pad->pressed = pad->changed = pad->previous = 0; }

void GPAD_ClearHooks(Pad* pad) {
    pad->pre_update = pad->post_update = nullptr;
    pad->hook_data = 0;
}

ListNode* GPAD_NewSourceList() {
    auto* head = static_cast<ListNode*>(MEM_Alloc(sizeof(ListNode), 0x4200));
    if (head) LST_InitList(head);
    return head;
}

void GPAD_ClearSources(ListNode* list) {
    if (!list) return;
    while (!LST_IsEmpty(list)) GPAD_FreeSource(reinterpret_cast<PadSource*>(list->next));
}

void GPAD_FreeSourceList(ListNode* list) {
    if (!list) return;
    GPAD_ClearSources(list);
    MEM_Free(list);
}

// Must run before GPAD_ClearSources or GPAD_FreeSourceList, which free the sources but not their
// maps. A map must belong to one source only, as it is freed once for each source that holds it.
void GPAD_FreeSourceMaps(ListNode* list) {
    if (!list) return;
    for (ListNode* n = list->next; n != list; n = n->next) {
        auto* s = reinterpret_cast<PadSource*>(n);
        GPAD_FreeMap(s->map);
        s->map = nullptr;
    }
}

EngineResult GPAD_DefaultPoll(PadSource*) { return ENG_ERR_NOT_SET_UP; }

PadSource* GPAD_NewSource(const PadSourceClass* cls, InpPort* port, Pad* pad) {
    if (!cls) return nullptr;
    auto* s = static_cast<PadSource*>(MEM_Alloc(sizeof(PadSource), 0x4200));
    if (!s) return nullptr;
    // The node and cls must be set before Attach, because a failed Attach ends in GPAD_FreeSource,
    // which unlinks the node and calls Detach.
    LST_InitNode(&s->node);
    s->cls = cls;
    s->port = port;
    s->poll = GPAD_DefaultPoll;
    if (cls->Attach(s, pad) != ENG_OK) {
        GPAD_FreeSource(s);
        return nullptr;
    }
    return s;
}

void GPAD_AddSource(ListNode* list, PadSource* source) {
    // Unlinking first lets a source move here from another list; inserting before the head makes
    // it the last one polled.
    LST_Remove(&source->node);
    LST_InsertBefore(list, &source->node);
}

void GPAD_FreeSource(PadSource* source) {
    if (!source) return;
    LST_Remove(&source->node);
    if (source->cls && source->cls->Detach) source->cls->Detach(source);
    MEM_Free(source);
}

// The result points past the count word, so it must go to GPAD_FreeMap, not MEM_Free. Three
// entries take 4 + 3 * 12 = 40 bytes. The caller must fill in the entries before the map is
// polled.
PadMapEntry* GPAD_NewMap(uint32_t count) {
    auto* block = static_cast<uint8_t*>(MEM_Alloc(sizeof(uint32_t) + sizeof(PadMapEntry) * size_t{count}, 0x2000));
    if (!block) return nullptr;
    auto* map = reinterpret_cast<PadMapEntry*>(block + sizeof(uint32_t));
    *CountWord(map) = count;
    return map;
}

uint32_t GPAD_MapCount(const PadMapEntry* map) { return map ? *CountWord(map) : 0; }

void GPAD_FreeMap(PadMapEntry* map) {
    if (map) MEM_Free(CountWord(map));
}

EngineResult PortPad_Attach(PadSource* source, Pad* pad) {
    if (!source || !pad) return ENG_ERR_NULL_ARG;
    if (pad->magic != GPAD_MAGIC) return ENG_ERR_WRONG_OBJECT;
    source->poll = PortPad_Poll;
    source->pad = pad;
    return ENG_OK;
}

EngineResult PortPad_Poll(PadSource* source) {
    const InpPort* port = source->port;
    if (!(port->device->flags & INP_DEVF_DELIVERING)) return ENG_ERR_NOT_FOUND;
    Pad* pad = source->pad;
    const uint32_t n = GPAD_MapCount(source->map);
    uint32_t mask = 0, set = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const PadMapEntry& e = source->map[i];
        if (e.bit > 31) continue;  // a pad has 32 bits
        const uint32_t bit = 1u << e.bit;
        mask |= bit;
        // A channel the port does not have reads 0.
        const uint32_t v = e.channel < port->channel_count ? port->values[e.channel] : 0;
        pad->values[e.bit] = v;
        if (v) set |= bit;
    }
    // Bits outside mask keep what the pre hook or earlier sources set; where two sources map one
    // bit, the later wins. Within a map, entries for one bit are ORed: values 5 and then 0 on bit
    // 2 set the bit, though values[2] ends as 0.
    pad->current = (pad->current & ~mask) | set;
    return ENG_OK;
}
