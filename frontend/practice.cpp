/*
 * Declares the practice menus as constant tables; no code here runs when an item is chosen, only
 * the functions the tables name. The first menu leads to batting, pitching or fielding, and each
 * of those joins a shared list with its own. Choices and toggles point straight at bytes of
 * game_options, so the start functions can find the settings there. The values written must agree
 * with the ranges that the preferences code accepts, or a saved choice is replaced by its default
 * at the next load.
 */
#include "frontend/practice.h"

#include "foundation/options.h"
#include "frontend/main_menu.h"
#include "frontend/next_game.h"
#include "frontend/park_chooser.h"
#include "frontend/popups.h"

namespace {

// What param, state and text mean depends on the action: load_decl_bkgnd reads text as the
// picture's name, while set_cursor_start reads state as a node type and param as a place among
// nodes of that type.
constexpr MenuItemDecl action(MenuAction a, uint8_t param = 0, uint16_t state = 0, const char* text = nullptr) {
    return MenuItemDecl{TYPE_BUILD_ACTION, state, text, a, nullptr, nullptr, 0, 0, param};
}
constexpr MenuItemDecl label(uint16_t type, const char* text, int16_t row) {
    return MenuItemDecl{type, NODE_LABEL, text, nullptr, nullptr, nullptr, 0, row, 0};
}
constexpr MenuItemDecl header() { return MenuItemDecl{2, NODE_RESTING, nullptr, nullptr, nullptr, nullptr, 0, 0, 0}; }
// Several rows share one byte and each writes its own value, so picking one row drops the others.
constexpr MenuItemDecl choice(uint16_t type, const char* text, uint8_t* byte, uint8_t value, int16_t row) {
    return MenuItemDecl{type, NODE_CHOICE, text, select_option_choice, nullptr, byte, 0, row, value};
}
// Each row has a byte of its own, so any mix can be on at once. The action is passed in because
// pitch rows and feature rows use different ones.
constexpr MenuItemDecl toggle(uint16_t type, const char* text, uint8_t* byte, MenuAction a, int16_t row) {
    return MenuItemDecl{type, NODE_TOGGLE, text, a, nullptr, byte, 0, row, 0};
}
// Type 303 is also what practice_items gives set_cursor_start, so the two numbers must change
// together.
constexpr MenuItemDecl stacked(const char* text, MenuList next) {
    return MenuItemDecl{303, NODE_RESTING, text, open_next_menu, next, nullptr, 0, 148, 0};
}

constexpr int16_t LABEL_ROW = 101;

GameOptions& o = game_options;

// Build actions and visible items share this list. The cursor action names type 303 with place 0,
// the first of the three stacked entries, and the {} at the end closes the list.
const MenuItemDecl practice_items[] = {
    action(load_decl_bkgnd, 0, 0, "pix\\qkmow.pcx"),
    action(draw_title_plaque, 12),
    action(set_help_id, 1),
    stacked("BATTING", menu_batting_practice),
    stacked("PITCHING", menu_pitching_practice),
    stacked("FIELDING", menu_fielding_practice),
    MenuItemDecl{332, NODE_PLAIN, nullptr, back_to_main_menu_with_background, menu_main, nullptr, 0, 0, 0},
    action(set_cursor_start, 0, 303),
    action(start_spinning_logo),
    {},
};

// What the three screens share but their START and STADIUM.
const MenuItemDecl screen_items[] = {
    MenuItemDecl{331, NODE_PLAIN, nullptr, back_with_main_background, menu_practice, nullptr, 0, 0, 0},
    action(load_decl_bkgnd, 0, 0, "pix\\practice.pcx"),
    action(play_decl_music, 2),
    action(set_help_id, 1),
    {},
};

// START and STADIUM share type 337 and row 370, and differ in param, 71 against 142. The screens
// start the cursor on the first node of type 337, so START is listed before STADIUM.
constexpr MenuItemDecl start(MenuAction a) { return MenuItemDecl{337, NODE_PLAIN, "START", a, nullptr, nullptr, 0, 370, 71}; }
constexpr MenuItemDecl stadium(MenuList park) {
    return MenuItemDecl{337, NODE_PLAIN, "STADIUM", show_current_menu, park, nullptr, 0, 370, 142};
}
constexpr MenuItemDecl title(const char* text) { return MenuItemDecl{1, NODE_LABEL, text, nullptr, nullptr, nullptr, 0, 74, 0}; }

// Batter skill runs from 1 to 3 but pitcher skill from 0 to 2, so the same row stands for
// different numbers in the two columns: row 123 is 1 for T-BALL and 0 for MEAT. For both hands 0
// is LEFTY and 1 RIGHTY.
#define BATTER_AND_PITCHER_COLUMNS                                                        \
    label(29, "BATTER", LABEL_ROW), choice(29, "T-BALL", &o.batter_skill_1, 1, 123),      \
        choice(29, "FARM", &o.batter_skill_1, 2, 145),                                    \
        choice(29, "THE SHOW", &o.batter_skill_1, 3, 167),                                \
        choice(29, "LEFTY", &o.practice_batter_hand, 0, 211),                             \
        choice(29, "RIGHTY", &o.practice_batter_hand, 1, 233), label(30, "PITCHER", LABEL_ROW), \
        choice(30, "MEAT", &o.pitcher_skill_1, 0, 123), choice(30, "ROOKIE", &o.pitcher_skill_1, 1, 145), \
        choice(30, "ACE", &o.pitcher_skill_1, 2, 167),                                    \
        choice(30, "LEFTY", &o.practice_pitcher_hand, 0, 211),                            \
        choice(30, "RIGHTY", &o.practice_pitcher_hand, 1, 233)

// The pitch values do not follow the rows: KNUCKLE BALL, third in the list, stores 9, and SLIDER,
// seventh, stores 3. VARIED stores 13, which the option table admits as an extra value outside 1
// to 9. A new row needs its own number, not the next one down.
const MenuItemDecl batting_items[] = {
    header(), header(), header(),
    title("BATTING PRACTICE"),
    start(start_batting_practice),
    stadium(menu_park_batting),
    BATTER_AND_PITCHER_COLUMNS,
    label(31, "PITCH TYPE", LABEL_ROW),
    choice(31, "FAST BALL", &o.practice_pitch, 1, 123),
    choice(31, "CURVE BALL", &o.practice_pitch, 2, 145),
    choice(31, "KNUCKLE BALL", &o.practice_pitch, 9, 167),
    choice(31, "FORK BALL", &o.practice_pitch, 5, 189),
    choice(31, "CHANGE UP", &o.practice_pitch, 6, 211),
    choice(31, "SINKER", &o.practice_pitch, 8, 233),
    choice(31, "SLIDER", &o.practice_pitch, 3, 255),
    choice(31, "SCREWBALL", &o.practice_pitch, 7, 277),
    choice(31, "VARIED", &o.practice_pitch, 13, 299),
    action(set_cursor_start, 0, 337),
    {},
};

// Here a pitch is an index into practice_pitch_set in row order, not the number that the batting
// screen stores: KNUCKLE BALL is index 2 here and 9 there. The FEATURES rows reuse type 30 and
// begin at 277, below the last pitcher row at 233.
const MenuItemDecl pitching_items[] = {
    header(), header(), header(),
    title("PITCHING PRACTICE"),
    start(start_pitching_practice),
    stadium(menu_park_pitching),
    BATTER_AND_PITCHER_COLUMNS,
    label(31, "PITCH TYPE", LABEL_ROW),
    toggle(31, "FAST BALL", &o.practice_pitch_set[0], toggle_practice_pitch, 123),
    toggle(31, "CURVE BALL", &o.practice_pitch_set[1], toggle_practice_pitch, 145),
    toggle(31, "KNUCKLE BALL", &o.practice_pitch_set[2], toggle_practice_pitch, 167),
    toggle(31, "FORK BALL", &o.practice_pitch_set[3], toggle_practice_pitch, 189),
    toggle(31, "CHANGE UP", &o.practice_pitch_set[4], toggle_practice_pitch, 211),
    toggle(31, "SINKER", &o.practice_pitch_set[5], toggle_practice_pitch, 233),
    toggle(31, "SLIDER", &o.practice_pitch_set[6], toggle_practice_pitch, 255),
    toggle(31, "SCREWBALL", &o.practice_pitch_set[7], toggle_practice_pitch, 277),
    label(30, "FEATURES", 277),
    toggle(30, "TRACER", &o.tracer, toggle_option, 299),
    toggle(30, "TUTOR", &o.tutor, toggle_option, 321),
    toggle(30, "SIGNALS", &o.signals, toggle_option, 343),
    action(set_cursor_start, 0, 337),
    {},
};

// One column, so one header where the other two screens have three. The values 0 to 8 follow the
// rows and fill the whole range allowed for practice_position.
const MenuItemDecl fielding_items[] = {
    header(),
    title("FIELDING PRACTICE"),
    start(start_fielding_practice),
    stadium(menu_park_fielding),
    label(29, "CHOOSE POSITION", LABEL_ROW),
    choice(29, "CATCHER", &o.practice_position, 0, 123),
    choice(29, "PITCHER", &o.practice_position, 1, 145),
    choice(29, "FIRST BASE", &o.practice_position, 2, 167),
    choice(29, "SECOND BASE", &o.practice_position, 3, 189),
    choice(29, "SHORTSTOP", &o.practice_position, 4, 211),
    choice(29, "THIRD BASE", &o.practice_position, 5, 233),
    choice(29, "RIGHT FIELD", &o.practice_position, 6, 255),
    choice(29, "CENTER FIELD", &o.practice_position, 7, 277),
    choice(29, "LEFT FIELD", &o.practice_position, 8, 299),
    action(set_cursor_start, 0, 337),
    {},
};

}  // namespace

// A menu is a null-ended array of item lists, each closed by its own {}. The three screens put
// screen_items first, so background, music and help are declared once and come ahead of each
// screen's own items.
const MenuItemDecl* const menu_practice[] = {practice_items, nullptr};
const MenuItemDecl* const menu_batting_practice[] = {screen_items, batting_items, nullptr};
const MenuItemDecl* const menu_pitching_practice[] = {screen_items, pitching_items, nullptr};
const MenuItemDecl* const menu_fielding_practice[] = {screen_items, fielding_items, nullptr};
