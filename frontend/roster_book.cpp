/*
 * Runs the roster book, where line-ups are edited by drag and drop and player statistics are
 * shown. roster_side picks the club, roster_page the half of the book or the statistics page. A
 * drag turns the item's type number into a name or a position and stores a drop rule in
 * drop_action; the drop changes roster and line-up through apply_drop and then draws the whole
 * book again. The season and pre-match books share their rows but end in different items, and
 * book_list remembers which one is open.
 */
#include "frontend/roster_book.h"

#include <cstdio>
#include <utility>

#include "engine/platform/memory.h"
#include "foundation/display.h"
#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "foundation/teams.h"
#include "frontend/item_draw.h"
#include "frontend/calendar.h"
#include "frontend/controller_sides.h"
#include "frontend/item_helpers.h"
#include "frontend/leaders_screen.h"
#include "frontend/menu_frame.h"
#include "frontend/names.h"
#include "frontend/next_game.h"
#include "frontend/park_chooser.h"
#include "frontend/pictures.h"
#include "frontend/player_moves.h"
#include "frontend/popups.h"
#include "frontend/preferences.h"
#include "frontend/roster_items.h"
#include "frontend/surfaces.h"
#include "frontend/text.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "league/season.h"

// Pages 0 to 3 are the book itself: even ones the staff half, odd ones the fielders' half, with
// bit 1 flipped whenever the side changes. Pages 4 to 7 are pitchers' statistics and 8 to 11
// fielders'; there even pages show the figures stored with the player, odd ones the current
// season's.
uint8_t roster_page;
// The list show_book puts up; while it is null, show_book takes menu_roster.
MenuList book_list;

namespace {

// Set on a roster entry while its player is in the line-up. Ids placed in the line-up are stored
// without it, so ids are compared under PLAYER_ID_MASK.
constexpr uint16_t IN_LINEUP = 0x8000;
constexpr int ROW_STYLE = 4;

int book_club() { return roster_side ? game_options.team2 : game_options.team1; }
uint16_t* book_roster() { return store_roster(book_club(), roster_side); }
TeamLineup* book_lineup() { return store_lineup(book_club(), roster_side); }

bool is_pitcher(uint16_t id) {
    return usable_player_id(id) && position_to_slot(player_position_code(player_of(id).bytes)) == SLOT_P;
}

// The row of a roster slot among the players of its kind before it.
int row_of(int slot, bool pitchers) {
    // Counts only players of the same kind, so the two lists close up without gaps: a pitcher with
    // two pitchers before him stands at 93 + 17 * 2 = 127.
    const uint16_t* roster = book_roster();
    int k = 0;
    for (int s = 0; roster && s < slot; ++s)
        if (usable_player_id(roster[s]) && is_pitcher(roster[s]) == pitchers) ++k;
    return 93 + 17 * k;
}

void text_at(int32_t x, int32_t y, int16_t colour, const char* text) { draw_text_at(ROW_STYLE, x, y, colour, text); }
void centred(int32_t x, int32_t y, const char* text) { draw_text_centred(ROW_STYLE, x, y, 1, text); }

// A grey name is drawn but gets NO_BOX in all four outputs instead of its text box. A null box
// means that only the text is wanted.
void name_with_box(const char* name, int32_t x, int32_t y, int16_t colour, int16_t* box) {
    text_at(x, y, colour, name);
    if (!box) return;
    if (colour == COLOUR_GREY) {
        clear_box_outputs(&box[0], &box[1], &box[2], &box[3]);
        return;
    }
    text_box_at(name, ROW_STYLE, x, y, &box[0], &box[1], &box[2], &box[3]);
}

// Null throughout the front end, so callers must test the result before they read warm_up.
PitchingLine* warm_up_line(uint16_t id) {
    if (program_state == PS_FRONT_END) return nullptr;
    return roster_slot_record(id, roster_side);
}

// The current season's figures in the leaders' columns: IP W L K BB S ERA for a
// pitcher, BA AB H HR RBI BB for a batter.
void current_season_columns(uint16_t id, bool batting, const int16_t* xs, int32_t y) {
    static const int pitching_columns[7] = {2, 6, 7, 10, 11, 8, 0};
    static const int batting_columns[6] = {0, 1, 2, 4, 5, 8};
    // leaders_batting is shared with the leaders screen: it is set to the kind wanted while the
    // figures are formatted and put back afterwards.
    const uint8_t saved = leaders_batting;
    leaders_batting = batting ? 1 : 0;
    char text[16];
    for (int c = 0; c < (batting ? 6 : 7); ++c) {
        format_book_stat(id, batting ? batting_columns[c] : pitching_columns[c], text);
        centred(xs[c], y, text);
    }
    leaders_batting = saved;
}

void draw_logo_pair() {
    draw_team_logo(65, 59, book_club());
    draw_team_logo(387, 59, book_club());
}

// The drag of the node under the cursor, once a drop rule is known.
char drag_text[NAME_BUFFER];

// Item types encode the row: 79 to 88 are line-up entries 0 to 9, 99 to 114 the 1st to 16th
// fielder, 115 to 127 the 1st to 13th pitcher. Type 117 thus gives 117 - 114 = 3, the third
// pitcher on the roster. Other types, and rows past the last player, give NO_PLAYER.
uint16_t node_player(const MenuNode* n) {
    const int type = n->decl->type;
    const uint16_t* roster = book_roster();
    const TeamLineup* l = book_lineup();
    if (type >= 79 && type <= 88) return l ? l->id[type - 79] : NO_PLAYER;
    int slot = -1;
    if (type >= 99 && type <= 114) slot = nth_roster_player(type - 98, 0);
    if (type >= 115 && type <= 127) slot = nth_roster_player(type - 114, 1);
    return slot >= 0 && roster ? roster[slot] : NO_PLAYER;
}

int entry_of(const MenuNode* n) {
    const int type = n ? n->decl->type : 0;
    return type >= 79 && type <= 88 ? type - 79 : -1;
}
bool is_type(const MenuNode* n, int lo, int hi) { return n && n->decl->type >= lo && n->decl->type <= hi; }

// Swaps two of the first nine entries, id and fielding slot together, so each player keeps his
// position and only the order changes. The tenth entry, type 88, takes no part. True means the
// drop is used up and apply_drop stops there.
bool batting_order_swap(const MenuNode* dragged, const MenuNode* target) {
    if (program_state != PS_FRONT_END && program_state != PS_LINEUP) return false;
    if (!is_type(dragged, 79, 87) || !is_type(target, 79, 87)) return false;
    TeamLineup* l = book_lineup();
    if (!l) return false;
    const int a = entry_of(dragged), b = entry_of(target);
    std::swap(l->id[a], l->id[b]);
    std::swap(l->slot[a], l->slot[b]);
    return true;
}

int pitcher_entry() {
    const TeamLineup* l = book_lineup();
    // The tenth entry counts only under the DH rule; without it the search ends after nine.
    const int n = dh_rule_applies() ? 10 : 9;
    for (int e = 0; l && e < n; ++e)
        if (l->slot[e] == SLOT_P) return e;
    return -1;
}

// The number of pitchers of this side now warming up, which apply_drop holds to two when it starts
// another.
int side_warm_ups() {
    const uint16_t* roster = book_roster();
    int count = 0;
    for (int s = 0; roster && s < 25; ++s)
        if (usable_player_id(roster[s]))
            if (const PitchingLine* line = warm_up_line(roster[s]); line && line->warm_up) ++count;
    return count;
}

}  // namespace

// n counts from 1 among the players of one kind, and the result is a roster slot. With pitchers in
// slots 0, 2 and 5, n = 2 gives slot 2 and n = 4 gives -1. Empty slots are passed over, and
// draw_statistics_rows relies on the -1 to end its loop.
int nth_roster_player(int n, int pitchers) {
    const uint16_t* roster = book_roster();
    int k = 0;
    for (int s = 0; roster && s < 25; ++s) {
        if (!usable_player_id(roster[s]) || is_pitcher(roster[s]) != (pitchers != 0)) continue;
        if (++k == n) return s;
    }
    return -1;
}

// Draws one staff row: name and role, then on pages 4 to 7 seven columns of figures, on other
// pages the warm-up frame or the days of rest. The row's height comes from the pitcher's rank on
// the staff, not from his slot number.
void draw_roster_pitcher(int roster_slot, int16_t* box, int16_t colour) {
    const uint16_t* roster = book_roster();
    if (!roster || roster_slot < 0 || roster_slot >= 25 || !usable_player_id(roster[roster_slot])) return;
    const uint16_t id = roster[roster_slot];
    const PlayerRecord& p = player_of(id);
    const bool stats = roster_page >= 4 && roster_page <= 7;
    const int32_t x = stats ? 43 : 47, y = row_of(roster_slot, true);
    char name[NAME_BUFFER];
    fit_name_to_width(p.name, name, ROW_STYLE, 138);
    name_with_box(name, x, y, colour, box);
    static const char* const roles[6] = {"RSP", "LSP", "RRP", "LRP", "RCP", "LCP"};
    const uint8_t code = player_position_code(p.bytes);
    text_at(x + 169, y, colour, code >= POS_SP1 && code <= POS_CL2 ? roles[code - POS_SP1] : "P");
    if (stats) {
        static const int16_t xs[7] = {300, 345, 390, 435, 480, 525, 575};
        static const char* const heads[7] = {"IP", "W", "L", "K", "BB", "S", "ERA"};
        for (int c = 0; c < 7; ++c) centred(xs[c], 76, heads[c]);
        if ((roster_page == 4 || roster_page == 6) && p.profile) {
            const PitcherProfile& f = *p.profile;
            // The average is held in hundredths: 345 prints as 3.45 and 1205 as 12.05. The %02d
            // keeps the zero in 4.05.
            const uint16_t era = be16(f.era);
            char v[7][16];
            std::snprintf(v[0], 16, "%d", f.innings);
            std::snprintf(v[1], 16, "%d", f.wins);
            std::snprintf(v[2], 16, "%d", f.losses);
            std::snprintf(v[3], 16, "%d", be16(f.strikeouts));
            std::snprintf(v[4], 16, "%d", f.walks);
            std::snprintf(v[5], 16, "%d", f.saves);
            std::snprintf(v[6], 16, "%d.%02d", era / 100, era % 100);
            for (int c = 0; c < 7; ++c) centred(xs[c], y, v[c]);
        } else if (roster_page == 5 || roster_page == 7) {
            current_season_columns(id & PLAYER_ID_MASK, false, xs, y);
        }
        return;
    }
    const TeamLineup* l = book_lineup();
    int32_t entry;
    const bool in_lineup = l && find_lineup_slot(book_club(), id, &entry, roster_side);
    const PitchingLine* warm = warm_up_line(id);
    // The warm-up frame belongs to the pause line-up screen and to pitchers outside the line-up; a
    // count of 8 changes it from frame 33 to 31. In the other cases a starter shows his rest in
    // brackets, provided his index lies inside the season's pitching lines.
    if (roster_page == 0 && program_state == PS_PAUSE_LINEUP && !in_lineup && warm && warm->warm_up) {
        lock_shell_surface(SHELL_BACK);
        draw_frame(x + 200, y - 6, warm->warm_up >= 8 ? 31 : 33, SET_MGBK);
        unlock_shell_surface(SHELL_BACK);
    } else if ((code == POS_SP1 || code == POS_SP2) && p.pitching_index < PITCHER_LIMIT) {
        char rest[8];
        std::snprintf(rest, sizeof rest, "(%d)", season_record.season_pitching_lines[p.pitching_index].rest);
        text_at(x + 209, y, colour, rest);
    }
}

// The fielders' counterpart of draw_roster_pitcher. The list moves from x 369 to 62 on the
// statistics pages to make room for the six columns.
void draw_roster_fielder(int roster_slot, int16_t* box, int16_t colour) {
    const uint16_t* roster = book_roster();
    if (!roster || roster_slot < 0 || roster_slot >= 25 || !usable_player_id(roster[roster_slot])) return;
    const PlayerRecord& p = player_of(roster[roster_slot]);
    const bool stats = roster_page >= 8 && roster_page <= 11;
    const int32_t x = stats ? 62 : 369, y = row_of(roster_slot, false);
    char name[NAME_BUFFER];
    fit_name_to_width(p.name, name, ROW_STYLE, 138);
    name_with_box(name, x, y, colour, box);
    text_at(x + 184, y, colour, fielding_slot_name(position_to_slot(player_position_code(p.bytes))));
    if (!stats) return;
    static const int16_t xs[6] = {300, 350, 395, 440, 485, 530};
    static const char* const heads[6] = {"BA", "AB", "H", "HR", "RBI", "BB"};
    for (int c = 0; c < 6; ++c) centred(xs[c], 76, heads[c]);
    if (roster_page == 8 || roster_page == 10) {
        const uint8_t* b = p.bytes;
        const uint16_t avg = player_file_average(b);
        char v[6][16];
        // The average is in thousandths: 87 prints as .087, while 1000 needs a digit before the
        // point and has its own text.
        if (avg >= 1000) std::snprintf(v[0], 16, "1.000");
        else std::snprintf(v[0], 16, ".%03d", avg);
        std::snprintf(v[1], 16, "%d", be16(b + PB_AT_BATS));
        std::snprintf(v[2], 16, "%d", b[PB_HITS]);
        std::snprintf(v[3], 16, "%d", b[PB_HOME_RUNS]);
        std::snprintf(v[4], 16, "%d", b[PB_RBI]);
        std::snprintf(v[5], 16, "%d", b[PB_WALKS]);
        for (int c = 0; c < 6; ++c) centred(xs[c], y, v[c]);
    } else {
        current_season_columns(roster[roster_slot] & PLAYER_ID_MASK, true, xs, y);
    }
}

// Club 0 has frame 30 of the logo set, club 5 frame 35. Numbers from 128 up draw nothing.
void draw_team_logo(int32_t x, int32_t y, int team) {
    if (team >= 128) return;
    lock_shell_surface(SHELL_BACK);
    draw_frame(x, y, team + 30, SET_LOGOS);
    unlock_shell_surface(SHELL_BACK);
}

// Both lines are centred on x, the number 12 pixels below the name; -1 leaves the number out. The
// target frame must match the surface being locked, hence the choice before the lock.
void draw_team_abbrev(int team, int number, int32_t x, int32_t y, int surface) {
    // Bracket bytes come from saves: only clubs of the name table are drawn.
    if (team < 0 || team >= CLUB_COUNT) return;
    SpriteImage* target = surface == SHELL_SAVED ? &saved_surface_frame : &shell_surface_frame;
    constexpr int STYLE = 5;
    constexpr int16_t COLOUR = 255;
    lock_shell_surface(surface);
    const char* name = team_short_names[team];
    draw_formatted_text(target, STYLE, x - shell_text_width(name, STYLE) / 2, y, COLOUR, name);
    if (number != -1) {
        char text[12];
        std::snprintf(text, sizeof text, "%d", number);
        draw_formatted_text(target, STYLE, x - shell_text_width(text, STYLE) / 2, y + 12, COLOUR, text);
    }
    unlock_shell_surface(surface);
}

// The tab stands over the half that the page does not show: at the right for staff pages 0 and 2,
// at the left otherwise.
void book_tab_origin(int16_t* x, int16_t* y) {
    *x = (roster_page == 0 || roster_page == 2) ? 360 : 55;
    *y = 61;
}

void clear_box_outputs(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom) {
    *left = *top = *right = *bottom = NO_BOX;
}

void show_player_card(uint16_t, int) {}

// ---- Drag and drop ----

void start_roster_drag() {
    MenuNode* n = hot_node;
    // Without an item under the cursor, or with button 2, no drag begins.
    if (!n || activation_button == 2) return show_player_card(n ? node_player(n) : NO_PLAYER, 0);
    const int type = n->decl->type;
    const TeamLineup* l = book_lineup();
    if (!l) return;
    void (*rule)() = nullptr;
    // Types 89 to 98 are the position labels of entries 0 to 9. The label text is the position
    // itself, and only the position rule can take it, so no player is looked up.
    if (type >= 89 && type <= 98) {
        std::snprintf(drag_text, sizeof drag_text, "%s", fielding_slot_name(l->slot[type - 89]));
        rule = position_drop;
    } else {
        const uint16_t id = node_player(n);
        if (!usable_player_id(id)) return;
        fit_name_to_width(player_of(id).name, drag_text, ROW_STYLE, 138);
        if (type >= 79 && type <= 88) rule = roster_page == 0 ? staff_drop : fielders_drop;
        else if (type >= 115) rule = staff_drop;
        else rule = fielders_drop;
    }
    // The item is drawn in its resting state while its label travels; drop sets it back to
    // NODE_PLAIN.
    n->state = NODE_RESTING;
    draw_menu_item(n, -1);
    drag_node = n;
    drag_active = 1;
    // Stays null until the label and its image buffer are ready, and takes the rule as the last
    // step.
    drop_action = nullptr;
    drag_label = drag_text;
    int16_t w, h;
    text_box_size(ROW_STYLE, drag_text, &w, &h);
    const size_t bpp = sprite_draw_mode == 1 ? 1 : 2;
    // One buffer serves all drags, so the previous one is released first. It needs one byte per
    // pixel in draw mode 1 and two otherwise: a 60 x 10 label takes 600 or 1200 bytes. A width or
    // height of zero or less counts as 1.
    if (drag_image.pixels) MEM_Free(drag_image.pixels);
    drag_image = {};
    drag_image.pixels = static_cast<uint8_t*>(MEM_Alloc(size_t(w > 0 ? w : 1) * size_t(h > 0 ? h : 1) * bpp, 0));
    drop_action = rule;
}

// Carries out a drop on the data only; drop does the redrawing. A pair of items that the rule does
// not know leaves everything as it was, as does a missing roster, line-up or dragged item.
void apply_drop(DropRule rule, MenuNode* dragged, MenuNode* target) {
    const int team = book_club();
    const uint16_t* roster = book_roster();
    TeamLineup* l = book_lineup();
    if (!l || !roster || !dragged) return;
    // During the pause the man who leaves keeps his line-up mark on the roster; see
    // place_in_lineup.
    const int keep = program_state == PS_PAUSE_LINEUP;
    if (rule == DropRule::Position) {
        // Only the two fielding slots change places; the batting order stays the same.
        if (is_type(dragged, 89, 98) && is_type(target, 89, 98))
            std::swap(l->slot[dragged->decl->type - 89], l->slot[target->decl->type - 89]);
        return;
    }
    // A pitcher dropped on item 302 toggles his warm-up: a running one stops, and a new one starts
    // only while fewer than two are warming up. The front end has no warm-ups, so there the drop
    // does nothing.
    if (rule == DropRule::Staff && is_type(dragged, 115, 127) && is_type(target, 302, 302)) {
        const int slot = nth_roster_player(dragged->decl->type - 114, 1);
        if (program_state != PS_FRONT_END && slot >= 0)
            if (PitchingLine* line = warm_up_line(roster[slot])) {
                if (line->warm_up) line->warm_up = 0;
                else if (side_warm_ups() < 2) line->warm_up = 1;
            }
        return;
    }
    // Tried before the staff and fielder rules because both accept a drop of one line-up name on
    // another.
    if (batting_order_swap(dragged, target)) return;
    if (rule == DropRule::Staff) {
        // A pitcher dragged onto the line-up is accepted only at the entry that now plays SLOT_P.
        // With no such entry holder is -1 and the drop is refused.
        const int holder = pitcher_entry();
        if (is_type(dragged, 79, 88) && is_type(target, 115, 127))
            place_in_lineup(team, nth_roster_player(target->decl->type - 114, 1), entry_of(dragged), keep);
        else if (is_type(dragged, 115, 127) && holder >= 0 && entry_of(target) == holder)
            place_in_lineup(team, nth_roster_player(dragged->decl->type - 114, 1), holder, keep);
        return;
    }
    // The drag works in both directions, from line-up to list or back, and either way ends as one
    // entry and one roster slot. Anything else leaves a -1 and stops below.
    int entry = -1, slot = -1;
    if (is_type(dragged, 79, 87) && is_type(target, 99, 114)) {
        entry = entry_of(dragged);
        slot = nth_roster_player(target->decl->type - 98, 0);
    } else if (is_type(dragged, 99, 114) && is_type(target, 79, 87)) {
        entry = entry_of(target);
        slot = nth_roster_player(dragged->decl->type - 98, 0);
    }
    if (entry < 0 || slot < 0) return;
    // Outside the pause a fielder cannot take the pitcher's entry.
    if (l->slot[entry] == SLOT_P && program_state != PS_PAUSE_LINEUP) return;
    // A pitcher leaves the line-up only while another one may take his place.
    const uint16_t present = l->id[entry];
    // A man who is not on the roster skips the pitcher test, since there is no slot to leave out
    // of the search.
    const int present_slot = usable_player_id(present) ? find_roster_slot(team, present, roster_side) : -1;
    if (present_slot >= 0 && player_of(present).profile) {
        bool another = false;
        // He may not count as his own replacement, so his slot is left out. One other roster
        // player with a pitching profile who is still selectable is enough.
        for (int s = 0; s < 25 && !another; ++s)
            if (s != present_slot && usable_player_id(roster[s]) && player_of(roster[s]).profile &&
                pitcher_selectable(team, roster[s]))
                another = true;
        if (!another) return;
    }
    place_in_lineup(team, slot, entry, keep);
}

namespace {

void drop(DropRule rule) {
    // The item's state is restored before the data changes, and drag_node is cleared before
    // show_book puts up the items anew.
    if (drag_node) drag_node->state = NODE_PLAIN;
    apply_drop(rule, drag_node, hot_node);
    drag_node = nullptr;
    show_book();
}

}  // namespace

void staff_drop() { drop(DropRule::Staff); }
void fielders_drop() { drop(DropRule::Fielders); }
void position_drop() { drop(DropRule::Position); }

// ---- Pages ----

namespace {

// Declared ahead because the tab handlers need the statistics lists, while those lists name the
// handlers.
const MenuItemDecl* const* stats_list();

void toggle_book_half() {
    roster_page ^= 1;
    show_book();
}

// The side and bit 1 of the page flip together, which keeps the half: page 1 becomes 3, page 0
// becomes 2.
void other_book_side() {
    roster_side = static_cast<uint8_t>(1 - roster_side);
    roster_page ^= 2;
    show_book();
}

void draw_statistics_rows() {
    const bool pitchers = roster_page <= 7;
    for (int n = 1;; ++n) {
        const int slot = nth_roster_player(n, pitchers);
        if (slot < 0) break;
        if (pitchers) draw_roster_pitcher(slot, nullptr, 1);
        else draw_roster_fielder(slot, nullptr, 1);
    }
}

// The row of the table is the tab, the column the book page left behind. From page 2, the staff
// half, tab 0 opens page 6 and tab 1 page 7. roster_page is set before the rows are drawn, since
// they take their columns and x from it.
void open_statistics_tab(int tab) {
    static const uint8_t targets[2][4] = {{4, 6, 8, 10}, {5, 7, 9, 11}};
    const uint8_t from = roster_page;
    const bool staff_page = from == 0 || from == 2;
    roster_page = targets[tab][staff_page ? (from == 0 ? 0 : 1) : (from == 1 ? 2 : 3)];
    pcx_to_bkgnd(staff_page ? "pix\\mgrbook2.pcx" : "pix\\mgrbook1.pcx", 0);
    draw_team_logo(staff_page ? 61 : 80, 59, book_club());
    draw_statistics_rows();
    show_menu_items(stats_list());
}

void open_tab_75() { open_statistics_tab(0); }
void open_tab_76() { open_statistics_tab(1); }

void leave_statistics() {
    // Undoes the table of open_statistics_tab: pages 6 and 7 both lead back to book page 2, pages
    // 8 and 9 to page 1.
    static const uint8_t back[8] = {0, 0, 2, 2, 1, 1, 3, 3};
    if (roster_page >= 4 && roster_page <= 11) roster_page = back[roster_page - 4];
    show_book();
}

constexpr MenuItemDecl item(uint16_t type, MenuAction a, uint8_t param = 0) {
    return MenuItemDecl{type, NODE_PLAIN, nullptr, a, nullptr, nullptr, 0, 0, param};
}
// An entry that carries an action instead of a visible item. For set_cursor_start the state holds
// an item's type, such as 74, which must be present in the same menu.
constexpr MenuItemDecl build(MenuAction a, uint8_t param = 0, uint16_t state = 0) {
    return MenuItemDecl{TYPE_BUILD_ACTION, state, nullptr, a, nullptr, nullptr, 0, 0, param};
}

// The numbers must stay as they are and in sequence: node_player, entry_of and apply_drop work out
// the entry from the type, 79 to 88 for names and 89 to 98 for positions.
#define BOOK_ROWS                                                                                                    \
    item(74, toggle_book_half), item(302, nullptr), item(79, start_roster_drag), item(80, start_roster_drag),      \
        item(81, start_roster_drag), item(82, start_roster_drag), item(83, start_roster_drag),                     \
        item(84, start_roster_drag), item(85, start_roster_drag), item(86, start_roster_drag),                     \
        item(87, start_roster_drag), item(88, start_roster_drag), item(89, start_roster_drag),                     \
        item(90, start_roster_drag), item(91, start_roster_drag), item(92, start_roster_drag),                     \
        item(93, start_roster_drag), item(94, start_roster_drag), item(95, start_roster_drag),                     \
        item(96, start_roster_drag), item(97, start_roster_drag), item(98, start_roster_drag)

constexpr MenuItemDecl book_rows[] = {build(set_help_id, 3), BOOK_ROWS, {}};

// Rows for up to 16 fielders and 13 pitchers, more than the 25 roster slots together, because the
// split between the kinds varies from club to club.
constexpr MenuItemDecl list_rows[] = {
    item(99, start_roster_drag),  item(100, start_roster_drag), item(101, start_roster_drag),
    item(102, start_roster_drag), item(103, start_roster_drag), item(104, start_roster_drag),
    item(105, start_roster_drag), item(106, start_roster_drag), item(107, start_roster_drag),
    item(108, start_roster_drag), item(109, start_roster_drag), item(110, start_roster_drag),
    item(111, start_roster_drag), item(112, start_roster_drag), item(113, start_roster_drag),
    item(114, start_roster_drag), item(115, start_roster_drag), item(116, start_roster_drag),
    item(117, start_roster_drag), item(118, start_roster_drag), item(119, start_roster_drag),
    item(120, start_roster_drag), item(121, start_roster_drag), item(122, start_roster_drag),
    item(123, start_roster_drag), item(124, start_roster_drag), item(125, start_roster_drag),
    item(126, start_roster_drag), item(127, start_roster_drag), item(76, open_tab_76),
    item(75, open_tab_75),        {},
};
#undef BOOK_ROWS

constexpr MenuItemDecl season_book_tail[] = {
    item(332, leave_roster_screen, 2), item(73, open_moves_from_book), item(78, other_book_side), build(set_cursor_start, 0, 74), {},
};

constexpr MenuItemDecl season_stats_items[] = {
    build(set_help_id, 3), item(331, leave_statistics), item(77, leave_statistics), item(73, open_moves_from_book),
    item(76, open_tab_76), item(75, open_tab_75), {},
};
constexpr MenuItemDecl pre_match_stats_items[] = {
    build(set_help_id, 3), item(331, leave_statistics), item(77, leave_statistics), item(76, open_tab_76),
    item(75, open_tab_75), {},
};

// The pre-match books: the first side's DONE passes to the second human's book or
// starts the exhibition, the second's starts it.
void start_exhibition() {
    menu_choice = GM_EXHIBITION;
    queue_next_game();
}

void first_book_done() {
    if (game_options.human_players == 2) {
        // Side, player and list change together before show_book, which reads the side for the
        // logos and the list for the items. Page 1 starts the second player on the fielders' half
        // too.
        roster_side = 1;
        menu_player = 2;
        book_list = menu_pre_match_book_2;
        roster_page = 1;
        show_book();
        return;
    }
    start_exhibition();
}

// Side and player go back to the first human before the game is queued; second_book_back does the
// same when the player steps back.
void second_book_done() {
    roster_side = 0;
    menu_player = 1;
    start_exhibition();
}

void second_book_back() {
    roster_side = 0;
    menu_player = 1;
    open_next_menu();
}

constexpr MenuItemDecl pre_match_tail[] = {
    MenuItemDecl{337, NODE_PLAIN, "DONE", first_book_done, nullptr, nullptr, 0, 22, 165},
    item(331, book_back_to_sides), build(set_cursor_start, 0, 337), {},
};
constexpr MenuItemDecl pre_match_tail_2[] = {
    MenuItemDecl{337, NODE_PLAIN, "DONE", second_book_done, nullptr, nullptr, 0, 22, 165},
    MenuItemDecl{331, NODE_PLAIN, nullptr, second_book_back, menu_park_exhibition, nullptr, 0, 0, 0},
    build(set_cursor_start, 0, 337), {},
};

const MenuItemDecl* const menu_book_stats[] = {season_stats_items, nullptr};
const MenuItemDecl* const menu_pre_match_stats[] = {pre_match_stats_items, nullptr};

const MenuItemDecl* const* stats_list() {
    return book_list == menu_roster ? menu_book_stats : menu_pre_match_stats;
}

}  // namespace

// Each menu is a null-terminated row of blocks, and each block ends in an empty entry. Only the
// last block differs, with the ways out of that book.
const MenuItemDecl* const menu_roster[] = {book_rows, list_rows, season_book_tail, nullptr};
const MenuItemDecl* const menu_pre_match_book[] = {book_rows, list_rows, pre_match_tail, nullptr};
const MenuItemDecl* const menu_pre_match_book_2[] = {book_rows, list_rows, pre_match_tail_2, nullptr};

// The picture goes first because it fills the background on which the logos and items are drawn.
void show_book() {
    pcx_to_bkgnd("pix\\mgrbook.pcx", 0);
    draw_logo_pair();
    show_menu_items(book_list ? book_list : menu_roster);
}

void open_pre_match_book() {
    check_team_lineup(game_options.team1, 0);
    check_team_lineup(game_options.team2, 1);
    book_list = menu_pre_match_book;
    roster_page = 1;
    show_book();
}

void open_roster() {
    // Set on each opening, before any change is made.
    season_unsaved = 1;
    // The line-ups are checked on entry except during the pause, where they are shown as they
    // stand.
    if (program_state != PS_PAUSE_LINEUP) {
        check_team_lineup(game_options.team1, 0);
        check_team_lineup(game_options.team2, 1);
    }
    book_list = menu_roster;
    roster_page = 1;
    show_book();
}

// Returns 1 with the entry 0 to 9, or 0 with *entry at -1. Flag bits are masked off on both sides,
// so a marked roster id finds its plain line-up id. The empty id is refused at once, or it would
// match an unfilled entry.
int find_lineup_slot(int team, uint16_t id, int32_t* entry, int side) {
    *entry = -1;
    const uint16_t want = id & PLAYER_ID_MASK;
    const TeamLineup* l = store_lineup(team, side);
    if (!l || want == EMPTY_SLOT_ID) return 0;
    for (int i = 0; i < 10; ++i)
        if ((l->id[i] & PLAYER_ID_MASK) == want) {
            *entry = i;
            return 1;
        }
    return 0;
}

// Puts a roster player into a line-up entry; the entry's fielding slot stays, so he takes over
// that position. With keep 0 the leaving man loses his IN_LINEUP mark and is free again; otherwise
// the mark stays and only his warm-up is ended.
void place_in_lineup(int team, int roster_slot, int entry, int keep) {
    if (roster_slot == -1) return;
    TeamLineup* lineup = store_lineup(team, roster_side);
    uint16_t* roster = store_roster(team, roster_side);
    if (!lineup || !roster || entry < 0 || entry >= 10 || roster_slot < 0 || roster_slot >= 25) return;
    const uint16_t leaving = lineup->id[entry];
    if (leaving != NO_PLAYER) {
        if (!keep) {
            const int slot = find_roster_slot(team, leaving, roster_side);
            if (slot >= 0) roster[slot] &= static_cast<uint16_t>(~IN_LINEUP);
        } else if (PitchingLine* line = roster_slot_record(leaving, roster_side)) {
            line->warm_up = 0;
        }
    }
    // The mark goes on the roster copy alone: id 0x0123 enters the line-up as 0x0123 while the
    // roster slot becomes 0x8123. Coming after the unmarking above, this also leaves the mark
    // right when a player replaces himself.
    lineup->id[entry] = static_cast<uint16_t>(roster[roster_slot] & ~IN_LINEUP);
    roster[roster_slot] |= IN_LINEUP;
}
