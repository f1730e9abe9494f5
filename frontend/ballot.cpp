/*
 * Runs the all-star ballot: a paged screen of four candidate columns, and a second screen where a
 * player is written in from a team's roster. Menu actions change the shared ballot state and then
 * redraw from it. Choosing a column's last row stores the pick's index and opens the team screen;
 * choosing a player there fills that pick and reopens the ballot on the page it was left on.
 */
#include "frontend/ballot.h"

#include <array>

#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "foundation/teams.h"
#include "frontend/calendar.h"
#include "frontend/credits.h"
#include "frontend/item_helpers.h"
#include "frontend/menu.h"
#include "frontend/menu_frame.h"
#include "frontend/names.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/preferences.h"
#include "frontend/roster_book.h"
#include "frontend/season_items.h"
#include "frontend/surfaces.h"
#include "frontend/text.h"
#include "league/players.h"
#include "league/roster_file.h"

BallotState ballot_state;
uint8_t ballot_write_in_pick;
uint8_t ballot_pitcher_page;

// Checks the values later used as indexes. NO_PLAYER passes as an empty entry; other ids are
// compared after masking, so bits outside PLAYER_ID_MASK don't matter. Returns 1 when all is in
// range, otherwise 0.
int ballot_state_valid(const BallotState& b) {
    for (const auto& list : b.ballot_candidates)
        for (uint16_t id : list)
            if (id != NO_PLAYER && (id & PLAYER_ID_MASK) >= PLAYER_COUNT) return 0;
    for (uint8_t pick : b.ballot_picks)
        if (pick >= BALLOT_CANDIDATES) return 0;
    return b.ballot_second <= 1 && b.ballot_page < BALLOT_PAGES;
}

namespace {

constexpr uint16_t NONE = 0xFFFF;

constexpr MenuItemDecl action(MenuAction a, uint8_t param = 0, uint16_t state = 0) {
    return MenuItemDecl{TYPE_BUILD_ACTION, state, nullptr, a, nullptr, nullptr, 0, 0, param};
}
constexpr MenuItemDecl item(uint16_t type, MenuAction a, uint8_t param = 0, int16_t pos = 0, const char* text = nullptr) {
    return MenuItemDecl{type, NODE_PLAIN, text, a, nullptr, nullptr, 0, pos, param};
}

// Makes N items numbered from 0 in their parameter. The extra element stays value-initialised and
// closes the list, as the empty braces do in the hand-written ones.
template <size_t N>
constexpr std::array<MenuItemDecl, N + 1> items_of(uint16_t type, MenuAction a) {
    std::array<MenuItemDecl, N + 1> out{};
    for (size_t i = 0; i < N; ++i) out[i] = item(type, a, static_cast<uint8_t>(i));
    return out;
}

const MenuItemDecl ballot_fixed[] = {
    action(set_help_id, 1),
    item(331, return_to_calendar),
    action(set_cursor_start, 0, 331),
    item(276, ballot_previous_page),
    item(277, ballot_next_page),
    item(278, toggle_ballot_choice),
    item(337, reset_ballot, 106, 40, "RESET"),
    {},
};
constexpr auto ballot_entries = items_of<60>(279, choose_ballot_candidate);

const MenuItemDecl write_in_fixed[] = {
    action(set_help_id, 1),
    item(331, open_all_star_ballot),
    action(set_cursor_start, 0, 331),
    item(282, ballot_previous_team),
    item(283, ballot_next_team),
    {},
};
constexpr auto write_in_entries = items_of<33>(284, choose_write_in);

const MenuItemDecl* const menu_all_star_ballot[] = {ballot_fixed, ballot_entries.data(), nullptr};
const MenuItemDecl* const menu_ballot_page[] = {write_in_fixed, write_in_entries.data(), nullptr};

// One row for each page, one frame for each column's heading; pages 1 and 2 repeat a frame across
// columns.
constexpr uint8_t heading_frames[BALLOT_PAGES][4] = {{3, 4, 5, 6}, {7, 8, 8, 8}, {9, 9, 9, 9}};
constexpr int32_t heading_x[4] = {87, 234, 385, 514};

// Clubs 0 to 13 form one league and 14 to 27 the other. An all-star team, id 28 or 29, falls
// outside the range and gives 0.
int league_first_club() { return game_options.team1 >= 14 && game_options.team1 < CLUB_COUNT ? 14 : 0; }

void redraw_items() {
    if (menu_nodes.head) menu_redraw(menu_nodes.head);
}

}  // namespace

// The menu has to be built before the page is drawn, because drawing repaints the items in the
// current menu list.
void open_all_star_ballot() {
    pcx_to_bkgnd("pix\\asballot.pcx", 0);
    menu_clear_all();
    build_menu(menu_all_star_ballot, &menu_nodes);
    draw_ballot_page();
}

void draw_ballot_page() {
    BallotState& b = ballot_state;
    // An out-of-range page goes back to 0 here, before it indexes the heading frames and candidate
    // lists.
    if (b.ballot_page >= BALLOT_PAGES) b.ballot_page = 0;
    refresh_shell_screen();
    redraw_items();
    lock_shell_surface(SHELL_BACK);
    for (int v = 0; v < 4; ++v) draw_frame_ex(heading_x[v], 122, heading_frames[b.ballot_page][v], SET_BLLT, 1, 32767);
    unlock_shell_surface(SHELL_BACK);
    char name[NAME_BUFFER];
    for (int v = 0; v < 4; ++v) {
        // Each page covers four consecutive lists: column 3 of page 2 is list 3 + 4 * 2 = 11.
        const uint16_t* list = b.ballot_candidates[v + 4 * b.ballot_page];
        for (int r = 0; r < BALLOT_CANDIDATES; ++r) {
            const int32_t x = v * 145 + 69;
            if (list[r] == NONE || !is_player_id(list[r])) {
                lock_shell_surface(SHELL_BACK);
                // The height 373 is that of row 14 in the name grid, 14 * 16 + 149. The surface is
                // locked just for this frame, since names are drawn without the lock held here.
                draw_frame_ex(x, 373, 2, SET_BLLT, COLOUR_OWN, 32767);
                unlock_shell_surface(SHELL_BACK);
                continue;
            }
            const char* full = player_of(list[r]).name;
            fit_name_to_width(full ? full : "", name, 1, 116);
            draw_text_at(1, x, r * 16 + 149, 1, name);
        }
    }
}

void ballot_previous_page() {
    if (ballot_state.ballot_page > 0) --ballot_state.ballot_page;
    draw_ballot_page();
}

void ballot_next_page() {
    if (ballot_state.ballot_page < BALLOT_PAGES - 1) ++ballot_state.ballot_page;
    draw_ballot_page();
}

void toggle_ballot_choice() {
    ballot_state.ballot_second ^= 1;
    draw_ballot_page();
}

void reset_ballot() {
    reset_ballot_marks();
    draw_ballot_page();
}

// Turns the chosen item into a column, row, candidate list and pick index. Button 2 only shows the
// player's card; the last row leads to the write-in screen; any other row becomes the pick.
void choose_ballot_candidate() {
    int column, row, list, mark;
    ballot_cell(menu_choice, &column, &row, &list, &mark);
    if (list >= BALLOT_CATEGORIES || mark >= BALLOT_PICKS) return;
    if (activation_button == 2) return show_player_card(ballot_state.ballot_candidates[list][row], 0);
    if (row == BALLOT_CANDIDATES - 1) {
        ballot_team = static_cast<uint8_t>(league_first_club());
        // Kept for choose_write_in, because on the team screen menu_choice is a roster row and no
        // longer tells which pick is being filled.
        ballot_write_in_pick = static_cast<uint8_t>(mark);
        ballot_pitcher_page = ballot_state.ballot_page == 2 ? 1 : 0;
        pcx_to_bkgnd("pix\\blltpg1.pcx", 0);
        menu_clear_all();
        build_menu(menu_ballot_page, &menu_nodes);
        draw_ballot_team();
        return;
    }
    ballot_state.ballot_picks[mark] = static_cast<uint8_t>(row);
    draw_ballot_page();
}

void draw_ballot_team() {
    draw_team_logo(424, 39, ballot_team);
    lock_shell_surface(SHELL_BACK);
    draw_frame_ex(347, 59, ballot_team >= 14 ? 4 : 5, SET_PLMV, COLOUR_OWN, 32767);
    unlock_shell_surface(SHELL_BACK);
}

namespace {

// Steps within the 14 clubs of the league and wraps at both ends. Adding 14 before the remainder
// keeps it from going negative: from club 14 with step -1, t is -1, then 13, giving club 27.
void step_ballot_team(int step) {
    const int first = league_first_club();
    int t = ballot_team - first + step;
    t = (t + 14) % 14;
    ballot_team = static_cast<uint8_t>(first + t);
    refresh_shell_screen();
    redraw_items();
    draw_ballot_team();
}

}  // namespace

void ballot_previous_team() { step_ballot_team(-1); }
void ballot_next_team() { step_ballot_team(1); }

void choose_write_in() {
    const uint16_t* roster = store_roster(ballot_team, roster_side);
    // The 33 entries match the bound here; a null roster or a larger choice gives NONE instead of
    // reading the array.
    const uint16_t id = roster && menu_choice < 33 ? roster[menu_choice] : NONE;
    if (!is_player_id(id) || (id & PLAYER_ID_MASK) == EMPTY_SLOT_ID) return;
    if (activation_button == 2) return show_player_card(static_cast<uint16_t>(id & PLAYER_ID_MASK), 0);
    const int pick = ballot_write_in_pick < BALLOT_PICKS ? ballot_write_in_pick : 0;
    // The pick names the last row, and the player's id goes into that row of the candidate list,
    // so both writes are needed for the pick to mean this player. The remainder turns the pick
    // into a list index, so picks BALLOT_CATEGORIES apart share one written-in name.
    ballot_state.ballot_picks[pick] = BALLOT_CANDIDATES - 1;
    ballot_state.ballot_candidates[pick % BALLOT_CATEGORIES][BALLOT_CANDIDATES - 1] = id & PLAYER_ID_MASK;
    open_all_star_ballot();
}
