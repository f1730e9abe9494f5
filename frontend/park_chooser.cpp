/*
 * Builds the park choosing screens from one shared item list plus a short list per caller, and
 * steps game_options.park_team through the clubs. A step restarts a countdown and clears
 * park_picture_shown. The picture timer, a frame task, loads the large picture only once the
 * countdown has run out, so quick stepping does not load a picture for every park. The flag also
 * tells the picture items whether to show the team's logo in its place.
 */
#include "frontend/park_chooser.h"

#include <cstdio>

#include "foundation/display.h"
#include "foundation/options.h"
#include "foundation/teams.h"
#include "frontend/controller_sides.h"
#include "frontend/derby.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/network_menu.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/practice.h"
#include "frontend/team_picker.h"
#include "league/park.h"

uint8_t park_picture_shown;
uint32_t park_picture_delay;

namespace {

constexpr int32_t PICTURE_X = 120, PICTURE_Y = -60;

// An entry that is run while the menu is built. The remaining fields carry arguments for the
// action, so state and text need not mean what they do in a visible item.
constexpr MenuItemDecl action(MenuAction a, uint8_t param = 0, uint16_t state = 0, const char* text = nullptr) {
    return MenuItemDecl{TYPE_BUILD_ACTION, state, text, a, nullptr, nullptr, 0, 0, param};
}

// The part every variant shares.
const MenuItemDecl park_items[] = {
    action(set_help_id, 2),
    MenuItemDecl{341, NODE_PLAIN, nullptr, nullptr, nullptr, nullptr, 0, 0, 0},
    action(load_decl_bkgnd, 0, 0, "PIX\\QKMOW.PCX"),
    action(draw_park_picture),
    MenuItemDecl{330, NODE_LABEL, "CHOOSE PARK", nullptr, nullptr, nullptr, 0, 59, 0},
    action(add_park_previous),
    action(add_park_next),
    action(add_park_picture_timer),
    action(start_spinning_logo),
    {},
};

constexpr MenuItemDecl done(MenuAction a, MenuList next = nullptr) {
    return MenuItemDecl{337, NODE_PLAIN, "DONE", a, next, nullptr, 0, 370, 170};
}
constexpr MenuItemDecl back(MenuAction a, MenuList next = nullptr) {
    return MenuItemDecl{331, NODE_PLAIN, nullptr, a, next, nullptr, 0, 0, 0};
}

// Here DONE and back part ways, and neither names a next menu, so the actions themselves decide
// where to go. The 337 given to set_cursor_start is the type of the DONE item.
const MenuItemDecl exhibition_items[] = {
    done(exhibition_park_done),
    back(choose_away_team),
    action(set_cursor_start, 0, 337),
    action(add_park_picker_alt),
    {},
};

// DONE and back both go to the screen the chooser was opened from.
#define RETURN_PARK_ITEMS(name, leave, screen)                             \
    const MenuItemDecl name[] = {                                          \
        done(leave, screen),                                               \
        back(leave, screen),                                               \
        action(set_cursor_start, 0, 337),                                  \
        action(add_park_picker_alt),                                       \
        {},                                                                \
    };
// The derby screen is left through open_next_menu, while the other four go through
// open_current_on_main_background.
RETURN_PARK_ITEMS(derby_items, open_next_menu, menu_derby)
RETURN_PARK_ITEMS(network_items, open_current_on_main_background, menu_network)
RETURN_PARK_ITEMS(batting_items, open_current_on_main_background, menu_batting_practice)
RETURN_PARK_ITEMS(pitching_items, open_current_on_main_background, menu_pitching_practice)
RETURN_PARK_ITEMS(fielding_items, open_current_on_main_background, menu_fielding_practice)
#undef RETURN_PARK_ITEMS

void redraw_items() { menu_redraw(menu_nodes.head); }

}  // namespace

// Each menu is a null-terminated list of item arrays, and each array ends with an empty entry.
// Both ends must stay in place.
const MenuItemDecl* const menu_park_exhibition[] = {park_items, exhibition_items, nullptr};
const MenuItemDecl* const menu_park_derby[] = {park_items, derby_items, nullptr};
const MenuItemDecl* const menu_park_network[] = {park_items, network_items, nullptr};
const MenuItemDecl* const menu_park_batting[] = {park_items, batting_items, nullptr};
const MenuItemDecl* const menu_park_pitching[] = {park_items, pitching_items, nullptr};
const MenuItemDecl* const menu_park_fielding[] = {park_items, fielding_items, nullptr};

void draw_park_picture() {
    // Puts the plain background back first, so nothing of the previous park's picture remains
    // around the new one.
    refresh_shell_screen();
    const int park = clamp_park_index();
    char name[32];
    std::snprintf(name, sizeof name, "pix\\%s.pcx", team_asset_prefixes[park]);
    overlay_pcx(name, PICTURE_X, PICTURE_Y);
}

void park_picture_wait() {
    park_picture_delay = PARK_PICTURE_WAIT;
    // This redraw still runs with the old flag. The callers redraw again after changing the park,
    // and that second pass sees the flag cleared.
    redraw_items();
    park_picture_shown = 0;
}

void previous_park() {
    park_picture_wait();
    const int park = park_index(game_options.park_team);
    // Wraps at the ends: from park 0 a step back gives CLUB_COUNT - 1, and next_park does the
    // reverse.
    game_options.park_team = static_cast<int8_t>(park == 0 ? CLUB_COUNT - 1 : park - 1);
    refresh_shell_screen();
    redraw_items();
}

void next_park() {
    park_picture_wait();
    const int park = park_index(game_options.park_team);
    game_options.park_team = static_cast<int8_t>(park == CLUB_COUNT - 1 ? 0 : park + 1);
    refresh_shell_screen();
    redraw_items();
}

int park_picture_timer() {
    // With a wait of 30, thirty calls count down to zero and the next one draws. Another step in
    // between starts the count afresh.
    if (park_picture_delay > 0) {
        --park_picture_delay;
    } else if (!park_picture_shown) {
        // Set before the redraw so that the items drawn over the picture already see it as shown.
        // It also stops the picture from being loaded again on later frames.
        park_picture_shown = 1;
        draw_park_picture();
        redraw_items();
    }
    return 1;
}

// Draws the new park's picture at once, without the wait. The flag and the countdown are left
// alone, so a wait already under way runs on and draws the picture once more.
int redraw_park_after_switch() {
    draw_park_picture();
    run_frame_tasks();
    redraw_items();
    return 1;
}

int park_previous_task() { return on_press_call(new_press(ACT_LEFT), previous_park); }
int park_next_task() { return on_press_call(new_press(ACT_RIGHT), next_park); }
int park_picker_alt_task() {
    if (switch_team_league()) redraw_park_after_switch();
    return 1;
}

void add_park_previous() { add_frame_task(park_previous_task); }
void add_park_next() { add_frame_task(park_next_task); }
void add_park_picture_timer() {
    // The build has already drawn the picture, so it counts as shown and the timer stays idle
    // until the first step. A countdown left from an earlier visit then runs out without effect.
    park_picture_shown = 1;
    add_frame_task(park_picture_timer);
}
void add_park_picker_alt() {
    // Points the shared team target at park_team, viewed as an unsigned byte. The logo item reads
    // its team through this pointer.
    team_picker_target = reinterpret_cast<uint8_t*>(&game_options.park_team);
    add_frame_task(park_picker_alt_task);
}
