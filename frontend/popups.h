// Pop-ups, help, screen tasks and the title plaque: the build-time actions
// that dress a screen (help text, plaque, music, background, cursor start,
// spinning logo), the message box, and the frame tasks they add.
#pragma once
#include <cstdint>

struct Pad;

// A message to show at the next frame (caret heading, CR line breaks), or null.
extern const char* popup_message;
extern uint8_t help_id;
extern uint8_t popup_up;  // 1 while a message box waits for a press
constexpr int HELP_TEXTS = 7;
extern const char* const help_texts[HELP_TEXTS];

// Action bits of the pads as the menus read them.
constexpr uint32_t ACT_ALT = 1u << 15;
constexpr uint32_t ACT_SELECT = 1u << 17;
constexpr uint32_t ACT_SECOND = 1u << 18;
constexpr uint32_t ACT_HELP = 1u << 20;
constexpr uint32_t ACT_RIGHT = 1u << 25;
constexpr uint32_t ACT_UP = 1u << 26;
constexpr uint32_t ACT_LEFT = 1u << 27;
constexpr uint32_t ACT_DOWN = 1u << 28;
constexpr uint32_t ACT_LEAVE = 1u << 29;
constexpr uint32_t ACT_BACK = 1u << 30;

// Build-time actions (type 313); each reads build_decl.
void set_help_id();
void draw_title_plaque();
void play_decl_music();
void load_decl_bkgnd();
void set_cursor_start();
void start_spinning_logo();

// Frame tasks.
int help_popup_task();
int cursor_start_task();
int spinning_logo_task();

// Non-zero when either controller newly pressed a bit of the mask.
uint32_t new_press(uint32_t mask);
// When pressed: UI sound 13, both controllers' new presses cleared, the action. 1.
int on_press_call(uint32_t pressed, void (*action)());
int help_pressed(const Pad* pad);
// On a new ALT press: UI sound 13, the team at team_picker_target moves to the
// other league, the new presses are cleared; 1 when it switched.
int switch_team_league();
void clear_new_presses();

// The message box's measure: lines between CRs (carets left out), the widest
// line and the height with a gap between lines.
struct PopupMeasure {
    int lines;
    int16_t width;
    int16_t line_height;
    int16_t height;
};
PopupMeasure measure_popup_text(const char* text, int style, int gap);
// Shows the text in a centred box until any new press; false when no buffer
// could be had (the message is dropped).
bool show_popup_box(const char* text);

// The title plaque's backdrop: the clean pixels under the box of all eight plaques.
constexpr int PLAQUE_X = 180, PLAQUE_Y = 45;
extern uint8_t plaque_saved;
void init_plaque_backdrop();
void free_plaque_backdrop();
void draw_plaque_frame(int frame);

// Does nothing; called at the start of every menu and match frame.
void null_frame_hook();
