// The menu engine: item declarations, the nodes of the screen on show, their
// layout and drawing, and the calls through which actions switch screens.
#pragma once
#include <cstdint>

using MenuAction = void (*)();

struct MenuItemDecl;
// A screen: a null-terminated list of declaration arrays, each ended by type 0.
using MenuList = const MenuItemDecl* const*;

struct MenuItemDecl {
    uint16_t type;          // 1..349; 0 ends an array; 313 a build-time action
    uint16_t state;         // the node's initial state; an argument of a build-time action
    const char* text;
    MenuAction on_select;   // on activation; for 313 once while the screen is built
    MenuList next_menu;     // copied into current_menu on every activation
    uint8_t* bound;         // the option byte the item shows and sets, or null
    int32_t number;         // the declaration's value when it is a number
    int16_t pos;            // the text baseline for most types
    uint8_t param;          // the value a choice stores; a slot, frame, track, help text, mode
};

constexpr int16_t NO_BOX = 32767;  // a node's right edge when it has no box

struct MenuNode {
    MenuNode* prev;
    MenuNode* next;
    const MenuItemDecl* decl;
    uint32_t owned;  // the declaration was allocated for this node and goes with it
    uint16_t state;
    int16_t left, right, top, bottom;
    uint16_t button_x;  // stacked buttons
    uint16_t pos;
};

struct MenuNodeList {
    MenuNode* head;
    MenuNode* tail;
};

// Node states.
constexpr uint16_t NODE_HOT = 1;
constexpr uint16_t NODE_PLAIN = 2;
constexpr uint16_t NODE_RESTING = 3;
constexpr uint16_t NODE_LABEL = 4;
constexpr uint16_t NODE_TOGGLE = 5;
constexpr uint16_t NODE_CHOICE = 6;
constexpr uint16_t NODE_FLASH_ON = 7;
constexpr uint16_t NODE_FLASH_OFF = 8;
constexpr uint16_t NODE_CHOICE_QUIET = 9;
constexpr uint16_t NODE_CHOICE_B = 10;
constexpr uint16_t NODE_BACK_QUIET = 12;

constexpr uint16_t TYPE_BUILD_ACTION = 313;

// The invisible item that Esc activates (type 332).
constexpr MenuItemDecl back_item(MenuAction a, MenuList next = nullptr) {
    return MenuItemDecl{332, NODE_PLAIN, nullptr, a, next, nullptr, 0, 0, 0};
}
// The declaration of a build-time action: its param and state are the action's arguments.
constexpr MenuItemDecl build_action(MenuAction a, uint8_t param = 0, uint16_t state = 0, const char* text = nullptr) {
    return MenuItemDecl{TYPE_BUILD_ACTION, state, text, a, nullptr, nullptr, 0, 0, param};
}

extern MenuNodeList menu_nodes;
extern MenuNode* hot_node;
extern const MenuItemDecl* build_decl;   // the declaration whose build-time action runs
extern uint16_t stacked_button_count;    // found by the last layout
extern MenuList current_menu;            // the screen show_current_menu builds
extern uint8_t* menu_value;              // the bound byte of the last activated item
extern int32_t menu_number;              // and its number
extern uint8_t menu_choice;              // its param
extern uint8_t menu_back;                // the screen asks to be left

bool is_stacked_button(uint16_t type);

// Building and tearing down.
void build_menu_nodes(MenuList list, MenuNodeList* nodes);
void add_decl_nodes(const MenuItemDecl* array, MenuNodeList* nodes);
void add_menu_node(const MenuItemDecl* decl, MenuNodeList* nodes, uint32_t owned);
void free_menu_nodes(MenuNodeList* nodes);
// A declaration on the heap (type, state, param and callback; every other field zero)
// added as a node that owns it.
void add_heap_menu_item(uint16_t type, uint16_t state, uint8_t param, MenuAction on_select, MenuNodeList* nodes);
void menu_clear_all();

// Laying out and drawing.
void layout_menu(MenuNode* first);
void layout_and_draw_menu(MenuNode* first);
void menu_redraw(MenuNode* first);
void draw_menu_nodes(MenuNode* first);
void set_node_box(MenuNode* node, int16_t left, int16_t top, int16_t right, int16_t bottom);
void clear_node_box(MenuNode* node);

// Showing a screen.
void build_menu(MenuList list, MenuNodeList* nodes);
void open_menu(MenuList list, MenuNodeList* nodes);  // with the label zoom-in armed
void show_menu_items(MenuList list);
void show_current_menu();
void show_menu(MenuList list, int zoom_out, int zoom_in);
void label_zoom_swap();
void open_next_menu();
// The screen torn down and the list's nodes built (build actions run), neither
// laid out nor drawn; the refreshing form first puts back the clean background.
void rebuild_menu_nodes(MenuList list);
void refresh_and_rebuild(MenuList list);

// Queries.
int count_nodes_of_type(uint16_t type);
int node_type_ordinal(const MenuNode* node);
MenuNode* find_header_node(MenuNode* first, int k);
bool node_selectable(const MenuNode* node);
void highlight_node(MenuNode* node);
void unhighlight_node(MenuNode* node);
