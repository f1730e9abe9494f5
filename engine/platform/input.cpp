/*
 * Keeps the input drivers' instances and their open devices, and gives callers counted access to
 * them. INP_SetUp probes the driver table and makes an instance for each driver that reports
 * units; INP_GetDevice opens a unit on first use and INP_ReleaseDevice closes it with the last
 * reference. INP_Update then pumps messages and polls, which leaves fresh values in the ports that
 * the iterator functions walk. The pointer g_open doubles as the set-up mark: while it is null,
 * most entry points do nothing.
 */
#include "engine/platform/input.h"

#include "engine/platform/host.h"
#include "engine/platform/inpdrv.h"

[[maybe_unused]] static const char kInputId[] = "$ID Input System V1.0 $";

namespace {

const InpDriver* const kWindowsDrivers[] = {&KM_Driver, &KS_Driver, &HK_Driver, &MS_Driver, &GP_Driver, nullptr};

const InpDriver* const* g_table = kWindowsDrivers;
ListNode g_instances;
ListNode g_open_list;
ListNode* g_open = nullptr;  // null before set-up
ListNode g_blocks;

const char* const kTypeNames[] = {"INVALID", "POINTER", "ASCII", "BUTTONS", "STICK (XYZ)", "STICK (RUV)", "POV"};

InpDriverInstance* FindInstance(uint32_t id) {
    for (ListNode* n = g_instances.next; n != &g_instances; n = n->next) {
        // The node is the first member, so a node pointer is also the instance pointer; the device
        // list relies on the same layout.
        auto* in = reinterpret_cast<InpDriverInstance*>(n);
        if (in->driver_id == id) return in;
    }
    return nullptr;
}

InpDriverInstance* MakeInstance(const InpDriver* d) {
    const uint32_t units = d->SetUp ? d->SetUp() : 0;
    if (units == 0) return nullptr;
    auto* in = static_cast<InpDriverInstance*>(MEM_Alloc(sizeof(InpDriverInstance), 0x4200));
    if (!in) return nullptr;
    LST_InitNode(&in->node);
    in->driver_id = d->id;
    in->driver_flags = d->flags;
    // Units beyond the array are left out: a driver that reports 20 gets 16.
    in->unit_count = units < INP_MAX_UNITS ? units : INP_MAX_UNITS;
    for (InpDevice*& u : in->units) u = nullptr;
    in->driver = d;
    LST_InsertAfter(&g_instances, &in->node);
    return in;
}

// The instance of a driver id, made when the driver reports a unit.
InpDriverInstance* InstanceOf(uint32_t id) {
    if (InpDriverInstance* in = FindInstance(id)) return in;
    for (const InpDriver* const* d = g_table; *d; ++d)
        if ((*d)->id == id) return MakeInstance(*d);
    return nullptr;
}

void FreeUnit(InpDevice* device, bool close) {
    const InpDriver* d = device->instance->driver;
    // The driver closes first, while the ports still exist, because its handlers or hook may write
    // to their values until then.
    if (close && d->Close) d->Close(device);
    LST_Remove(&device->node);
    device->instance->units[device->unit] = nullptr;
    if (device->ports) {
        for (uint32_t i = 0; i < device->port_count; ++i)
            if (device->ports[i].values) MEM_Free(device->ports[i].values);
        MEM_Free(device->ports);
    }
    MEM_Free(device);
}

EngineResult BuildPorts(InpDevice* dev) {
    const InpPortTemplate* t = dev->instance->driver->ports;
    uint32_t count = 0;
    while (t && t[count].type != 0) ++count;
    if (count == 0) return ENG_ERR_FAILED;
    dev->ports = static_cast<InpPort*>(MEM_Alloc(sizeof(InpPort) * count, 0x4200));
    if (!dev->ports) return ENG_ERR_NO_MEMORY;
    // Set before the value arrays are made, so that FreeUnit can walk the ports after a failure
    // halfway.
    dev->port_count = count;
    for (uint32_t i = 0; i < count; ++i) {
        InpPort& p = dev->ports[i];
        p.type = t[i].type;
        p.channel_count = t[i].channels;
        p.flags = t[i].flags;
        p.device = dev;
        if (p.channel_count == 0) continue;
        p.values = static_cast<uint32_t*>(MEM_Alloc(sizeof(uint32_t) * p.channel_count, 0x4200));
        if (!p.values) return ENG_ERR_NO_MEMORY;
    }
    return ENG_OK;
}

}  // namespace

void INP_SetDriverTable(const InpDriver* const* table) { g_table = table ? table : kWindowsDrivers; }

EngineResult INP_SetUp(const TagWord*) {
    if (g_open) return ENG_OK;
    LST_InitList(&g_instances);
    LST_InitList(&g_open_list);
    LST_InitList(&g_blocks);
    // Must come before the probe: INP_ProbeDrivers and INP_Alloc, which GP_SetUp uses, both refuse
    // to work while this is null.
    g_open = &g_open_list;
    if (INP_ProbeDrivers() == 0) {
        INP_ShutDown();
        return ENG_ERR_FAILED;
    }
    return ENG_OK;
}

void INP_ShutDown() {
    if (!g_open) return;
    // Devices go before instances, since FreeUnit reads the driver through the instance. The
    // blocks from INP_Alloc follow, and g_open is cleared last because INP_CloseAll needs it.
    INP_CloseAll();
    while (!LST_IsEmpty(&g_instances)) {
        ListNode* n = g_instances.next;
        LST_Remove(n);
        MEM_Free(n);
    }
    LST_FreeDataNodes(&g_blocks);
    g_open = nullptr;
}

uint32_t INP_ProbeDrivers() {
    if (!g_open) return 0;
    uint32_t total = 0;
    for (const InpDriver* const* d = g_table; *d; ++d) {
        // A driver with an instance is not set up again; one that had no units gets another try.
        InpDriverInstance* in = FindInstance((*d)->id);
        if (!in) in = MakeInstance(*d);
        if (in) total += in->unit_count;
    }
    return total;
}

uint32_t INP_OpenAllDevices() {
    INP_ProbeDrivers();
    if (!g_open) return 0;
    uint32_t opened = 0;
    for (ListNode* n = g_instances.next; n != &g_instances; n = n->next) {
        auto* in = reinterpret_cast<InpDriverInstance*>(n);
        // Each device counted here also gains a reference, even if it was open before.
        for (uint32_t u = in->unit_count; u-- > 0;)
            if (INP_GetDevice(in->driver_id, u)) ++opened;
    }
    return opened;
}

InpDevice* INP_GetDevice(uint32_t driver_id, uint32_t unit) {
    if (!g_open) return nullptr;
    InpDriverInstance* in = InstanceOf(driver_id);
    if (!in || unit >= in->unit_count) return nullptr;
    InpDevice* dev = in->units[unit];
    if (!dev) dev = INP_OpenUnit(in, unit);
    // Every successful call needs its own release: after two calls the count is 2, the first
    // release leaves the device open and the second closes it.
    if (dev) ++dev->ref_count;
    return dev;
}

void INP_ReleaseDevice(InpDevice* device) {
    if (!device) return;
    if (device->ref_count > 0) --device->ref_count;
    if (device->ref_count == 0) INP_CloseUnit(device);
}

void INP_CloseAll() {
    // Reference counts are ignored, so device pointers still held by callers are dead afterwards.
    // Each close unlinks the head, which ends the loop.
    if (!g_open) return;
    while (!LST_IsEmpty(g_open)) INP_CloseUnit(reinterpret_cast<InpDevice*>(g_open->next));
}

void INP_Update() {
    if (!g_open) return;
    // Pumping comes first: message and hook drivers store their values during it, and the state
    // keyboard reads a key state that Windows updates as messages are taken.
    HOST_PumpMessages();
    for (ListNode* n = g_open->next; n != g_open; n = n->next) {
        auto* dev = reinterpret_cast<InpDevice*>(n);
        if ((dev->flags & INP_DEVF_POLL) && dev->poll) dev->poll(dev);
    }
}

InpDevice* INP_OpenUnit(InpDriverInstance* instance, uint32_t unit) {
    auto* dev = static_cast<InpDevice*>(MEM_Alloc(sizeof(InpDevice), 0x2200));
    if (!dev) return nullptr;
    LST_InitNode(&dev->node);
    dev->unit = unit;
    dev->instance = instance;
    const InpDriver* d = instance->driver;
    dev->name = d->name;
    instance->units[unit] = dev;
    EngineResult r = ENG_OK;
    bool driver_ran = false;  // then its Close frees what PreOpen or Open made
    if ((d->flags & INP_DRVF_POLLED) && d->PreOpen) {
        driver_ran = true;
        r = d->PreOpen(dev);
    }
    if (r == ENG_OK) r = BuildPorts(dev);
    if (r == ENG_OK && d->Open) {
        driver_ran = true;
        r = d->Open(dev);
    }
    if (r != ENG_OK) {
        // If BuildPorts fails before any driver code ran, Close is skipped, since it would remove
        // handlers that were never added.
        FreeUnit(dev, driver_ran);
        return nullptr;
    }
    // The device joins the open list only once it is complete, so INP_Update cannot poll a
    // half-opened one.
    dev->poll = d->Poll;
    LST_InsertBefore(g_open, &dev->node);
    return dev;
}

void INP_CloseUnit(InpDevice* device) {
    if (device) FreeUnit(device, true);
}

InpPort* INP_FirstPort(InpDevice* device, InpPortIterator* it, int32_t type) {
    it->type = type;
    // Counts the ports after the current one. On a pad with BUTTONS, STICK_XYZ and POV, asking for
    // POV starts at 2 and ends on the third port with 0 left.
    it->left = device && device->port_count ? device->port_count - 1 : 0;
    it->current = device && device->port_count ? device->ports : nullptr;
    if (it->current && type != -1 && it->current->type != static_cast<uint32_t>(type)) return INP_NextPort(it);
    return it->current;
}

InpPort* INP_NextPort(InpPortIterator* it) {
    while (it->current && it->left > 0) {
        --it->left;
        ++it->current;
        if (it->type == -1 || it->current->type == static_cast<uint32_t>(it->type)) return it->current;
    }
    // A finished iterator keeps returning null.
    it->current = nullptr;
    return nullptr;
}

const char* INP_DeviceName(const InpDevice* device) { return device ? device->name : "No device present"; }

const char* INP_PortTypeName(const InpPort* port) {
    if (!port) return "No port present";
    return port->type <= INP_PORT_POV ? kTypeNames[port->type] : "INVALID";
}

void* INP_Alloc(uint32_t size, MemFlags flags) {
    if (!g_open) return nullptr;
    // The block lives until INP_ShutDown frees the list; callers do not free it themselves.
    ListDataNode* dn = LST_AddDataNode(&g_blocks, size, flags);
    return dn ? dn->block : nullptr;
}

uint32_t INP_DumpDevice(const InpDevice* device) {
    if (!device) return 0;
    uint32_t n = 0;
    for (uint32_t i = 0; i < device->port_count; ++i) {
        const InpPort& p = device->ports[i];
        // Only on/off channels count: two held keys give 2, while sticks and the mouse pointer add
        // nothing.
        if (p.flags & INP_PORTF_ANALOGUE) continue;
        for (uint32_t c = 0; c < p.channel_count; ++c)
            if (p.values[c]) ++n;
    }
    return n;
}
