// The input system: a table of input drivers, their units opened as devices,
// and the typed ports of 32-bit channel values that the drivers fill.
#pragma once
#include "engine/platform/lists.h"
#include "engine/platform/memory.h"

enum InpPortType : uint32_t {
    INP_PORT_INVALID = 0,
    INP_PORT_POINTER = 1,
    INP_PORT_ASCII = 2,
    INP_PORT_BUTTONS = 3,
    INP_PORT_STICK_XYZ = 4,
    INP_PORT_STICK_RUV = 5,
    INP_PORT_POV = 6,
};

constexpr uint32_t INP_PORTF_ANALOGUE = 0x1;  // channel values are numbers, not on/off
constexpr uint32_t INP_DRVF_POLLED = 0x2;     // devices polled; PreOpen runs before the ports
constexpr uint32_t INP_DEVF_DELIVERING = 0x1; // the unit delivers input
constexpr uint32_t INP_DEVF_POLL = 0x2;       // INP_Update polls the device
constexpr uint32_t INP_MAX_UNITS = 16;

struct InpDevice;

struct InpPortTemplate {
    uint32_t type;  // 0 ends a template
    uint32_t channels;
    uint32_t flags;
};

struct InpDriver {
    const char* name;
    uint32_t id;
    uint32_t flags;
    const InpPortTemplate* ports;
    uint32_t (*SetUp)();  // the number of units; 0: not available
    EngineResult (*Open)(InpDevice* device);
    void (*Close)(InpDevice* device);
    EngineResult (*Poll)(InpDevice* device);
    EngineResult (*PreOpen)(InpDevice* device);
};

struct InpDriverInstance {
    ListNode node;
    uint32_t driver_id;
    uint32_t driver_flags;
    uint32_t unit_count;
    InpDevice* units[INP_MAX_UNITS];
    const InpDriver* driver;
};

struct InpPort {
    uint32_t type;
    uint32_t reserved;
    uint32_t channel_count;
    uint32_t flags;
    uint32_t* values;
    InpDevice* device;
};

struct InpDevice {
    ListNode node;  // in the open-device list
    InpDriverInstance* instance;
    uint32_t flags;
    uint32_t unit;
    uint32_t port_count;
    InpPort* ports;
    const char* name;
    EngineResult (*poll)(InpDevice* device);
    void* driver_data;
    uint32_t ref_count;
};

struct InpPortIterator {
    int32_t type;  // -1: any
    uint32_t left;
    InpPort* current;
};

EngineResult INP_SetUp(const TagWord* tags);
void INP_ShutDown();
uint32_t INP_ProbeDrivers();
uint32_t INP_OpenAllDevices();
InpDevice* INP_GetDevice(uint32_t driver_id, uint32_t unit);
void INP_ReleaseDevice(InpDevice* device);
void INP_CloseAll();
void INP_Update();
InpDevice* INP_OpenUnit(InpDriverInstance* instance, uint32_t unit);
void INP_CloseUnit(InpDevice* device);
InpPort* INP_FirstPort(InpDevice* device, InpPortIterator* it, int32_t type);
InpPort* INP_NextPort(InpPortIterator* it);
const char* INP_DeviceName(const InpDevice* device);
const char* INP_PortTypeName(const InpPort* port);
void* INP_Alloc(uint32_t size, MemFlags flags);
uint32_t INP_DumpDevice(const InpDevice* device);

// The drivers INP_SetUp probes, ended by a null entry; null restores the
// Windows drivers. Tests put drivers of their own here.
void INP_SetDriverTable(const InpDriver* const* table);
