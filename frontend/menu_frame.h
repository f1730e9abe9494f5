// The menu frame and its loop: both controllers and the mouse read, the
// transition and the frame tasks stepped, the cursor moved by the stick from
// item to item or by the mouse, the hot item highlighted and blinking, and the
// action of an activated item called.
#pragma once
#include <cstdint>

struct MenuNode;

extern uint8_t& cursor_mode;     // 1 pointer, 2 stick
extern uint16_t blink_count;
extern uint8_t press_to_select;  // the select button runs a pointer press
extern uint8_t activation_button;  // 1 select, 2 the second button
extern uint16_t activated_type;
extern MenuNode* drag_node;
extern void (*drop_action)();
extern const uint16_t back_item_types[3];  // 331, 332, 0

void run_menu(int allow_escape);
void menu_frame();
void reset_menu_cursor();
void activate_menu_item(MenuNode* node);
void pointer_press();
int select_node_of_type(uint16_t type, int activate_boxless);
int select_first_of_types(const uint16_t* types, int activate_boxless);

// Navigation. Directions 0..7 clockwise from up; tests 8..15 the loose forms.
bool direction_test(int test, int32_t dx, int32_t dy);
int move_cursor(int16_t x, int16_t y, bool up, bool right, bool down, bool left);
void snap_cursor(int16_t x, int16_t y);
int find_cursor_target(int16_t x, int16_t y, int16_t* tx, int16_t* ty, int direction);
int find_node_in_direction(int16_t x, int16_t y, int16_t* tx, int16_t* ty, int test);
int find_aligned_node(int16_t x, int16_t y, int16_t* tx, int16_t* ty, bool above);
int nearest_node_point(int16_t x, int16_t y, int16_t* tx, int16_t* ty);
MenuNode* find_node_at(int16_t left, int16_t top, int16_t right, int16_t bottom, MenuNode* first);
int32_t box_distance(int16_t ql, int16_t qt, int16_t qr, int16_t qb, const MenuNode* n);
int32_t point_distance(int32_t x, int32_t y, int32_t tx, int32_t ty);
void node_target_point(const MenuNode* n, int16_t* tx, int16_t* ty);

void finish_drag();
