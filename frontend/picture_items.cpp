// Picture items: one frame of a sprite set with its hot spot at a fixed
// place, the node's box the frame's rectangle, dimmed or greyed by the
// screen's state.
#include <cstdint>

#include "foundation/sprites.h"
#include "frontend/calendar.h"
#include "frontend/credits.h"
#include "frontend/item_draw.h"
#include "frontend/item_helpers.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/park_chooser.h"
#include "frontend/pictures.h"
#include "frontend/record_screen.h"
#include "frontend/standings_screen.h"
#include "frontend/surfaces.h"
#include "league/season.h"
#include "league/season_days.h"

namespace {

// Chooses which of the item's two cues is used: StateColour takes its colour and ignores the
// shade, Natural keeps the sprite's own colours and takes the shade.
enum class Look : uint8_t { StateColour, Natural };

bool season_over() { return season_record.playoff_bracket.season_over != 0; }
bool human_plays_today() { return simulation_continues() != 0; }

// The item in its state colour and no shade, or its own colours with the item's shade.
void place(const ItemDraw& d, Look look, int set, int frame, int32_t x, int32_t y, bool dimmed = false) {
    int16_t colour = look == Look::StateColour ? d.colour : COLOUR_OWN;
    int16_t shade = look == Look::StateColour ? SHADE_NONE : d.shade;
    // Dimming overrides the shade in either look. The colour and shade as finally drawn, not those
    // in d, are then handed to clear_box_if_dimmed.
    if (dimmed) shade = -1;
    place_item_sprite(d.node, colour, shade, set, frame, x, y);
    clear_box_if_dimmed(colour, shade, d.node);
}

// For a choice that is not open now: it is still drawn, but its box is cleared after the sprite
// call.
void greyed(const ItemDraw& d, int set, int frame, int32_t x, int32_t y) {
    place_item_sprite(d.node, COLOUR_GREY, SHADE_NONE, set, frame, x, y);
    clear_node_box(d.node);
}

void corner_icon(const ItemDraw& d, int32_t x, int32_t y, bool white) {
    // Works on a copy because d is const. Only the plain colour is replaced by 255, so a highlight
    // or grey set by the caller still shows.
    ItemDraw e = d;
    if (white && e.colour == COLOUR_OWN) e.colour = 255;
    place(e, Look::StateColour, SET_SIM_ICON, 2, x, y);
}

}  // namespace

// One case per item type, each with a fixed place on the screen. Arrows use frame 6 of SET_PLMV
// for back and 7 for forward, and most are dimmed at the end of their range. Types without a case
// are left alone, box included.
void draw_picture_item(const ItemDraw& d) {
    MenuNode* n = d.node;
    const bool complete = regular_season_complete() != 0;
    switch (d.decl->type) {
        case 17: {
            // Without a target the logo of team 0 is drawn. Teams 0 to 13 also get frame 38 and
            // teams 14 to 27 frame 39, while from 28 on only the logo appears.
            const uint8_t team = team_picker_target ? *team_picker_target : 0;
            if (team < 28) place(d, Look::Natural, SET_SICO, team < 14 ? 38 : 39, 500, 130);
            place(d, Look::Natural, SET_LOGOS, team, 500, 240);
            clear_node_box(n);
            break;
        }
        case 341:
            // The logo stands in while the park picture is waiting, and unlike type 17 it draws
            // nothing without a target. Type 59 does the opposite and appears only with the
            // picture.
            if (!park_picture_shown && team_picker_target)
                place(d, Look::Natural, SET_LOGOS, *team_picker_target, 300, 220);
            clear_node_box(n);
            break;
        case 22: {
            // The frame depends on two things: state 1 picks the second frame of a pair, and a
            // complete regular season switches to another pair. State 1 gives 18 during the season
            // and 36 after it.
            const int frame = month_choice_state == 1 ? (complete ? 36 : 18) : (complete ? 35 : 1);
            if (month_choice_state == -1) greyed(d, SET_CLDR, frame, 376, 332);
            else place(d, Look::StateColour, SET_CLDR, frame, 376, 332);
            break;
        }
        case 23: {
            const int frame = season_choice_state == 1 ? (complete ? 34 : 19) : (complete ? 33 : 2);
            // Greyed by its own state, as the month choice is, and also once the whole season is
            // over.
            if (season_choice_state == -1 || season_over()) greyed(d, SET_CLDR, frame, 456, 332);
            else place(d, Look::StateColour, SET_CLDR, frame, 456, 332);
            break;
        }
        case 24: place(d, Look::StateColour, SET_CLDR, 3, 533, 332); break;
        // Months run from 0 to 6 here, so the back arrow is dimmed at 0 and the forward arrow at
        // 6.
        case 25: place(d, Look::Natural, SET_PLMV, 6, 543, 50, calendar_month == 0); break;
        case 26: place(d, Look::Natural, SET_PLMV, 7, 568, 50, calendar_month == 6); break;
        case 273:
        case 333: {
            uint16_t x, y;
            calendar_cell_xy(d.decl->type == 273 ? 8 : 10, &x, &y);
            // Two calendar marks share this case: type 273 sits in cell 8 and goes dark from day
            // 98, type 333 in cell 10 from day 100. Neither keeps a box, so they are only for
            // show.
            const bool dark = season_record.current_day >= (d.decl->type == 273 ? 98 : 100);
            place_item_sprite(n, COLOUR_OWN, dark ? -1 : SHADE_NONE, SET_CLDR, d.decl->type == 273 ? 13 : 15, x, y);
            clear_node_box(n);
            break;
        }
        case 274: {
            uint16_t x, y;
            calendar_cell_xy(9, &x, &y);
            const uint8_t day = season_record.current_day;
            // Open from day 85 to day 99 inclusive: day 84 and day 100 both give shade -1. While
            // open, the hot node gets shade 1, and the box depends on the shade through
            // clear_box_if_dimmed.
            const bool open = day >= 85 && day <= 99;
            const int16_t shade = open ? (n == hot_node ? 1 : SHADE_NONE) : -1;
            place_item_sprite(n, COLOUR_OWN, shade, SET_CLDR, 14, x, y);
            clear_box_if_dimmed(COLOUR_OWN, shade, n);
            break;
        }
        case 339: place(d, Look::Natural, SET_CLDR, 32, 320, 350, human_plays_today() || season_over()); break;
        case 40:
            if (!human_plays_today()) {
                // The grey version is drawn straight to the back surface, which has to be locked
                // around the call. No item sprite sets the box on this path, so it is cleared by
                // hand.
                lock_shell_surface(SHELL_BACK);
                draw_frame_ex(170, 382, 7, SET_SIM_ICON, COLOUR_GREY, 32767);
                unlock_shell_surface(SHELL_BACK);
                clear_node_box(n);
            } else {
                place(d, Look::StateColour, SET_SIM_ICON, 7, 170, 382);
            }
            break;
        case 41: place(d, Look::StateColour, SET_SIM_ICON, 1, 520, 382); break;
        case 287: {
            const bool ready = regular_season_complete_check() != 0;
            // The hot state is tested first, so colour 122 wins over both others. Otherwise the
            // item is grey until the regular season check succeeds.
            const int16_t colour = n->state == NODE_HOT ? 122 : ready ? COLOUR_OWN : COLOUR_GREY;
            place_item_sprite(n, colour, d.shade, SET_SIM_ICON, 8, 345, 382);
            clear_box_if_dimmed(colour, d.shade, n);
            break;
        }
        case 295: place(d, Look::Natural, SET_SIM_ICON, standings_league == 0 ? 3 : 4, 90, 41); break;
        case 216: place(d, Look::Natural, SET_PLMV, 7, 326, 18, record_book_page == 3); break;
        case 217: place(d, Look::Natural, SET_PLMV, 6, 315, 18, record_book_page == 0); break;
        case 267: place(d, Look::Natural, SET_PLMV, 6, 55, 335); break;
        case 268: place(d, Look::Natural, SET_PLMV, 7, 275, 335); break;
        // The back arrow is dimmed on page 0 and the forward arrow on every page from 2 up.
        case 276: place(d, Look::Natural, SET_PLMV, 6, 485, 40, ballot_page == 0); break;
        case 277: place(d, Look::Natural, SET_PLMV, 7, 510, 40, ballot_page > 1); break;
        // Teams are stepped within their own group of fourteen, 0 to 13 or 14 to 27. Team 13
        // therefore dims the forward arrow and team 14 the back arrow, though the numbers run on.
        case 282: place(d, Look::Natural, SET_PLMV, 6, 466, 48, ballot_team == 0 || ballot_team == 14); break;
        case 283: place(d, Look::Natural, SET_PLMV, 7, 491, 48, ballot_team == 13 || ballot_team == 27); break;
        case 59:
            if (park_picture_shown) place(d, Look::Natural, SET_MGBK, 42, 350, 300);
            else clear_node_box(n);
            break;
        case 28: corner_icon(d, 480, 2, true); break;
        case 39: corner_icon(d, 571, 20, false); break;
        case 55: corner_icon(d, 557, 24, false); break;
        case 56: corner_icon(d, 573, 6, false); break;
        case 72: corner_icon(d, 557, 20, false); break;
        case 218: corner_icon(d, 595, 7, false); break;
        case 222: corner_icon(d, 571, 12, true); break;
        case 275: corner_icon(d, 542, 30, false); break;
        case 281: corner_icon(d, 556, 26, false); break;
        case 288: corner_icon(d, 585, 25, false); break;
        // Shows being hot by changing the frame, 32 in place of 31, with colour and shade left
        // plain.
        case 304: place_item_sprite(n, COLOUR_OWN, SHADE_NONE, SET_SICO, n == hot_node ? 32 : 31, 480, 10); break;
        default: break;
    }
}
