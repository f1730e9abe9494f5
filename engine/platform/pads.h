// Pads: a controller's 32 bits of held, newly pressed, changed and previous
// buttons, fed by pad sources that map input-port channels to bits.
#pragma once
#include "engine/platform/input.h"

constexpr uint32_t GPAD_MAGIC = 0x44415047;  // "GPAD" in memory order

struct Pad;
using PadHook = void (*)(Pad* pad);

struct Pad {
    ListNode node;
    uint32_t magic;
    ListNode* sources;  // set by the owner
    uint32_t reserved;
    uint32_t current;
    uint32_t pressed;
    uint32_t changed;
    uint32_t previous;
    uint32_t change_mask;  // changes of these bits record the time
    uint32_t change_time;  // timeGetTime milliseconds
    uint32_t values[32];   // the channel value read for each bit
    PadHook pre_update;
    PadHook post_update;
    uintptr_t hook_data;
};

struct PadMapEntry {
    uint32_t reserved;
    uint32_t channel;
    uint32_t bit;
};

struct PadSource;

struct PadSourceClass {
    EngineResult (*Attach)(PadSource* source, Pad* pad);
    EngineResult (*Poll)(PadSource* source);
    void (*Detach)(PadSource* source);
};

struct PadSource {
    ListNode node;  // in the pad's source list
    InpPort* port;
    PadMapEntry* map;
    const PadSourceClass* cls;
    EngineResult (*poll)(PadSource* source);
    Pad* pad;
};

// The input-port source class.
extern const PadSourceClass* PortPadClass;

Pad* GPAD_New();
void GPAD_Free(Pad* pad);
EngineResult GPAD_Update(Pad* pad);
EngineResult GPAD_PollSources(Pad* pad);
void GPAD_ClearState(Pad* pad);
void GPAD_ClearHooks(Pad* pad);

ListNode* GPAD_NewSourceList();
void GPAD_ClearSources(ListNode* list);
void GPAD_FreeSourceList(ListNode* list);
void GPAD_FreeSourceMaps(ListNode* list);

PadSource* GPAD_NewSource(const PadSourceClass* cls, InpPort* port, Pad* pad);
void GPAD_AddSource(ListNode* list, PadSource* source);
void GPAD_FreeSource(PadSource* source);
EngineResult GPAD_DefaultPoll(PadSource* source);

PadMapEntry* GPAD_NewMap(uint32_t count);
uint32_t GPAD_MapCount(const PadMapEntry* map);
void GPAD_FreeMap(PadMapEntry* map);

EngineResult PortPad_Attach(PadSource* source, Pad* pad);
EngineResult PortPad_Poll(PadSource* source);
