// The exhibition's start: its menu, PLAY BALL, and the controller-sides screen
// where each player pushes his icon to the club he plays (or leaves it in the
// middle for the computer) before the match.
#pragma once
#include <cstdint>

#include "frontend/menu.h"

// Icon states.
constexpr int32_t ICON_LEFT = 0, ICON_RIGHT = 1, ICON_CENTRE = 2, ICON_TO_LEFT = 3, ICON_TO_RIGHT = 4,
                  ICON_TO_CENTRE = 5;
// Logo states.
constexpr int32_t LOGO_TURN_AWAY = 0, LOGO_TURN_BACK = 1, LOGO_REST = 2;
constexpr int32_t ICON_CENTRE_X = 320, ICON_LEFT_X = 150, ICON_RIGHT_X = 490;

struct SidesIcon {
    int32_t x;
    int32_t velocity;
    int32_t state;
};

struct SidesLogo {
    uint32_t face;  // 1 while the mirrored back shows
    int32_t angle;  // 0..90 degrees
    int32_t state;
};

struct SidesScreen {
    uint32_t entry;      // 0 from PLAY BALL, 1 from the exhibition's park chooser
    SidesIcon icons[2];  // player one's, player two's
    SidesLogo logos[2];  // team1's (left), team2's (right)
    uint32_t confirmed;  // a confirm locks the icons at a side
    uint32_t committed;  // the match is queued or the book opened
};
extern SidesScreen sides;

extern const MenuItemDecl* const menu_controller_sides[];
extern const MenuItemDecl* const menu_exhibition[];

void start_play_ball();
void exhibition_park_done();
void open_controller_sides();
void controller_sides_back();
// The pre-match book's back: the clubs swapped back when player one took the visitors.
void book_back_to_sides();
void swap_teams();

// The screen's frame tasks: the clean background, the icons, the logos (the
// second with the commit step).
int sides_background_task();
int sides_icon_one_task();
int sides_icon_two_task();
int sides_logo_one_task();
int sides_logo_two_task();
