// Controller ports and the per-loop input poll.
#include "foundation/pc_input.h"

#include <cstdio>
#include <cstring>

#include "engine/platform/inpdrv.h"
#include "engine/platform/tasks.h"
#include "foundation/options.h"
#include "foundation/fatal.h"
#include "sysapi/win_kernel.h"
#include "sysapi/win_window.h"

ControllerPort controller_ports[CONTROLLER_PORTS];
Pad* player_one_pad = nullptr;
Pad* player_two_pad = nullptr;
// Stands in for player two when no port is theirs, so player_two_pad is non-null after each poll;
// poll_controllers clears its current and pressed bits each time it is used.
Pad idle_pad;
uint16_t last_key = 0;
uint16_t typed_key = 0;
uint32_t* mouse_button_values = nullptr;
uint32_t* mouse_pointer_values = nullptr;
uint32_t* keyboard_key_values = nullptr;
InpDevice* cursor_mouse = nullptr;
int parked_port = -1;

namespace {

constexpr int kMaxJoysticks = 6;
constexpr uint32_t kKeyboardChannels = 256;
constexpr uint32_t U = MAP_UNMAPPED;

// Bit -> button channel (or virtual key), by the BUTTONS port's channel count.
constexpr uint32_t kTwoButtonMap[32] = {0, 1, 0, U, 1, 1, U, U, 1, 1, 0, U, U, U, 1, U,
                                        U, 0, 1, U, U, U, U, U, U, U, U, U, U, U, U, U};
// The index is the pad bit, the value the channel, so one button can feed several bits: channel 2
// drives bits 0, 2, 3, 8, 11 and 15. Bits 6, 7, 17 and 18 stay unmapped because pad_hook computes
// them.
constexpr uint32_t kFourButtonMap[32] = {2, 1, 2, 2, 0, 0, U, U, 2, 3, 3, 2, U, U, 1, 2,
                                         U, U, U, U, U, U, U, U, U, U, U, U, U, U, 0, U};
// Bits 25 to 28 take the arrow keys, matching DIRECTION_BITS. Bit 6 is mapped to Num1, but
// keyboard_hook decides its final state.
constexpr uint32_t kKeyboardMap[32] = {
    VK_KEY_CTRL,  VK_KEY_CTRL, VK_KEY_NUM7, VK_KEY_NUM1,  VK_KEY_NUM9,  VK_KEY_NUM3, VK_KEY_NUM1, VK_KEY_NUM1,
    VK_KEY_CTRL,  VK_KEY_ENTER, VK_KEY_ENTER, VK_KEY_ENTER, U,          U,           VK_KEY_NUM9, VK_KEY_ALT,
    VK_KEY_ESC,   VK_KEY_ENTER, VK_KEY_CTRL, VK_KEY_Q,     VK_KEY_F1,   VK_KEY_SHIFT, U,          U,
    U,            VK_KEY_RIGHT, VK_KEY_UP,   VK_KEY_LEFT,  VK_KEY_DOWN, U,           VK_KEY_ESC, U};
// Bits 6, 17 and 18 are left out because multi_button_hook builds them from several channels.
constexpr uint32_t kManyButtonMap[32] = {1, 5, 0, 1, 3, 4, U, 1, 1, 2, 2, 2, U, U, 5, 1,
                                         U, U, U, U, U, 0, U, U, U, U, U, U, U, U, 4, U};

// The stick's channels: 0 up, 1 down, 2 left, 3 right.
constexpr PadMapEntry kStickMap[4] = {{0, 3, 25}, {0, 0, 26}, {0, 2, 27}, {0, 1, 28}};

InpPort* PortOf(InpDevice* device, InpPortType type) {
    InpPortIterator it;
    return INP_FirstPort(device, &it, type);
}

// Keeps the bit in current and its entry in values in step; bit must be below 32.
void SetBit(Pad* pad, uint32_t bit, bool on) {
    if (on)
        pad->current |= 1u << bit;
    else
        pad->current &= ~(1u << bit);
    pad->values[bit] = on ? 1 : 0;
}

// Null values read as "not pressed", which lets system_keys_hook run without a keyboard.
bool Down(const uint32_t* values, uint32_t channel) { return values && values[channel] != 0; }

// True when hook_data is a heap block of the pad's own; for the other hooks it points at the
// port's values and must not be freed. The answer depends on post_update, so ask before clearing
// that.
bool AllocatedContext(const Pad* pad) { return pad->post_update == stick_hook || pad->post_update == pad_hook; }

// The source gets its own copy of the entries, so callers may pass a local array. Until
// GPAD_AddSource the source belongs to this function, which frees it if the map cannot be had.
EngineResult AddSource(Pad* pad, InpPort* port, const PadMapEntry* entries, uint32_t count) {
    PadSource* s = GPAD_NewSource(PortPadClass, port, pad);
    if (!s) return ENG_ERR_NO_MEMORY;
    s->map = GPAD_NewMap(count);
    if (!s->map) {
        GPAD_FreeSource(s);
        return ENG_ERR_NO_MEMORY;
    }
    std::memcpy(s->map, entries, sizeof(PadMapEntry) * count);
    GPAD_AddSource(pad->sources, s);
    return ENG_OK;
}

// The inverse of port_kind for joysticks. The keyboard falls to the default, and its 0 matches the
// buttons field of the keyboard's port.
uint8_t ButtonsOfKind(uint8_t kind) {
    switch (kind) {
        case KIND_TWO_BUTTON: return 2;
        case KIND_FOUR_BUTTON: return 4;
        case KIND_SIX_BUTTON: return 6;
        default: return 0;
    }
}

bool Usable(const ControllerPort& p) { return p.device && p.pad; }

}  // namespace

// A new pad on the device; the game cannot go on without it.
static Pad* AttachedPad(InpDevice* device) {
    Pad* pad = input_pad_new();
    if (pad && input_attach(pad, device) == ENG_OK) return pad;
    InpPort* buttons = PortOf(device, INP_PORT_BUTTONS);
    char text[64];
    std::snprintf(text, sizeof text, "Couldn't attach %u-button controller.", buttons ? buttons->channel_count : 0);
    fatal_error(text, -1);
}

namespace {

}  // namespace

// ---- Set-up ----

void open_system_devices() {
    InpDevice* keyboard = INP_GetDevice(INP_ID_HOOK_KEYBOARD, 0);
    InpPort* keys = keyboard ? PortOf(keyboard, INP_PORT_BUTTONS) : nullptr;
    // The hooks index this array by virtual key without a range check, so a port with fewer than
    // 256 channels is treated as no keyboard.
    keyboard_key_values = keys && keys->channel_count >= kKeyboardChannels ? keys->values : nullptr;
    if (keyboard) INP_ReleaseDevice(keyboard);  // the devices stay open until input_shutdown
}

void close_system_devices() {
    keyboard_key_values = nullptr;
    mouse_button_values = nullptr;
    mouse_pointer_values = nullptr;
    cursor_mouse = nullptr;
}

void input_startup() {
    INP_OpenAllDevices();
    open_system_devices();
}

// Order matters: the pads go first because their sources and hooks refer to device ports, then the
// shared value pointers are dropped, and only then are the devices closed.
void input_shutdown() {
    for (ControllerPort& p : controller_ports) {
        if (p.pad) input_pad_free(p.pad);
        p = ControllerPort{};
    }
    close_system_devices();
    INP_CloseAll();
}

void init_controller() {
    // Overwrites the ports without freeing their pads, so a repeated call needs input_shutdown
    // first.
    for (ControllerPort& p : controller_ports) p = ControllerPort{};
    parked_port = -1;
    input_startup();
    InpDevice* keyboard = INP_GetDevice(INP_ID_HOOK_KEYBOARD, 0);
    controller_ports[0].device = keyboard;
    // Unit u goes to port u + 1, and the first missing unit ends the search. A stick that
    // use_device turns down still uses up its port number.
    for (int u = 0; u < kMaxJoysticks; ++u) {
        InpDevice* stick = INP_GetDevice(INP_ID_GAMEPAD, static_cast<uint32_t>(u));
        if (!stick) break;
        use_device(stick, u + 1);
    }
    if (keyboard) controller_ports[0].pad = AttachedPad(keyboard);
}

void use_device(InpDevice* device, int port) {
    ControllerPort& p = controller_ports[port];
    p = ControllerPort{};
    InpPort* buttons = PortOf(device, INP_PORT_BUTTONS);
    // A stick without buttons, or with one, cannot play: its port stays empty.
    if (!buttons || buttons->channel_count < 2) return;
    p.device = device;
    // Rounds down to an even count with a ceiling of 6: 3 becomes 2, 5 becomes 4, 8 becomes 6.
    // This agrees with the maps, which default_button_map picks from the unrounded count.
    p.buttons = static_cast<uint8_t>(buttons->channel_count >= 6 ? 6 : buttons->channel_count & ~1u);
    p.pad = AttachedPad(device);
}

// The pad comes with an empty source list and no hook; input_attach fills both in.
Pad* input_pad_new() {
    Pad* pad = GPAD_New();
    if (!pad) return nullptr;
    pad->sources = GPAD_NewSourceList();
    if (!pad->sources) {
        GPAD_Free(pad);
        return nullptr;
    }
    return pad;
}

void input_pad_free(Pad* pad) {
    if (!pad) return;
    // Detaching frees the hook context and the source maps, so it must come before the list and
    // the pad go.
    input_detach(pad);
    GPAD_FreeSourceList(pad->sources);
    GPAD_Free(pad);
}

// Drops whatever the pad was attached to, then adds an optional stick source and a required button
// source, and binds the hook. After a failure the pad is detached but still allocated, and the
// caller keeps it.
EngineResult input_attach(Pad* pad, InpDevice* device) {
    input_detach(pad);
    InpPort* buttons = PortOf(device, INP_PORT_BUTTONS);
    if (!buttons) return ENG_ERR_WRONG_OBJECT;
    EngineResult r = ENG_OK;
    if (InpPort* stick = PortOf(device, INP_PORT_STICK_XYZ)) r = AddSource(pad, stick, kStickMap, 4);
    if (r == ENG_OK) {
        const uint32_t* map = default_button_map(buttons);
        PadMapEntry entries[32];
        uint32_t n = 0;
        // Packs the mapped bits together, so n counts real entries only: the two-button map gives
        // 11, and its bit 4 becomes {0, 1, 4}.
        for (uint32_t bit = 0; bit < 32; ++bit)
            if (map[bit] != MAP_UNMAPPED) entries[n++] = {0, map[bit], bit};
        r = AddSource(pad, buttons, entries, n);
    }
    if (r != ENG_OK) {
        input_detach(pad);
        return ENG_ERR_NO_MEMORY;
    }
    bind_controller_device(pad, device);
    // bind_controller_device returns nothing; a missing hook is the sign that its context could
    // not be allocated.
    return pad->post_update ? ENG_OK : ENG_ERR_NO_MEMORY;
}

void input_detach(Pad* pad) {
    // Must precede GPAD_ClearHooks, since unbinding needs post_update to tell whether hook_data
    // has to be freed. Likewise the maps are freed while the list still holds their sources.
    unbind_controller_device(pad);
    GPAD_FreeSourceMaps(pad->sources);
    GPAD_ClearSources(pad->sources);
    GPAD_ClearHooks(pad);
    GPAD_ClearState(pad);
}

// Chosen by count: 2 or 3 channels, 4 or 5, exactly 256 for the keyboard, and other counts from 6
// up.
const uint32_t* default_button_map(const InpPort* buttons) {
    const uint32_t n = buttons->channel_count;
    if (n < 4) return kTwoButtonMap;
    if (n < 6) return kFourButtonMap;
    if (n == kKeyboardChannels) return kKeyboardMap;
    return kManyButtonMap;
}

void bind_controller_device(Pad* pad, InpDevice* device) {
    unbind_controller_device(pad);
    InpPort* buttons = PortOf(device, INP_PORT_BUTTONS);
    if (!buttons) return;
    const uint32_t n = buttons->channel_count;
    if (n < 6) {
        // MEMF_CLEAR starts the timer in state 0. Devices with fewer than six buttons need this
        // context because their hooks detect double taps; the others take the port's values
        // directly as hook_data.
        auto* ctx = static_cast<RepeatHookContext*>(MEM_Alloc(sizeof(RepeatHookContext), MEMF_CLEAR));
        if (!ctx) return;
        ctx->buttons = buttons->values;
        ctx->timer.window = DOUBLE_TAP_MS;
        pad->hook_data = reinterpret_cast<uintptr_t>(ctx);
        pad->post_update = n < 4 ? stick_hook : pad_hook;
        return;
    }
    pad->hook_data = reinterpret_cast<uintptr_t>(buttons->values);
    pad->post_update = n == kKeyboardChannels ? keyboard_hook : multi_button_hook;
}

void unbind_controller_device(Pad* pad) {
    if (AllocatedContext(pad) && pad->hook_data) MEM_Free(reinterpret_cast<void*>(pad->hook_data));
    pad->post_update = nullptr;
    pad->hook_data = 0;
}

// Detects a double tap: state 0 waits, 1 is the first press, 2 its release, 3 the second press.
// With a window of 600, a press at 1000, release at 1100 and press at 1300 return 1; a second
// press at 1700 is too late and counts as a new first press. Any bit of the mask will do, so left
// followed by right also counts.
uint32_t repeat_timer_step(RepeatTimer* t, uint32_t bits, uint32_t mask) {
    const uint32_t now = timeGetTime();
    t->result = 0;
    // Unsigned subtraction stays right when timeGetTime wraps. The limit runs from the first
    // press, and a direction held past it starts a new first press.
    if (t->state != 0 && now - t->start > t->window) t->state = 0;
    if (!(bits & mask)) {
        if (t->state == 1)
            t->state = 2;
        else if (t->state == 3)
            t->state = 0;
    } else if (t->state == 2) {
        // Reported for one call only; state 3 then waits for a release or the end of the window.
        t->result = 1;
        t->state = 3;
    } else if (t->state == 0) {
        t->state = 1;
        t->start = now;
    }
    return t->result;
}

// ---- Hooks ----

void stick_hook(Pad* pad) {
    auto* ctx = reinterpret_cast<RepeatHookContext*>(pad->hook_data);
    // These three bits come on only through a double tap with button 0 held, whatever the map gave
    // them.
    pad->current &= ~(1u << 3 | 1u << 7 | 1u << 15);
    if (Down(ctx->buttons, 0)) {
        const bool tap = repeat_timer_step(&ctx->timer, pad->current, DIRECTION_BITS) != 0;
        for (uint32_t bit : {3u, 7u, 15u}) SetBit(pad, bit, tap);
    }
    system_keys_hook(pad);
}

void pad_hook(Pad* pad) {
    auto* ctx = reinterpret_cast<RepeatHookContext*>(pad->hook_data);
    const uint32_t* b = ctx->buttons;
    SetBit(pad, 6, Down(b, 2) && Down(b, 0));
    bool tap = false;
    // The timer steps only while button 2 is held, so taps made without it are not seen.
    if (Down(b, 2)) tap = repeat_timer_step(&ctx->timer, pad->current, DIRECTION_BITS) != 0;
    SetBit(pad, 7, tap);
    SetBit(pad, 17, Down(b, 3) || Down(b, 2));
    SetBit(pad, 18, Down(b, 1));
    system_keys_hook(pad);
}

// Adds mouse buttons and the navigation keys to what the map gave. Home, End, PgUp and PgDn set
// the bits of Num7, Num1, Num9 and Num3, apart from bit 6, which is settled last. system_keys_hook
// is not needed, as the keyboard map already holds its bits.
void keyboard_hook(Pad* pad) {
    const auto* k = reinterpret_cast<const uint32_t*>(pad->hook_data);
    uint32_t add = 0;
    // Without a mouse only the mouse's part is left out.
    if (mouse_button_values) {
        if (Down(mouse_button_values, 1)) add |= 1u << 1 | 1u << 8 | 1u << 15 | 1u << 18;
        if (Down(mouse_button_values, 0)) add |= 1u << 0 | 1u << 9 | 1u << 17;
    }
    if (Down(k, VK_KEY_HOME)) add |= 1u << 2;
    if (Down(k, VK_KEY_END)) add |= 1u << 3 | 1u << 7;
    if (Down(k, VK_KEY_PGUP)) add |= 1u << 4 | 1u << 14;
    if (Down(k, VK_KEY_PGDN)) add |= 1u << 5;
    pad->current |= add;
    // Bit 6 needs Num1 or End together with Num3, or PgDn alone. The clearing branch matters
    // because the map sets the bit for Num1 by itself.
    const bool both = (Down(k, VK_KEY_NUM1) || Down(k, VK_KEY_END)) && Down(k, VK_KEY_NUM3);
    if (both || Down(k, VK_KEY_PGDN))
        pad->current |= 1u << 6;
    else
        pad->current &= ~(1u << 6);
}

// Combines channels in ways a map with one channel per bit cannot. Channels 0 to 5 exist, since
// this hook is bound only from six buttons up.
void multi_button_hook(Pad* pad) {
    const auto* b = reinterpret_cast<const uint32_t*>(pad->hook_data);
    SetBit(pad, 6, Down(b, 1) && Down(b, 4));
    SetBit(pad, 17, Down(b, 0) || Down(b, 1) || Down(b, 2));
    SetBit(pad, 18, Down(b, 3) || Down(b, 5));
    system_keys_hook(pad);
}

// Gives joystick pads the keyboard's system keys.
void system_keys_hook(Pad* pad) {
    const uint32_t* k = keyboard_key_values;
    if (Down(k, VK_KEY_ESC)) {
        SetBit(pad, 16, true);
        SetBit(pad, 30, true);
    } else if (!in_shell_state()) {
        // In the shell state these bits are left as the map set them, so a joystick button mapped
        // to bit 30 works there; elsewhere only Esc can set them.
        SetBit(pad, 16, false);
        SetBit(pad, 30, false);
    }
    SetBit(pad, 19, Down(k, VK_KEY_Q));
    SetBit(pad, 20, Down(k, VK_KEY_F1));
    SetBit(pad, 21, Down(k, VK_KEY_SHIFT));
}

// ---- The poll ----

void poll_controllers() {
    // Device values are refreshed before the pads read them.
    INP_Update();
    TSK_Run();
    // Rebuilt from the owners on each poll, so a changed assignment shows here at the next poll.
    // Pads of unowned ports are not updated.
    player_one_pad = player_two_pad = nullptr;
    for (ControllerPort& p : controller_ports) {
        if (!p.pad || p.owner == 0) continue;
        GPAD_Update(p.pad);
        (p.owner == 1 ? player_one_pad : player_two_pad) = p.pad;
    }
    if (!player_two_pad) {
        idle_pad.current = idle_pad.pressed = 0;
        player_two_pad = &idle_pad;
    }
    // Hands the pending character over for exactly one poll interval.
    last_key = typed_key;
    typed_key = 0;
}

// ---- Assignment ----

uint8_t port_kind(const ControllerPort& p) {
    if (!p.device) return KIND_NONE;
    switch (p.buttons) {
        // Zero buttons can mean the keyboard because use_device never records a joystick with
        // fewer than two.
        case 0: return KIND_KEYBOARD;
        case 2: return KIND_TWO_BUTTON;
        case 4: return KIND_FOUR_BUTTON;
        case 6: return KIND_SIX_BUTTON;
        default: return KIND_NONE;
    }
}

uint32_t controller_kind_free(uint8_t kind) {
    for (const ControllerPort& p : controller_ports)
        if (p.owner == 0 && Usable(p) && port_kind(p) == kind) return 1;
    return 0;
}

uint32_t count_controllers() {
    uint32_t n = 0;
    for (const ControllerPort& p : controller_ports)
        if (p.pad) ++n;
    return n;
}

// Searches in port order, so a free keyboard is found before any joystick.
uint8_t first_free_controller_kind() {
    for (const ControllerPort& p : controller_ports)
        if (p.owner == 0 && Usable(p)) return port_kind(p);
    return KIND_NONE;
}

// The player's old port is released first, so it can be chosen again. kind is also an output: it
// becomes KIND_NONE when no free port fits.
void assign_controller(uint8_t* kind, uint8_t player) {
    for (ControllerPort& p : controller_ports)
        if (p.owner == player) p.owner = 0;
    // Without this test KIND_NONE would ask for 0 buttons and match the keyboard.
    const bool wanted = *kind >= KIND_SIX_BUTTON && *kind <= KIND_KEYBOARD;
    const uint8_t buttons = ButtonsOfKind(*kind);
    for (int i = 0; wanted && i < CONTROLLER_PORTS; ++i) {
        // Player two searches from the last port down: with equal sticks on ports 1 and 2, player
        // one gets 1 and player two gets 2.
        ControllerPort& p = controller_ports[player == 2 ? CONTROLLER_PORTS - 1 - i : i];
        if (p.owner == 0 && Usable(p) && p.buttons == buttons) {
            p.owner = player;
            return;
        }
    }
    *kind = KIND_NONE;
}

void release_all_controllers() {
    for (ControllerPort& p : controller_ports) p.owner = 0;
}

void park_player_two_controller() {
    for (int i = 0; i < CONTROLLER_PORTS; ++i)
        if (controller_ports[i].owner == 2) {
            controller_ports[i].owner = 0;
            parked_port = i;
        }
}

void restore_player_two_controller() {
    // Does nothing if the port has been given away meanwhile or nothing was ever parked.
    if (parked_port >= 0 && controller_ports[parked_port].owner == 0) controller_ports[parked_port].owner = 2;
}

// ---- Mouse ----

void mouse_init() {
    cursor_mouse = INP_GetDevice(INP_ID_MOUSE, 0);
    InpPort* pointer = cursor_mouse ? PortOf(cursor_mouse, INP_PORT_POINTER) : nullptr;
    InpPort* buttons = cursor_mouse ? PortOf(cursor_mouse, INP_PORT_BUTTONS) : nullptr;
    // A mouse lacking either port counts as none; clearing cursor_mouse here makes both value
    // pointers null below.
    if (!pointer || !buttons) cursor_mouse = nullptr;
    mouse_pointer_values = cursor_mouse ? pointer->values : nullptr;
    mouse_button_values = cursor_mouse ? buttons->values : nullptr;
}

void get_mouse_state(uint16_t* button1, uint16_t* button2, uint16_t* x, uint16_t* y) {
    const bool mouse = mouse_button_values && mouse_pointer_values;
    *button1 = mouse ? static_cast<uint16_t>(mouse_button_values[0]) : 0;
    *button2 = mouse ? static_cast<uint16_t>(mouse_button_values[1]) : 0;
    *x = mouse ? static_cast<uint16_t>(mouse_pointer_values[0]) : 0;
    *y = mouse ? static_cast<uint16_t>(mouse_pointer_values[1]) : 0;
}

// Takes client coordinates. Only SetCursorPos needs the screen ones, so the stored pointer values
// receive the original x and y.
void set_mouse_pos(int32_t x, int32_t y) {
    POINT p{x, y};
    if (!ClientToScreen(main_window, &p) || !SetCursorPos(p.x, p.y)) return;
    if (!mouse_pointer_values) return;  // the system cursor moves all the same
    mouse_pointer_values[0] = static_cast<uint32_t>(x);
    mouse_pointer_values[1] = static_cast<uint32_t>(y);
}
