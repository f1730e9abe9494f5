/*
 * Defines the options screens as data and handles entering, changing and leaving them. A page is a
 * null-ended array of item lists, each ended by an empty item, so pages share their background,
 * headers and back button. The choices hold addresses of bytes in the live preferences and
 * options, so a selection takes effect there without a separate confirm step. The way in stores a
 * number in options_return, and return_from_options uses it to find the menu to rebuild. The
 * controller pages keep their own return list and run one after the other, the second only when
 * two controllers are counted.
 */
#include "frontend/options_menu.h"

#include "foundation/display.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/sound.h"
#include "frontend/controller_sides.h"
#include "frontend/credits.h"
#include "frontend/derby.h"
#include "frontend/main_menu.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/practice.h"
#include "frontend/preferences.h"
#include "frontend/season_hub.h"
#include "frontend/transitions.h"

// Says where leaving the options leads. It starts at 1, which ends the menu loop; the larger
// values are indexes into the list table, such as 2 for the main menu and 5 for the season hub.
uint16_t options_return = 1;
MenuList options_return_lists[OPTIONS_RETURNS] = {nullptr, nullptr, menu_main, menu_exhibition, menu_practice,
                                                  menu_season_hub};

uint8_t controllers_page = 1;
// Set by open_controllers_menu and shown once the last controller page is done.
MenuList controllers_return_list;
// The byte behind the choices of both controller pages. It is loaded with the kind of player one
// or two before the page is shown, so that one table of kinds can serve both.
uint8_t controller_choice_shown;

namespace {

constexpr const char* OPTIONS_PICTURE = "PIX\\OPTIONS.PCX";
constexpr const char* MENU_PICTURE = "pix\\qkmow.pcx";

// The state is a parameter here because CREDITS is declared resting while the other buttons are
// plain.
constexpr MenuItemDecl button(uint16_t state, const char* text, MenuAction a, MenuList next = nullptr) {
    return MenuItemDecl{303, state, text, a, next, nullptr, 0, 148, 0};
}
constexpr MenuItemDecl title(const char* text) {
    return MenuItemDecl{1, NODE_PLAIN, text, nullptr, nullptr, nullptr, 0, 64, 0};
}
constexpr MenuItemDecl header() { return MenuItemDecl{2, NODE_LABEL, "", nullptr, nullptr, nullptr, 0, 90, 0}; }
// A column's label, and its choices or toggles below (column 1, 2 or 3: types 29-31).
constexpr MenuItemDecl label(int column, const char* text, int16_t y) {
    return MenuItemDecl{uint16_t(28 + column), NODE_LABEL, text, nullptr, nullptr, nullptr, 0, y, 0};
}
// Choices that point to the same byte form one set, and each carries the value it stands for.
// Pages that need more than the stored value, such as the sound and hardware settings, pass their
// own action.
constexpr MenuItemDecl choice(int column, const char* text, uint8_t* byte, uint8_t value, int16_t y,
                              MenuAction a = options_set_changed, uint16_t state = NODE_CHOICE) {
    return MenuItemDecl{uint16_t(28 + column), state, text, a, nullptr, byte, 0, y, value};
}
constexpr MenuItemDecl toggle(int column, const char* text, uint8_t* byte, int16_t y) {
    return MenuItemDecl{uint16_t(28 + column), NODE_TOGGLE, text, toggle_option_changed, nullptr, byte, 0, y, 0};
}

// Rows of a column: a label and its choices, then a gap before the next label.
constexpr int16_t row(int group, int line) { return int16_t(118 + group * 74 + line * 20); }

// Short names for the two live records, so that the tables below can take the addresses of their
// bytes.
PrefsHead& H = prefs_head;
GameOptions& O = game_options;

// Put in front of options_items when the options are reached from the controller pages, which have
// loaded a different background picture.
const MenuItemDecl options_reload_items[] = {build_action(load_decl_bkgnd, 0, 0, MENU_PICTURE), {}};
const MenuItemDecl options_items[] = {
    build_action(set_help_id, 1),
    build_action(draw_title_plaque, 6),
    button(NODE_PLAIN, "DISPLAY", open_next_menu, menu_options_display),
    button(NODE_PLAIN, "SETTINGS", open_next_menu, menu_options_settings),
    button(NODE_PLAIN, "GAMEPLAY", open_next_menu, menu_options_gameplay),
    button(NODE_PLAIN, "SKILLS", open_next_menu, menu_options_skills),
    button(NODE_PLAIN, "SOUND", open_next_menu, menu_options_sound),
    button(NODE_PLAIN, "CONTROLLERS", open_controllers_from_options),
    button(NODE_RESTING, "CREDITS", open_credits),
    back_item(leave_options, nullptr),
    build_action(start_spinning_logo),
    build_action(set_cursor_start, 0, 303),
    {},
};

// What every page has: the picture, the help, the way back and the column headers.
const MenuItemDecl page_items[] = {
    build_action(load_decl_bkgnd, 0, 0, OPTIONS_PICTURE),
    build_action(set_help_id, 1),
    back_item(open_current_on_main_background, menu_options),
    {},
};
// For the pages with three columns; the skills page has two and brings its own headers.
const MenuItemDecl three_headers[] = {header(), header(), header(), {}};

// The three groups of a column start at 118, 192 and 266. The last group's third choice, row(2,
// 3), is at 266 + 60 = 326.
const MenuItemDecl display_items[] = {
    title("DISPLAY"),
    label(1, "FIELD", row(0, 0)),
    choice(1, "GREEN", &H.textured_field, 0, row(0, 1)),
    choice(1, "TEXTURED", &H.textured_field, 1, row(0, 2)),
    label(1, "HARDWARE", row(1, 0)),
    choice(1, "OFF", &H.hardware_3d, 0, row(1, 1), choose_display_hardware),
    choice(1, "ON", &H.hardware_3d, 1, row(1, 2), choose_display_hardware),
    label(1, "CAMERA", row(2, 0)),
    choice(1, "IMMEDIATE", &O.camera_speed, 0, row(2, 1)),
    choice(1, "FAST", &O.camera_speed, 1, row(2, 2)),
    choice(1, "SMOOTH", &O.camera_speed, 2, row(2, 3)),
    label(2, "GAME RES.", row(0, 0)),
    choice(2, "LO-RES", &O.hi_res, 0, row(0, 1)),
    choice(2, "HI-RES", &O.hi_res, 1, row(0, 2)),
    label(2, "COPIES", row(1, 0)),
    choice(2, "FAST", &H.copies, 0, row(1, 1), choose_display_hardware),
    choice(2, "BRUTE FORCE", &H.copies, 1, row(1, 2), choose_display_hardware),
    label(3, "SKY", row(0, 0)),
    choice(3, "CLOUDS OFF", &O.clouds, 0, row(0, 1)),
    choice(3, "CLOUDS ON", &O.clouds, 1, row(0, 2)),
    label(3, "TRACK", row(1, 0)),
    choice(3, "OFF", &H.track, 0, row(1, 1)),
    choice(3, "ON", &H.track, 1, row(1, 2)),
    label(3, "SHADOWS", row(2, 0)),
    choice(3, "BLACK", &H.shadows, 0, row(2, 1)),
    choice(3, "MESH", &H.shadows, 1, row(2, 2)),
    choice(3, "TRANSLUCENT", &H.shadows, 2, row(2, 3)),
    build_action(set_cursor_start, 1, 29),
    {},
};

// The fourth toggle is at row(0, 4) = 198, below row(1, 0) = 192, so a column with four lines has
// no room for a second group at the usual place.
const MenuItemDecl settings_items[] = {
    title("SETTINGS"),
    label(1, "OPTIONS", row(0, 0)),
    toggle(1, "ERRORS", &H.errors, row(0, 1)),
    toggle(1, "WIND", &O.wind, row(0, 2)),
    toggle(1, "AUTO FIELDING", &H.auto_fielding, row(0, 3)),
    toggle(1, "SIGNALS", &O.signals, row(0, 4)),
    label(3, "DH RULE", row(0, 0)),
    choice(3, "PARK RULES", &H.dh_rule, 0, row(0, 1)),
    choice(3, "ALWAYS ON", &H.dh_rule, 1, row(0, 2)),
    choice(3, "ALWAYS OFF", &H.dh_rule, 2, row(0, 3)),
    build_action(set_cursor_start, 1, 29),
    {},
};

const MenuItemDecl gameplay_items[] = {
    title(" GAME PLAY"),
    label(1, "THROWING", row(0, 0)),
    choice(1, "NORMAL", &O.throwing, 0, row(0, 1)),
    choice(1, "RELATIVE", &O.throwing, 1, row(0, 2)),
    label(2, "BASE RUNNING", row(0, 0)),
    choice(2, "POINT TO RUNNER", &H.base_running, 0, row(0, 1)),
    choice(2, "POINT TO BASE", &H.base_running, 1, row(0, 2)),
    label(3, "VIEW", row(0, 0)),
    choice(3, "FIELDER", &O.view, 0, row(0, 1)),
    choice(3, "HOME PLATE", &O.view, 1, row(0, 2)),
    {},
};

// The second group uses the third group's rows moved up by 10, so its label is at 266 - 10 = 256.
// The batter values run from 1 to 3 but the pitcher values from 0 to 2, so the two sets are not
// interchangeable.
const MenuItemDecl skills_items[] = {
    header(),
    header(),
    title("SKILLS"),
    label(1, "BATTER 1", row(0, 0)),
    choice(1, "T-BALL", &O.batter_skill_1, 1, row(0, 1)),
    choice(1, "FARM", &O.batter_skill_1, 2, row(0, 2)),
    choice(1, "THE SHOW", &O.batter_skill_1, 3, row(0, 3)),
    label(1, "PITCHER 1", row(2, 0) - 10),
    choice(1, "MEAT", &O.pitcher_skill_1, 0, row(2, 1) - 10),
    choice(1, "ROOKIE", &O.pitcher_skill_1, 1, row(2, 2) - 10),
    choice(1, "ACE", &O.pitcher_skill_1, 2, row(2, 3) - 10),
    label(2, "BATTER 2", row(0, 0)),
    choice(2, "T-BALL", &O.batter_skill_2, 1, row(0, 1)),
    choice(2, "FARM", &O.batter_skill_2, 2, row(0, 2)),
    choice(2, "THE SHOW", &O.batter_skill_2, 3, row(0, 3)),
    label(2, "PITCHER 2", row(2, 0) - 10),
    choice(2, "MEAT", &O.pitcher_skill_2, 0, row(2, 1) - 10),
    choice(2, "ROOKIE", &O.pitcher_skill_2, 1, row(2, 2) - 10),
    choice(2, "ACE", &O.pitcher_skill_2, 2, row(2, 3) - 10),
    build_action(set_cursor_start, 1, 29),
    {},
};

// The volume choices use actions of their own in place of options_set_changed, and both volume
// columns fill four lines, down to 198. The commentary choices are declared resting.
const MenuItemDecl sound_items[] = {
    title("SOUND"),
    label(1, "MUSIC VOLUME", row(0, 0)),
    choice(1, "MUTED", &O.music_volume, 0, row(0, 1), music_volume_changed),
    choice(1, "1/3", &O.music_volume, 1, row(0, 2), music_volume_changed),
    choice(1, "2/3", &O.music_volume, 2, row(0, 3), music_volume_changed),
    choice(1, "FULL", &O.music_volume, 3, row(0, 4), music_volume_changed),
    label(2, "COMMENTARY", row(0, 0)),
    choice(2, "OFF", &H.commentary, 0, row(0, 1), options_set_changed, NODE_RESTING),
    choice(2, "ON", &H.commentary, 1, row(0, 2), options_set_changed, NODE_RESTING),
    label(3, "SFX VOLUME", row(0, 0)),
    choice(3, "MUTED", &O.sfx_volume, 0, row(0, 1), sfx_volume_changed),
    choice(3, "1/3", &O.sfx_volume, 1, row(0, 2), sfx_volume_changed),
    choice(3, "2/3", &O.sfx_volume, 2, row(0, 3), sfx_volume_changed),
    choice(3, "FULL", &O.sfx_volume, 3, row(0, 4), sfx_volume_changed),
    build_action(set_cursor_start, 4, 29),
    {},
};

// The value given here comes back through menu_choice, which choose_controller_kind stores as the
// player's kind. The lines start at 2, which leaves row(0, 1) empty below the label.
constexpr MenuItemDecl kind(const char* text, uint8_t value, int line) {
    return MenuItemDecl{316, NODE_CHOICE, text, choose_controller_kind, nullptr, &controller_choice_shown, 0,
                        row(0, line), value};
}
constexpr MenuItemDecl controller_label(const char* text) {
    return MenuItemDecl{316, NODE_LABEL, text, nullptr, nullptr, nullptr, 0, row(0, 0), 0};
}
const MenuItemDecl controller_page_items[] = {
    build_action(load_decl_bkgnd, 0, 0, OPTIONS_PICTURE),
    build_action(set_help_id, 1),
    header(),
    title("CONTROLLERS"),
    {},
};
const MenuItemDecl controller_kinds[] = {
    kind("6 BUTTONS", KIND_SIX_BUTTON, 2),
    kind("4 BUTTONS", KIND_FOUR_BUTTON, 3),
    kind("2 BUTTONS", KIND_TWO_BUTTON, 4),
    kind("MOUSE/KEYS", KIND_KEYBOARD, 5),
    build_action(set_cursor_start, 4, 316),
    {},
};
const MenuItemDecl controller_1_items[] = {controller_label("CONTROLLER 1"), {}};
const MenuItemDecl controller_2_items[] = {controller_label("CONTROLLER 2"), {}};

}  // namespace

const MenuItemDecl* const menu_options[] = {options_items, nullptr};
// The same items as menu_options, with the background loaded first.
const MenuItemDecl* const menu_options_reload[] = {options_reload_items, options_items, nullptr};
const MenuItemDecl* const menu_options_display[] = {page_items, three_headers, display_items, nullptr};
const MenuItemDecl* const menu_options_settings[] = {page_items, three_headers, settings_items, nullptr};
const MenuItemDecl* const menu_options_gameplay[] = {page_items, three_headers, gameplay_items, nullptr};
const MenuItemDecl* const menu_options_skills[] = {page_items, skills_items, nullptr};
const MenuItemDecl* const menu_options_sound[] = {page_items, three_headers, sound_items, nullptr};
// Both controller pages differ only in their label; controllers_page tells the action which player
// is choosing.
const MenuItemDecl* const menu_controllers_1[] = {controller_page_items, controller_1_items, controller_kinds,
                                                  nullptr};
const MenuItemDecl* const menu_controllers_2[] = {controller_page_items, controller_2_items, controller_kinds,
                                                  nullptr};

void options_set_changed() { select_option_choice(); }
void toggle_option_changed() { toggle_option(); }

// Draws the options picture and then the existing nodes over it, without building the menu again.
// The mouse is put back at the cursor's position so that the pointer does not jump.
void reload_options_screen() {
    clear_bkgnd_name();
    show_bkgnd_pcx(OPTIONS_PICTURE, 0);
    set_mouse_pos(cursor_x, cursor_y);
    menu_redraw(menu_nodes.head);
}

void choose_display_hardware() {
    select_option_choice();
    // The choice is stored first so that the mode is set with the new value in place. The screen
    // is drawn again afterwards because a mode change does not keep the old picture.
    set_video_mode(640, 400, true);
    reload_options_screen();
}

void open_options_menu() {
    // The number must be stored before the menu opens, since leave_options has nothing else to
    // tell it where the user came from. The three functions below differ only in this number.
    options_return = 2;
    open_next_menu();
}
void open_options_from_exhibition() {
    options_return = 3;
    open_next_menu();
}
void open_options_from_practice() {
    options_return = 4;
    open_next_menu();
}
void open_options_from_season() {
    options_return = 5;
    open_next_menu();
}

void leave_options() { return_from_options(); }

void return_from_options() {
    // No menu is rebuilt in this case: the flag makes run_menu return, and its caller carries on.
    if (options_return == 1) {
        menu_back = 1;
        return;
    }
    // The zoom out runs while the options are still on the screen. Only then is the picture
    // replaced and the zoom in set up for the menu shown last.
    run_transition(0, 0, 1, ZOOM_OUT, 1, 7);
    show_bkgnd_pcx(MENU_PICTURE, 0);
    set_transition(0, 0, 1, ZOOM_IN, 1, 6);
    refresh_shell_screen();
    // A number outside the table or an entry without a list falls back to the main menu. Entry 0,
    // for example, is null and leads there, while 3 leads to the exhibition menu.
    const MenuList back = options_return < OPTIONS_RETURNS ? options_return_lists[options_return] : nullptr;
    show_menu_items(back ? back : menu_main);
}

void open_controllers_menu(MenuList return_list) {
    controllers_return_list = return_list;
    controller_choice_shown = game_options.controller_kind_1;
    controllers_page = 1;
    // Player two's controller is set aside while player one chooses; choose_controller_kind
    // restores it when it goes on to the second page.
    park_player_two_controller();
    show_menu(menu_controllers_1, 1, 1);
}

// Returns to the reload list rather than menu_options, because the controller pages leave their
// own picture in the background.
void open_controllers_from_options() { open_controllers_menu(menu_options_reload); }

void choose_controller_kind() {
    GameOptions& o = game_options;
    // The second page is the last step, so its choice goes to player two and leads straight back
    // to the stored return list.
    if (controllers_page == 2) {
        o.controller_kind_2 = menu_choice;
        assign_controller(&o.controller_kind_2, 2);
        menu_player = 1;
        show_menu(controllers_return_list, 1, 1);
        return;
    }
    o.controller_kind_1 = menu_choice;
    assign_controller(&o.controller_kind_1, 1);
    menu_player = 1;
    // The count is taken after player one's choice has been assigned. With fewer than two
    // controllers the second page is left out and player two's kind is not touched.
    if (count_controllers() >= 2) {
        controllers_page = 2;
        restore_player_two_controller();
        assign_controller(&o.controller_kind_2, 2);
        // If player two has no kind after the assignment, the first free one is taken and
        // assigned, so that the second page opens with a real choice.
        if (o.controller_kind_2 == KIND_NONE) {
            o.controller_kind_2 = first_free_controller_kind();
            assign_controller(&o.controller_kind_2, 2);
        }
        // Loaded after the kind is settled and before the page is shown, or the page would still
        // mark player one's choice.
        controller_choice_shown = o.controller_kind_2;
        show_menu(menu_controllers_2, 1, 1);
        return;
    }
    show_menu(controllers_return_list, 1, 1);
}
