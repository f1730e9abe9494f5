/*
 * Runs the exhibition menu and the screen where players push their icons to a club. The screen
 * works as frame tasks over the shared sides state: the background is restored, each icon moves by
 * its pad and is drawn, and each logo turns. The second logo's task ends with the commit step. A
 * confirm speeds the logos up, and the match goes ahead once both are at rest. sides.entry, set
 * before the screen opens, decides where the commit and the back button lead.
 */
#include "frontend/controller_sides.h"

#include <cstdlib>
#include <utility>

#include "foundation/blit.h"
#include "foundation/display.h"
#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/sound.h"
#include "foundation/sprfile.h"
#include "foundation/teams.h"
#include "league/season_record.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/next_game.h"
#include "frontend/park_chooser.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/preferences.h"
#include "frontend/roster_book.h"
#include "frontend/season_slots.h"
#include "frontend/record_screen.h"
#include "frontend/surfaces.h"
#include "frontend/team_picker.h"
#include "match/layout.h"
#include "match/match_setup.h"

SidesScreen sides;

namespace {

// Both the first speed and the gain per frame. An icon leaving the centre for the left moves 5,
// 10, 15 and so on; after eight frames that is 180 pixels, past the 170 needed, and it is clamped
// to 150.
constexpr int32_t STEP = 5;
// Degrees a frame: a quarter turn takes 9 frames, or 3 after a confirm.
constexpr int32_t SPIN = 10, FAST_SPIN = 30;
constexpr uint32_t CONFIRM_BITS = (1u << 16) | ACT_SELECT;
constexpr int ICON_FRAMES[5] = {30, 28, 27, 26, 29};
constexpr int32_t LOGO_X[2] = {128, 512};

constexpr MenuItemDecl task(MenuAction a) { return MenuItemDecl{TYPE_BUILD_ACTION, 0, nullptr, a, nullptr, nullptr, 0, 0, 0}; }

void add_background_task() { add_frame_task(sides_background_task); }
void add_icon_one_task() { add_frame_task(sides_icon_one_task); }
void add_icon_two_task() { add_frame_task(sides_icon_two_task); }
// The logos are reset here, as the menu is built, and not in open_controller_sides, which resets
// only the icons and the flags.
void add_logo_one_task() {
    sides.logos[0] = SidesLogo{0, 90, LOGO_TURN_AWAY};
    add_frame_task(sides_logo_one_task);
}
void add_logo_two_task() {
    sides.logos[1] = SidesLogo{0, 90, LOGO_TURN_AWAY};
    add_frame_task(sides_logo_two_task);
}

// The task order matters: the background wipes the last frame's icons and logos before the others
// draw, and the second logo comes last because it carries the commit step.
const MenuItemDecl sides_items[] = {
    MenuItemDecl{TYPE_BUILD_ACTION, 0, nullptr, set_help_id, nullptr, nullptr, 0, 0, 1},
    task(add_background_task),
    task(add_icon_one_task),
    task(add_icon_two_task),
    task(add_logo_one_task),
    task(add_logo_two_task),
    MenuItemDecl{331, NODE_BACK_QUIET, nullptr, controller_sides_back, nullptr, nullptr, 0, 0, 0},
    {},
};

const MenuItemDecl exhibition_items[] = {
    MenuItemDecl{TYPE_BUILD_ACTION, 0, nullptr, set_help_id, nullptr, nullptr, 0, 0, 1},
    MenuItemDecl{TYPE_BUILD_ACTION, 0, nullptr, draw_title_plaque, nullptr, nullptr, 0, 0, 13},
    MenuItemDecl{TYPE_BUILD_ACTION, 0, nullptr, play_decl_music, nullptr, nullptr, 0, 0, 2},
    MenuItemDecl{303, NODE_PLAIN, "START", choose_home_team, nullptr, nullptr, 0, 148, 0},
    MenuItemDecl{303, NODE_PLAIN, "RECORDS", open_records, nullptr, nullptr, 0, 148, 0},
    MenuItemDecl{332, NODE_PLAIN, nullptr, reset_season_and_open_next, menu_main, nullptr, 0, 0, 0},
    MenuItemDecl{TYPE_BUILD_ACTION, 303, nullptr, set_cursor_start, nullptr, nullptr, 0, 0, 0},
    task(start_spinning_logo),
    {},
};

// The idle pad counts as no pad, so callers get null and treat the player as pressing nothing.
Pad* pad_of(int player) {
    Pad* pad = player == 0 ? player_one_pad : player_two_pad;
    return pad == &idle_pad ? nullptr : pad;
}

// False while an icon is still sliding, so a confirm can't be taken in mid-move.
bool at_side(const SidesIcon& icon) { return icon.state == ICON_LEFT || icon.state == ICON_RIGHT; }

void start_move(SidesIcon& icon, int32_t state, int32_t velocity) {
    icon.state = state;
    icon.velocity = velocity;
    play_sfx(13, 0, 0);
}

// Sides are exclusive: an icon can't leave the centre for a side the other holds or is moving to.
// One on its way back to the centre no longer blocks its old side.
void step_icon(int player) {
    SidesIcon& icon = sides.icons[player];
    const SidesIcon& other = sides.icons[1 - player];
    const Pad* pad = pad_of(player);
    const uint32_t pressed = pad ? pad->pressed : 0;
    switch (icon.state) {
    case ICON_LEFT:
        if ((pressed & ACT_RIGHT) && !sides.confirmed) start_move(icon, ICON_TO_CENTRE, STEP);
        break;
    case ICON_RIGHT:
        if ((pressed & ACT_LEFT) && !sides.confirmed) start_move(icon, ICON_TO_CENTRE, -STEP);
        break;
    case ICON_CENTRE:
        if ((pressed & ACT_LEFT) && other.state != ICON_LEFT && other.state != ICON_TO_LEFT)
            start_move(icon, ICON_TO_LEFT, -STEP);
        else if ((pressed & ACT_RIGHT) && other.state != ICON_RIGHT && other.state != ICON_TO_RIGHT)
            start_move(icon, ICON_TO_RIGHT, STEP);
        break;
    case ICON_TO_LEFT:
        icon.x += icon.velocity;
        icon.velocity -= STEP;
        if (icon.x < ICON_LEFT_X + 1) icon.x = ICON_LEFT_X, icon.state = ICON_LEFT;
        break;
    case ICON_TO_RIGHT:
        icon.x += icon.velocity;
        icon.velocity += STEP;
        if (icon.x >= ICON_RIGHT_X) icon.x = ICON_RIGHT_X, icon.state = ICON_RIGHT;
        break;
    case ICON_TO_CENTRE: {
        // Taken before the move, since it picks both the sign of the acceleration and the
        // direction of the arrival test. From 150 the icon gains 180 pixels in eight frames,
        // reaches 330 and is set to 320.
        const bool from_left = icon.x <= ICON_CENTRE_X;
        icon.x += icon.velocity;
        icon.velocity += from_left ? STEP : -STEP;
        if (from_left ? icon.x >= ICON_CENTRE_X : icon.x <= ICON_CENTRE_X) icon.x = ICON_CENTRE_X, icon.state = ICON_CENTRE;
        break;
    }
    default:
        break;
    }
}

// Dimmest (-6) in the centre and unchanged at a side, rising with the distance between. At x = 245
// it is 75 * 6 / 170 = 2 in whole numbers, less 6, so -4.
int16_t icon_brightness(const SidesIcon& icon) {
    if (at_side(icon)) return BLIT_NO_DELTA;
    if (icon.state == ICON_CENTRE) return -6;
    return static_cast<int16_t>(std::abs(icon.x - ICON_CENTRE_X) * 6 / 170 - 6);
}

// Without a pad the icon never moves, and it is drawn with no dimming. A controller kind past the
// table takes the first icon.
int icon_task(int player) {
    const bool has_pad = pad_of(player) != nullptr;
    if (has_pad) step_icon(player);
    const SidesIcon& icon = sides.icons[player];
    const uint8_t kind = player == 0 ? game_options.controller_kind_1 : game_options.controller_kind_2;
    const int frame = ICON_FRAMES[kind < 5 ? kind : 0];
    const int16_t row = scale_h(player == 0 ? 160 : 350);
    lock_shell_surface(SHELL_BACK);
    if (shell_pixels)
        draw_frame_ex(icon.x, row, frame, SET_SICO, BLIT_NO_COLOUR, has_pad ? icon_brightness(icon) : BLIT_NO_DELTA);
    unlock_shell_surface(SHELL_BACK);
    return 1;
}

// Turning is shown by narrowing the image to its width times the sine of the angle: 100 pixels at
// 30 degrees become 50, and edge-on at 0 nothing is drawn. The hot spot shrinks in proportion and
// is measured from the other edge when the image is mirrored.
void draw_logo(int which) {
    const SidesLogo& logo = sides.logos[which];
    const uint8_t team = which == 0 ? game_options.team1 : game_options.team2;
    const SpriteImage* img = frame_image(SET_LOGOS, team);
    if (!img) return;
    const int32_t w = fixed_sin_mul(static_cast<int16_t>(logo.angle), static_cast<int16_t>(img->width));
    if (w <= 0) return;
    const int32_t hot = img->width ? img->hot_x * w / img->width : 0;
    const int32_t x = LOGO_X[which] - (logo.face ? w - hot : hot);
    const int32_t y = scale_h(250) - static_cast<int8_t>(img->hot_y & 0xFF);
    lock_shell_surface(SHELL_BACK);
    if (shell_pixels)
        draw_sprite_ex(&shell_surface_frame, x, y, img, w, img->height, 0, BLIT_NO_COLOUR, BLIT_NO_HUE, BLIT_NO_DELTA,
                       logo.face ? BLIT_MIRROR_X : 0, menu_palette16);
    unlock_shell_surface(SHELL_BACK);
}

int logo_task(int which) {
    draw_logo(which);
    SidesLogo& logo = sides.logos[which];
    const int32_t spin = sides.confirmed ? FAST_SPIN : SPIN;
    const int32_t p1 = sides.icons[0].state;
    switch (logo.state) {
    case LOGO_TURN_AWAY:
        logo.angle -= spin;
        // Edge-on is the moment to change faces, as no width shows.
        if (logo.angle <= 0) logo.angle = 0, logo.state = LOGO_TURN_BACK, logo.face ^= 1;
        break;
    case LOGO_TURN_BACK:
        logo.angle += spin;
        if (logo.angle >= 90) {
            logo.angle = 90;
            // A logo stops only with its front showing and player one's icon off the centre;
            // otherwise it goes round again. That front may need two half turns, 36 frames at
            // normal speed.
            logo.state = logo.face == 0 && p1 != ICON_CENTRE ? LOGO_REST : LOGO_TURN_AWAY;
        }
        break;
    case LOGO_REST:
        // Waits until both logos rest and then starts both together, so that they turn in step.
        if ((p1 == ICON_CENTRE || p1 == ICON_TO_CENTRE) && sides.logos[0].state == LOGO_REST &&
            sides.logos[1].state == LOGO_REST)
            sides.logos[0].state = sides.logos[1].state = LOGO_TURN_AWAY;
        break;
    default:
        break;
    }
    return 1;
}

// Player one may confirm once his own icon is at a side, player two only when both are. The
// confirm is remembered in sides.confirmed, because the logos may need more frames to come to
// rest.
void commit_step() {
    Pad* one = pad_of(0);
    Pad* two = pad_of(1);
    const uint32_t one_pressed = one ? one->pressed : 0, two_pressed = two ? two->pressed : 0;
    const bool one_side = at_side(sides.icons[0]), both_sides = one_side && at_side(sides.icons[1]);
    if (((one_pressed & ACT_SELECT) && one_side) || ((two_pressed & ACT_SELECT) && both_sides)) {
        play_sfx(13, 0, 0);
        sides.confirmed = 1;
    }
    // Cleared on every frame, whether or not the confirm counted, so that nothing run later acts
    // on the same press.
    if (one) one->pressed &= ~CONFIRM_BITS;
    if (two) two->pressed &= ~CONFIRM_BITS;
    if (sides.committed || !sides.confirmed || sides.logos[0].state != LOGO_REST ||
        sides.logos[1].state != LOGO_REST)
        return;
    // Set before the work starts, so that a later frame of this screen can't commit twice.
    sides.committed = 1;
    play_sfx(1, 0, 0);
    game_options.human_players = at_side(sides.icons[1]) ? 2 : 1;
    // After this team1 is player one's club whichever side he took, so the swap comes before the
    // rosters load. With clubs 3 and 9 and player one on the right, team1 becomes 9, team2 3 and
    // visiting_side 0.
    if (sides.icons[0].state == ICON_RIGHT) swap_teams();
    present_frame();
    visiting_side = sides.icons[0].state == ICON_LEFT ? 1 : 0;
    load_match_rosters();
    clear_controller_presses();
    if (sides.entry == 0) {
        // queue_next_game has no parameter; the mode reaches it through menu_choice, as it does
        // from a menu item.
        menu_choice = GM_EXHIBITION;
        queue_next_game();
    } else {
        program_state = PS_LINEUP;
        roster_side = 0;
        open_pre_match_book();
    }
}

}  // namespace

const MenuItemDecl* const menu_controller_sides[] = {sides_items, nullptr};
const MenuItemDecl* const menu_exhibition[] = {exhibition_items, nullptr};

void open_exhibition_menu() {
    fix_team_defaults();
    if (game_options.team2 == NO_TEAM) game_options.team2 = ALL_STAR_TEAM_1;
    show_menu(menu_exhibition, 1, 1);
}

int sides_background_task() {
    blit_clean_to_dirty(0, 0, shell_surface_frame.decode_width, shell_surface_frame.decode_height);
    return 1;
}
int sides_icon_one_task() { return icon_task(0); }
int sides_icon_two_task() { return icon_task(1); }
int sides_logo_one_task() { return logo_task(0); }
int sides_logo_two_task() {
    logo_task(1);
    commit_step();
    return 1;
}

void swap_teams() { std::swap(game_options.team1, game_options.team2); }

void start_play_ball() {
    sides.entry = 0;
    fix_team_defaults();
    open_controller_sides();
}

void exhibition_park_done() {
    sides.entry = 1;
    open_controller_sides();
}

void open_controller_sides() {
    game_mode = GM_EXHIBITION;
    pcx_to_bkgnd("pix\\contr.pcx", 0);
    for (SidesIcon& icon : sides.icons) icon = SidesIcon{ICON_CENTRE_X, 0, ICON_CENTRE};
    sides.confirmed = 0;
    sides.committed = 0;
    current_menu = menu_controller_sides;
    show_current_menu();
}

// PLAY BALL came from the main menu, whose background has to be loaded again; the other entry
// returns to the park chooser.
void controller_sides_back() {
    if (sides.entry == 0) {
        pcx_to_bkgnd("pix\\qkmow.pcx", 0);
        back_to_main_menu();
    } else {
        show_menu(menu_park_exhibition, 0, 0);
    }
}

// Undoes the swap made at the commit, for which visiting_side 0 is the sign. Otherwise the clubs
// would stand on exchanged sides, and a second confirm on the right would swap them again.
void book_back_to_sides() {
    if (visiting_side == 0) swap_teams();
    exhibition_park_done();
}
