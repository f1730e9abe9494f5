/*
 * Turns Windows input into channel values in the ports of open devices. The mouse, hook keyboard
 * and message keyboard store values as messages or hook calls arrive, while the gamepad and state
 * keyboard are read when INP_Update polls them. A gamepad is found by GP_SetUp, described by
 * GP_PreOpen, centred by GP_Open and then read by GP_Poll. The message and hook drivers keep their
 * handlers and value pointers in globals, so each of them serves one open device at a time.
 */
#include "engine/platform/inpdrv.h"

#include <cstring>
#include <initializer_list>

#include "engine/platform/host.h"
#include "sysapi/win_kernel.h"

namespace {

constexpr int kAxes = 6;  // X, Y, Z, R, U, V
constexpr DWORD kReadFlags = JOY_RETURNALL | JOY_USEDEADZONE;

// One pad's state, allocated by GP_PreOpen and freed by GP_Close. The device's name points into
// it, so that text ends with the device.
struct GpData {
    JOYINFOEX centre;  // the reading at opening
    DWORD dead[kAxes];
    char name[MAXPNAMELEN];
    UINT id;
    UINT caps;
};

// Gamepad
UINT* g_ids = nullptr;
uint32_t g_id_count = 0;
JOYCAPSA g_caps;
// One template serves every pad: GP_PreOpen rewrites it and BuildPorts copies it straight
// afterwards. The four kinds of port and the end entry fill it exactly.
InpPortTemplate g_gp_ports[5];
JOYINFOEX g_pos;

// Mouse
MsgHandler g_ms_handler;
uint32_t* g_ms_pointer = nullptr;
uint32_t* g_ms_buttons = nullptr;

// Hook keyboard
MsgHandler g_hk_handler;
HHOOK g_hook = nullptr;
uint32_t* g_hk_values = nullptr;

// Message keyboard: down, system down, up, system up, deactivation
MsgHandler g_km_handlers[5];

constexpr uint32_t kKeys = 256;

const InpPortTemplate kKeyboardPorts[] = {{INP_PORT_BUTTONS, kKeys, 0}, {0, 0, 0}};
const InpPortTemplate kMousePorts[] = {{INP_PORT_POINTER, 2, INP_PORTF_ANALOGUE}, {INP_PORT_BUTTONS, 3, 0}, {0, 0, 0}};

uint32_t* KeyValues(InpDevice* dev) { return dev->ports[0].values; }

void Clear(uint32_t* values, uint32_t count) {
    if (values) std::memset(values, 0, sizeof(uint32_t) * count);
}

bool Deactivated(const HostMessage* msg) { return msg->message == WM_ACTIVATEAPP && msg->wparam == 0; }

// The channel pair (negative side, positive side) of one axis.
void AxisPair(DWORD pos, DWORD centre, DWORD dead, uint32_t* out) {
    // The branch keeps the unsigned difference from wrapping. With centre 32767 and dead 6553, a
    // position of 40000 gives {0, 7233} and 30000 gives {0, 0}. The value is the distance from the
    // centre, not from the edge of the dead zone, so it jumps from 0 to 6554 at that edge.
    if (pos >= centre) {
        const DWORD d = pos - centre;
        out[0] = 0;
        out[1] = d > dead ? d : 0;
    } else {
        const DWORD d = centre - pos;
        out[0] = d > dead ? d : 0;
        out[1] = 0;
    }
}

DWORD Axis(const JOYINFOEX& j, int a) {
    const DWORD v[kAxes] = {j.dwXpos, j.dwYpos, j.dwZpos, j.dwRpos, j.dwUpos, j.dwVpos};
    return v[a];
}

void FillPort(InpPort& port, const GpData& gd, const JOYINFOEX& j) {
    uint32_t* v = port.values;
    auto pair = [&](int axis, uint32_t* out) { AxisPair(Axis(j, axis), Axis(gd.centre, axis), gd.dead[axis], out); };
    switch (port.type) {
        case INP_PORT_BUTTONS:
            // A held button stores its own bit, not 1: the fourth button reads 8. Test for
            // non-zero. The mask has 32 bits, so later channels are left as they are.
            for (uint32_t i = 0; i < port.channel_count && i < 32; ++i) v[i] = j.dwButtons & (1u << i);
            break;
        case INP_PORT_STICK_XYZ:
            // Y comes before X: channels 0 and 1 are Y below and above the centre, 2 and 3 are X,
            // and 4 and 5 are Z when the pad has it.
            pair(1, v);
            pair(0, v + 2);
            if (port.channel_count >= 6) pair(2, v + 4);
            break;
        case INP_PORT_STICK_RUV: {
            uint32_t c = 0;
            const UINT has[] = {JOYCAPS_HASR, JOYCAPS_HASU, JOYCAPS_HASV};
            // Axes the pad lacks leave no gap: with R and V but no U, R takes channels 0 and 1 and
            // V takes 2 and 3. The tests must match those GP_PreOpen counts channels with.
            for (int k = 0; k < 3 && c + 2 <= port.channel_count; ++k)
                if (gd.caps & has[k]) {
                    pair(3 + k, v + c);
                    c += 2;
                }
            break;
        }
        // The raw angle in hundredths of a degree, so 9000 is right. Zero means forward here, not
        // released.
        case INP_PORT_POV: v[0] = j.dwPOV; break;
        default: break;
    }
}

// Mouse
uint32_t MS_OnMessage(MsgHandler*, HostMessage* msg) {
    const LPARAM lp = msg->lparam;
    switch (msg->message) {
        case WM_MOUSEMOVE:
            g_ms_pointer[0] = LOWORD(lp);
            g_ms_pointer[1] = HIWORD(lp);
            return 1;
        case WM_LBUTTONDOWN: g_ms_buttons[0] = 1; return 1;
        case WM_LBUTTONUP: g_ms_buttons[0] = 0; return 1;
        case WM_RBUTTONDOWN: g_ms_buttons[1] = 1; return 1;
        case WM_RBUTTONUP: g_ms_buttons[1] = 0; return 1;
        case WM_MBUTTONDOWN: g_ms_buttons[2] = 1; return 1;
        case WM_MBUTTONUP: g_ms_buttons[2] = 0; return 1;
        default:
            // The button-ups of a click that ends elsewhere never come.
            if (Deactivated(msg)) Clear(g_ms_buttons, 3);
            return 0;
    }
}

// Hook keyboard
bool InstallHook() {
    // The hook is tied to the calling thread, so the device must be opened on the thread that
    // reads the keyboard messages. An existing hook is kept, which makes repeated activation
    // harmless.
    if (!g_hook) g_hook = SetWindowsHookExA(WH_KEYBOARD, HK_HookProc, HOST_GetInstance(), GetCurrentThreadId());
    return g_hook != nullptr;
}

void RemoveHook() {
    if (g_hook) UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
}

uint32_t HK_OnActivate(MsgHandler*, HostMessage* msg) {
    if (msg->wparam) {
        InstallHook();
    } else {
        RemoveHook();
        Clear(g_hk_values, kKeys);  // key-ups while away go to another program
    }
    return 0;
}

// Message keyboard
uint32_t KM_OnKey(MsgHandler* h, HostMessage* msg) {
    // A repeated key-down just stores 1 again. The handler's user word carries the device, set in
    // KM_Open.
    const uint32_t down = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    if (msg->wparam < kKeys) KeyValues(reinterpret_cast<InpDevice*>(h->user))[msg->wparam] = down;
    return 1;
}

uint32_t KM_OnDeactivate(MsgHandler* h, HostMessage* msg) {
    if (msg->wparam == 0) Clear(KeyValues(reinterpret_cast<InpDevice*>(h->user)), kKeys);
    return 0;
}

}  // namespace

EngineResult INP_NoPoll(InpDevice*) { return ENG_ERR_FAILED; }

// Windows merges its keyboards into one virtual keyboard, so each keyboard driver reports a single
// unit.
uint32_t KBD_SetUpOne() { return 1; }

// Gamepad
uint32_t GP_SetUp() {
    const UINT n = joyGetNumDevs();
    g_id_count = 0;
    if (n < 1) return 0;
    g_ids = static_cast<UINT*>(INP_Alloc(sizeof(UINT) * n, 0x4200));
    if (!g_ids) return 0;
    // Packs the ids that answer: if only 0 and 2 do, g_ids holds {0, 2} and unit 1 is joystick 2.
    for (UINT id = 0; id < n; ++id)
        if (joyGetDevCapsA(id, &g_caps, sizeof g_caps) == JOYERR_NOERROR) g_ids[g_id_count++] = id;
    return g_id_count;
}

EngineResult GP_PreOpen(InpDevice* device) {
    if (device->unit >= g_id_count) return ENG_ERR_NOT_FOUND;
    const UINT id = g_ids[device->unit];
    if (joyGetDevCapsA(id, &g_caps, sizeof g_caps) != JOYERR_NOERROR) return ENG_ERR_NOT_FOUND;
    auto* gd = static_cast<GpData*>(MEM_Alloc(sizeof(GpData), 0x4200));
    if (!gd) return ENG_ERR_NO_MEMORY;
    // Stored before anything later can fail, so that GP_Close can free it when building the ports
    // or GP_Open fails.
    device->driver_data = gd;
    gd->id = id;
    gd->caps = g_caps.wCaps;
    std::memcpy(gd->name, g_caps.szPname, MAXPNAMELEN - 1);
    gd->name[MAXPNAMELEN - 1] = '\0';
    device->name = gd->name;

    int n = 0;
    // A pad with ten buttons, Z and R but no hat gets BUTTONS 10, STICK_XYZ 6, STICK_RUV 2 and the
    // end entry.
    if (g_caps.wNumButtons > 0) g_gp_ports[n++] = {INP_PORT_BUTTONS, g_caps.wNumButtons, 0};
    g_gp_ports[n++] = {INP_PORT_STICK_XYZ, (g_caps.wCaps & JOYCAPS_HASZ) ? 6u : 4u, INP_PORTF_ANALOGUE};
    uint32_t ruv = 0;
    for (UINT bit : {JOYCAPS_HASR, JOYCAPS_HASU, JOYCAPS_HASV})
        if (g_caps.wCaps & bit) ruv += 2;
    if (ruv) g_gp_ports[n++] = {INP_PORT_STICK_RUV, ruv, INP_PORTF_ANALOGUE};
    if (g_caps.wCaps & JOYCAPS_HASPOV) g_gp_ports[n++] = {INP_PORT_POV, 1, INP_PORTF_ANALOGUE};
    g_gp_ports[n] = {0, 0, 0};
    return ENG_OK;
}

EngineResult GP_Open(InpDevice* device) {
    auto* gd = static_cast<GpData*>(device->driver_data);
    device->flags |= INP_DEVF_POLL;
    gd->centre = JOYINFOEX{};
    gd->centre.dwSize = sizeof(JOYINFOEX);
    gd->centre.dwFlags = JOY_RETURNALL | JOY_RETURNCENTERED | JOY_USEDEADZONE;
    if (joyGetPosEx(gd->id, &gd->centre) != JOYERR_NOERROR) return ENG_ERR_FAILED;
    // Wherever the stick rests at opening counts as its centre. A fifth of that reading is the
    // dead zone: 32767 gives 6553.
    for (int a = 0; a < kAxes; ++a) gd->dead[a] = Axis(gd->centre, a) / 5;
    return ENG_OK;
}

EngineResult GP_Poll(InpDevice* device) {
    auto* gd = static_cast<GpData*>(device->driver_data);
    g_pos = JOYINFOEX{};
    g_pos.dwSize = sizeof(JOYINFOEX);
    g_pos.dwFlags = kReadFlags;
    if (joyGetPosEx(gd->id, &g_pos) != JOYERR_NOERROR) {
        // The ports keep their last values and the device stays polled, so a later good reading
        // sets the flag again.
        device->flags &= ~INP_DEVF_DELIVERING;
        return ENG_ERR_FAILED;
    }
    device->flags |= INP_DEVF_DELIVERING;
    for (uint32_t i = 0; i < device->port_count; ++i) FillPort(device->ports[i], *gd, g_pos);
    return ENG_OK;
}

void GP_Close(InpDevice* device) {
    if (device->driver_data) MEM_Free(device->driver_data);
    device->driver_data = nullptr;
}

// Mouse
uint32_t MS_SetUp() { return GetSystemMetrics(SM_MOUSEPRESENT) ? 1 : 0; }

EngineResult MS_Open(InpDevice* device) {
    // The port order of kMousePorts is relied on here. Both pointers are set before the handler is
    // added, because MS_OnMessage writes through them unchecked; MS_Close undoes this in reverse.
    g_ms_pointer = device->ports[0].values;
    g_ms_buttons = device->ports[1].values;
    HOST_InitMsgHandler(&g_ms_handler);
    g_ms_handler.callback = MS_OnMessage;
    g_ms_handler.flags = MSGH_ALL;
    g_ms_handler.base_priority = 10;
    g_ms_handler.user = reinterpret_cast<uintptr_t>(device);
    HOST_AddMsgHandler(&g_ms_handler);
    device->flags |= INP_DEVF_DELIVERING;
    return ENG_OK;
}

void MS_Close(InpDevice*) {
    HOST_RemoveMsgHandler(&g_ms_handler);
    g_ms_pointer = g_ms_buttons = nullptr;
}

// Hook keyboard
EngineResult HK_Open(InpDevice* device) {
    HOST_InitMsgHandler(&g_hk_handler);
    g_hk_handler.callback = HK_OnActivate;
    g_hk_handler.message = WM_ACTIVATEAPP;
    g_hk_handler.user = reinterpret_cast<uintptr_t>(device);
    HOST_AddMsgHandler(&g_hk_handler);
    g_hk_values = KeyValues(device);
    // On failure the handler is already added; INP_OpenUnit then runs HK_Close, which removes it.
    if (!InstallHook()) return ENG_ERR_FAILED;
    device->flags |= INP_DEVF_DELIVERING;
    return ENG_OK;
}

void HK_Close(InpDevice*) {
    HOST_RemoveMsgHandler(&g_hk_handler);
    // Cleared before the ports are freed, so that a late hook call finds null and stores nothing.
    g_hk_values = nullptr;
    RemoveHook();
}

LRESULT CALLBACK HK_HookProc(int code, WPARAM wp, LPARAM lp) {
    // Windows requires negative codes to be passed on unprocessed.
    if (code < 0) return CallNextHookEx(g_hook, code, wp, lp);
    // The top bit of lp is set when the key is being released. Storing a state instead of counting
    // means a message peeked at and later removed does no harm.
    if ((code == HC_ACTION || code == HC_NOREMOVE) && g_hk_values)
        g_hk_values[wp & 255] = (static_cast<uint32_t>(lp) & 0x80000000u) ? 0 : 1;
    return 0;
}

// State keyboard
EngineResult KS_Open(InpDevice* device) {
    device->flags |= INP_DEVF_DELIVERING | INP_DEVF_POLL;
    return ENG_OK;
}

EngineResult KS_Poll(InpDevice* device) {
    BYTE state[kKeys];
    if (!GetKeyboardState(state)) return ENG_ERR_FAILED;
    uint32_t* v = KeyValues(device);
    // The low bit is the toggle state of keys such as Caps Lock and is dropped: 0x81 becomes 0x80,
    // and 0x01, on but not held, becomes 0.
    for (uint32_t k = 0; k < kKeys; ++k) v[k] = state[k] & 0xFEu;
    return ENG_OK;
}

// Message keyboard
EngineResult KM_Open(InpDevice* device) {
    const UINT messages[] = {WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP, WM_ACTIVATEAPP};
    for (int i = 0; i < 5; ++i) {
        MsgHandler& h = g_km_handlers[i];
        HOST_InitMsgHandler(&h);
        // The first four messages are key messages and the last is the activation change, so the
        // order of the array matters.
        h.callback = i < 4 ? KM_OnKey : KM_OnDeactivate;
        h.message = messages[i];
        h.user = reinterpret_cast<uintptr_t>(device);
        HOST_AddMsgHandler(&h);
    }
    device->flags |= INP_DEVF_DELIVERING;
    return ENG_OK;
}

void KM_Close(InpDevice*) {
    for (MsgHandler& h : g_km_handlers) HOST_RemoveMsgHandler(&h);
}

namespace {
void NoClose(InpDevice*) {}
}  // namespace

const InpDriver KM_Driver = {"Windows virstual (message) keyboard", INP_ID_MESSAGE_KEYBOARD, 0, kKeyboardPorts,
                             KBD_SetUpOne, KM_Open, KM_Close, INP_NoPoll, nullptr};
const InpDriver KS_Driver = {"Windows virtual (state) keyboard", INP_ID_STATE_KEYBOARD, 0, kKeyboardPorts,
                             KBD_SetUpOne, KS_Open, NoClose, KS_Poll, nullptr};
const InpDriver HK_Driver = {"Windows (direct) virtual keyboard", INP_ID_HOOK_KEYBOARD, 0, kKeyboardPorts,
                             KBD_SetUpOne, HK_Open, HK_Close, INP_NoPoll, nullptr};
const InpDriver MS_Driver = {"Windows mouse", INP_ID_MOUSE, 0, kMousePorts, MS_SetUp, MS_Open, MS_Close, INP_NoPoll,
                             nullptr};
// INP_DRVF_POLLED makes INP_OpenUnit run GP_PreOpen before it reads g_gp_ports. Polling itself
// depends on INP_DEVF_POLL, set at opening, which is why the state keyboard is polled without this
// driver flag.
const InpDriver GP_Driver = {"Windows Gamepad", INP_ID_GAMEPAD, INP_DRVF_POLLED, g_gp_ports, GP_SetUp, GP_Open,
                             GP_Close, GP_Poll, GP_PreOpen};
