// Controller ports and the per-loop input poll: the keyboard and up to six
// joysticks bound to pads with their default maps and hooks, the players'
// ports, and the mouse pointer of the front end.
#pragma once
#include <cstdint>

#include "engine/platform/input.h"
#include "engine/platform/pads.h"

constexpr int CONTROLLER_PORTS = 7;  // 0 the keyboard, 1-6 the joysticks in unit order
constexpr uint32_t MAP_UNMAPPED = 0x80000000u;
constexpr uint32_t DIRECTION_BITS = 0x1e000000u;  // right, up, left, down
constexpr uint32_t DOUBLE_TAP_MS = 600;

// Virtual keys the maps and hooks read.
constexpr uint32_t VK_KEY_ENTER = 13, VK_KEY_SHIFT = 16, VK_KEY_CTRL = 17, VK_KEY_ALT = 18, VK_KEY_ESC = 27,
                   VK_KEY_PGUP = 33, VK_KEY_PGDN = 34, VK_KEY_END = 35, VK_KEY_HOME = 36, VK_KEY_LEFT = 37,
                   VK_KEY_UP = 38, VK_KEY_RIGHT = 39, VK_KEY_DOWN = 40, VK_KEY_Q = 81, VK_KEY_NUM1 = 97,
                   VK_KEY_NUM3 = 99, VK_KEY_NUM7 = 103, VK_KEY_NUM9 = 105, VK_KEY_F1 = 112;

struct ControllerPort {
    InpDevice* device;
    Pad* pad;
    uint8_t buttons;  // made even, at most 6; 0 for the keyboard
    uint8_t owner;    // 0 free, 1 player one, 2 player two
};

struct RepeatTimer {
    uint32_t start;   // timeGetTime
    uint32_t result;
    uint32_t window;  // ms
    uint32_t state;   // 0..3
};

// Context of the stick and four-button hooks.
struct RepeatHookContext {
    uint32_t* buttons;
    RepeatTimer timer;
};

extern ControllerPort controller_ports[CONTROLLER_PORTS];
extern Pad* player_one_pad;  // null when no port belongs to player one
extern Pad* player_two_pad;  // idle_pad when none belongs to player two
extern Pad idle_pad;
extern uint16_t last_key;   // the character typed since the last poll, or 0
extern uint16_t typed_key;  // pending: written by the window's character messages
extern uint32_t* mouse_button_values;   // null without a mouse
extern uint32_t* mouse_pointer_values;  // x, y; null without a mouse
extern uint32_t* keyboard_key_values;   // 256 by virtual key; null without a keyboard
extern InpDevice* cursor_mouse;
extern int parked_port;

void init_controller();
void use_device(InpDevice* device, int port);
void input_startup();
void input_shutdown();
void open_system_devices();
void close_system_devices();

Pad* input_pad_new();
void input_pad_free(Pad* pad);
EngineResult input_attach(Pad* pad, InpDevice* device);
void input_detach(Pad* pad);
const uint32_t* default_button_map(const InpPort* buttons);
void bind_controller_device(Pad* pad, InpDevice* device);
void unbind_controller_device(Pad* pad);
uint32_t repeat_timer_step(RepeatTimer* timer, uint32_t bits, uint32_t mask);

void stick_hook(Pad* pad);
void pad_hook(Pad* pad);
void keyboard_hook(Pad* pad);
void multi_button_hook(Pad* pad);
void system_keys_hook(Pad* pad);

void poll_controllers();

uint8_t port_kind(const ControllerPort& port);  // 4 keyboard, 3/2/1 two/four/six buttons, 0 none
uint32_t controller_kind_free(uint8_t kind);
uint32_t count_controllers();
uint8_t first_free_controller_kind();
void assign_controller(uint8_t* kind, uint8_t player);
void release_all_controllers();
void park_player_two_controller();
void restore_player_two_controller();

void mouse_init();
void get_mouse_state(uint16_t* button1, uint16_t* button2, uint16_t* x, uint16_t* y);
void set_mouse_pos(int32_t x, int32_t y);
