/*
 * Draws the roster, line-up and player-moves items of the menus and decides which of them the user
 * may change. draw_roster_item turns an item's type number into a slot or a picture and passes it
 * to a helper, which reads the line-up or roster and asks the rule functions whether to grey it.
 * The results depend on shared state, chiefly roster_page, roster_side and program_state, so these
 * must be set before drawing. Drawing gives a node its box and a greyed or hidden item loses it,
 * so the clearing has to follow the drawing.
 */
#include "frontend/roster_items.h"

#include <cstdio>

#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "frontend/item_draw.h"
#include "frontend/item_helpers.h"
#include "frontend/menu.h"
#include "frontend/names.h"
#include "frontend/next_game.h"
#include "frontend/player_moves.h"
#include "frontend/preferences.h"
#include "frontend/roster_book.h"
#include "frontend/text.h"
#include "league/players.h"
#include "league/season.h"
#include "onfield/actors.h"
#include "onfield/count.h"
#include "match/match_state.h"

namespace {

// The mark sits in the top bit of a roster word, outside the 10-bit player id, so ids are masked
// before they are compared.
constexpr uint16_t IN_LINEUP = 0x8000;
constexpr int ROSTER_STYLE = 4;

bool in_front_end_or_pre_match() { return program_state == PS_FRONT_END || program_state == PS_LINEUP; }

int shown_team() { return roster_side ? game_options.team2 : game_options.team1; }

int16_t state_colour(const ItemDraw& d) { return d.colour == -1 ? 1 : d.colour; }

int16_t lineup_base_x() { return (roster_page == 0 || roster_page == 2) ? 360 : 55; }
// Slots 0 to 8 stand 20 pixels apart from y 126 (slot 3 at 186); slot 9 is set apart at 326
// instead of the 306 the spacing would give.
int32_t lineup_baseline(int slot) { return slot == 9 ? 326 : 61 + 20 * slot + 65; }

bool pitcher_code(uint8_t code) { return code == POS_SP1 || code == POS_SP2; }

// A player whose pitching index is at or past the limit has no season line to read and counts as
// rested.
uint8_t rest_days(uint16_t id) {
    const PlayerRecord& p = player_of(id);
    if (p.pitching_index >= PITCHER_LIMIT) return 0;
    return season_record.season_pitching_lines[p.pitching_index].rest;
}

// The shown side's line-up, or null (and no box) while the slot is hidden: the DH
// line without the designated-hitter rule.
const TeamLineup* shown_lineup(MenuNode* n, int slot, int team) {
    const TeamLineup* l = store_lineup(team, roster_side);
    // Callers must stop on null: the box is already cleared and there is nothing to draw.
    if ((slot == 9 && !dh_rule_applies()) || !l) {
        clear_node_box(n);
        return nullptr;
    }
    return l;
}

// The order number (slot 0 shows 1) stands left of the name, and slot 9 has none. The name is
// drawn before the grey and view-page steps because drawing sets the box that those steps take
// away.
void draw_lineup_name(const ItemDraw& d, int slot, int team) {
    MenuNode* n = d.node;
    const TeamLineup* l = shown_lineup(n, slot, team);
    if (!l) return;
    const int16_t colour = lineup_slot_editable(team, slot) ? state_colour(d) : COLOUR_GREY;
    const uint16_t id = l->id[slot];
    char name[NAME_BUFFER];
    // player_of is reached only with a usable id, so a bad line-up entry shows a text instead of
    // looking up a player that does not exist.
    if (!usable_player_id(id)) std::snprintf(name, sizeof name, "INVALID PLAYER");
    else fit_name_to_width(player_of(id).name, name, ROSTER_STYLE, 138);
    const int16_t x = lineup_base_x();
    draw_text_with_box(n, name, colour, x + 45, lineup_baseline(slot), ROSTER_STYLE);
    if (colour == COLOUR_GREY) clear_node_box(n);
    if (slot != 9) {
        char number[8];
        std::snprintf(number, sizeof number, "%d", slot + 1);
        draw_text_centred(ROSTER_STYLE, x + 26, lineup_baseline(slot), 1, number);
    }
    clear_box_on_view_pages(n);
}

void draw_lineup_position(const ItemDraw& d, int slot, int team) {
    MenuNode* n = d.node;
    const TeamLineup* l = shown_lineup(n, slot, team);
    if (!l) return;
    // The pitcher's position stays grey even where his name may be changed, so his fielding slot
    // cannot be picked.
    const bool grey = !lineup_slot_editable(team, slot) || l->slot[slot] == SLOT_P;
    const int16_t colour = grey ? COLOUR_GREY : state_colour(d);
    draw_text_with_box(n, fielding_slot_name(l->slot[slot]), colour, lineup_base_x() + 184, lineup_baseline(slot),
                       ROSTER_STYLE);
    if (grey) clear_node_box(n);
    clear_box_on_view_pages(n);
}

void draw_list_entry(const ItemDraw& d, int n_th, bool pitchers, int team) {
    MenuNode* n = d.node;
    const int slot = nth_roster_player(n_th, pitchers ? 1 : 0);
    const bool page_ok = pitchers ? (roster_page == 0 || roster_page == 2) : (roster_page == 1 || roster_page == 3);
    const uint16_t* roster = store_roster(team, roster_side);
    // The slot is -1 when the roster has fewer than n_th such players, so this test must come
    // before roster[slot].
    if (slot < 0 || !page_ok || !roster) {
        clear_node_box(n);
        return;
    }
    const uint16_t id = roster[slot];
    // Pitchers follow the rest and role rules of pitcher_selectable; a position player is grey
    // once his roster word carries the line-up mark. The raw word is tested, since masking it to
    // the id would drop the mark.
    const bool grey = pitchers ? !pitcher_selectable(team, id) : (id & IN_LINEUP) != 0;
    const int16_t colour = grey ? COLOUR_GREY : state_colour(d);
    int16_t box[4];
    if (pitchers) draw_roster_pitcher(slot, box, colour);
    else draw_roster_fielder(slot, box, colour);
    if (grey) clear_node_box(n);
    else set_node_box(n, box[0], box[1], box[2], box[3]);
    clear_box_on_view_pages(n);
}

// Pictures of set 3 placed by their hot spot; the natural look takes the item's shade.
void book_picture(const ItemDraw& d, int set, int frame, int32_t x, int32_t y, bool natural) {
    // The natural look passes the shade and leaves the colour alone, the other passes the colour
    // and no shade. Both calls must get the same pair, because the second decides about the box
    // from the look just drawn.
    place_item_sprite(d.node, natural ? COLOUR_OWN : d.colour, natural ? d.shade : SHADE_NONE, set, frame, x, y);
    clear_box_if_dimmed(natural ? COLOUR_OWN : d.colour, natural ? d.shade : SHADE_NONE, d.node);
}

// A throwaway node takes whatever the sprite call writes, so the item keeps the box of its main
// picture.
void decoration(int set, int frame, int32_t x, int32_t y) {
    MenuNode scratch{};
    place_item_sprite(&scratch, COLOUR_OWN, SHADE_NONE, set, frame, x, y);
}

void moves_name(const ItemDraw& d, uint16_t id, int slot, int32_t column0) {
    MenuNode* n = d.node;
    if (id == NO_PLAYER || !usable_player_id(id)) {
        clear_node_box(n);
        return;
    }
    int row, column;
    int32_t y;
    // Two columns, 117 pixels apart, with rows of 17 pixels: slot 5 is row 2, column 1, y 103.
    // Reserves start again at y 307, and there odd slots go to the left column, so the layout
    // relies on FIRST_RESERVE being odd.
    if (slot < FIRST_RESERVE) {
        row = slot / 2, column = slot % 2, y = 69 + 17 * row;
    } else {
        row = (slot - FIRST_RESERVE) / 2, column = (slot + 1) % 2, y = 307 + 17 * row;
    }
    char name[NAME_BUFFER];
    fit_name_to_width(player_of(id).name, name, ROSTER_STYLE, 120);
    draw_text_with_box(n, name, state_colour(d), column0 + 117 * column, y, ROSTER_STYLE);
}

// A button of set 4 in its state colour, greyed and boxless unless enabled.
void moves_button(const ItemDraw& d, int frame, int32_t x, int32_t y, bool enabled) {
    if (!enabled) {
        place_item_sprite(d.node, COLOUR_GREY, SHADE_NONE, SET_PLMV, frame, x, y);
        clear_node_box(d.node);
        return;
    }
    book_picture(d, SET_PLMV, frame, x, y, false);
}

bool partner_is_club() { return game_options.trade_partner < FREE_AGENTS; }

}  // namespace

// In season and simulated games the park decides, whatever the preference says: park team 13 gives
// 1, park team 14 gives 0. In other modes a preference of 0 also follows the park, 1 turns the
// rule on and any other value turns it off.
int dh_rule_applies() {
    if (game_mode == GM_SEASON || game_mode == GM_SIMULATED || prefs_head.dh_rule == 0)
        return game_options.park_team < 14 ? 1 : 0;
    return prefs_head.dh_rule == 1 ? 1 : 0;
}

bool usable_player_id(uint16_t id) { return id != NO_PLAYER && is_player_id(id); }

// The index is the fielding slot number stored in a line-up, so the order of the names must not
// change. A negative slot also gives "".
const char* fielding_slot_name(int slot) {
    static const char* const names[10] = {"C", "P", "1B", "2B", "SS", "3B", "RF", "CF", "LF", "DH"};
    return slot >= 0 && slot < 10 ? names[slot] : "";
}

// Each early return frees the slot: outside a match, for the side not at bat, on a 0-0 count, or
// with no batter to compare. An out-of-range slot counts as open too, so callers check the range
// themselves. Ids are compared by their low 10 bits because the upper bits can hold marks.
int lineup_slot_open(int team, int slot) {
    if (in_front_end_or_pre_match()) return 1;
    if (roster_side != (batting_side & 1)) return 1;
    if (balls == 0 && strikes == 0) return 1;
    if (!batter_actor || !batter_actor->motion) return 1;
    const TeamLineup* l = store_lineup(team, roster_side);
    if (!l || slot < 0 || slot > 9) return 1;
    return (l->id[slot] & PLAYER_ID_MASK) == (batter_actor->motion->player_id & PLAYER_ID_MASK) ? 0 : 1;
}

// Page 1 allows the nine batting slots that are open. Page 0 allows any open slot in the pause
// menu, but elsewhere just the entry whose fielding slot is the pitcher's. The view pages and the
// statistics tabs allow none.
int lineup_slot_editable(int team, int slot) {
    if (roster_page == 1) return lineup_slot_open(team, slot) && slot < 9;
    if (roster_page == 0) {
        if (!lineup_slot_open(team, slot)) return 0;
        if (program_state == PS_PAUSE_LINEUP) return 1;
        const TeamLineup* l = store_lineup(team, roster_side);
        return l && slot >= 0 && slot < 10 && l->slot[slot] == SLOT_P;
    }
    return 0;
}

// Rejects a player already marked in the line-up or without a profile, then scans the other
// unmarked men with a profile, because the answer depends on who else is available. Marked men are
// skipped since they could not be chosen instead.
int pitcher_selectable(int team, uint16_t player) {
    if (!usable_player_id(player) || (player & 0x8000) || !player_of(player).profile) return 0;
    const uint16_t* roster = store_roster(team, roster_side);
    bool other_rested_starter = false, other_kind = false;
    if (roster)
        for (int s = 0; s < 25; ++s) {
            const uint16_t id = roster[s];
            if (!usable_player_id(id) || (id & 0x8000) || (id & PLAYER_ID_MASK) == (player & PLAYER_ID_MASK))
                continue;
            const PlayerRecord& p = player_of(id);
            if (!p.profile) continue;
            const uint8_t code = player_position_code(p.bytes);
            if (pitcher_code(code)) {
                // Only a starter with no rest days left counts as the rested alternative that can
                // block a tired one.
                if (rest_days(id) == 0) other_rested_starter = true;
            } else {
                other_kind = true;
            }
        }
    const uint8_t code = player_position_code(player_of(player).bytes);
    if (pitcher_code(code)) {
        if (game_mode == GM_EXHIBITION || is_all_star_game(game_mode, 0)) return 1;
        // A starter with 2 rest days is refused while another free starter has 0, but allowed when
        // all the others are tired too, so that the club is not left without a starter.
        if (rest_days(player) != 0 && other_rested_starter) return 0;
        // Outside the front end a starter also gives way while any free pitcher of another kind
        // remains.
        if (program_state != PS_FRONT_END && other_kind) return 0;
        return 1;
    }
    // Other pitchers cannot be chosen before a game, only once it is under way.
    return in_front_end_or_pre_match() ? 0 : 1;
}

// The sum is 122, so day 121 is the last that passes and day 122 is too late.
int before_trade_deadline() { return season_record.current_day < 0 + 30 + 61 + 31; }

void book_team(uint8_t* team, uint8_t* league) {
    *team = static_cast<uint8_t>(shown_team());
    *league = *team < 14 ? 0 : 1;
}

void roster_tab_place(int16_t* x, int16_t* y, int* frame, int* frame2, int index) {
    struct Tab { int16_t x, y; int frame, frame2; };
    static const Tab tabs[4][2] = {
        {{2, 95, 13, 39}, {2, 156, 17, 38}},
        {{607, 95, 12, 25}, {615, 156, 16, 24}},
        {{2, 216, 19, 39}, {2, 277, 23, 38}},
        {{607, 216, 18, 25}, {615, 277, 22, 24}},
    };
    // The masks keep both indexes inside the table. Page 2 with index 1 gives x 2, y 277 and
    // frames 23 and 38; even pages have their tabs at the left edge, odd pages at the right.
    const Tab& t = tabs[roster_page & 3][index & 1];
    *x = t.x, *y = t.y, *frame = t.frame, *frame2 = t.frame2;
}

// Call this after the item is drawn, since drawing would set the box again.
void clear_box_on_view_pages(MenuNode* node) {
    if (roster_page == 2 || roster_page == 3) clear_node_box(node);
}

// The type ranges are consecutive, so subtracting the first type gives the slot: type 82 is
// batting slot 3. List entries count from 1 instead, as nth_roster_player expects, so type 99 asks
// for the first position player and 115 for the first pitcher.
void draw_roster_item(const ItemDraw& d) {
    MenuNode* n = d.node;
    const int type = d.decl->type;
    const int team = shown_team();
    const uint8_t page = roster_page;
    if (type >= 79 && type <= 88) return draw_lineup_name(d, type - 79, team);
    if (type >= 89 && type <= 98) return draw_lineup_position(d, type - 89, team);
    if (type >= 99 && type <= 114) return draw_list_entry(d, type - 98, false, team);
    if (type >= 115 && type <= 127) return draw_list_entry(d, type - 114, true, team);
    if (type >= 132 && type <= 166) {
        const int slot = type - 132;
        const uint16_t* roster = store_roster(game_options.team1, roster_side);
        return moves_name(d, roster && slot < LEFT_MARKS ? roster[slot] : NO_PLAYER, slot, 35);
    }
    if (type >= 167 && type <= 202) {
        const int slot = type - 167;
        const uint16_t* list = right_roster();
        // A club's list is read for 33 slots at most, the free agents' list up to RIGHT_MARKS;
        // items beyond that get NO_PLAYER and are hidden.
        const bool in_range = list && (partner_is_club() ? slot < 33 : slot < RIGHT_MARKS);
        return moves_name(d, in_range ? list[slot] : NO_PLAYER, slot, 360);
    }
    switch (type) {
        case 73:
            if (program_state == PS_FRONT_END && before_trade_deadline() && page <= 1) {
                const int16_t shade = (d.shade == 1 || d.shade == -1) ? 8 : SHADE_NONE;
                place_item_sprite(n, COLOUR_OWN, shade, SET_MGBK, 35, 125, 6);
            } else {
                clear_node_box(n);
            }
            break;
        case 74:
            if (page == 0 || page == 2) book_picture(d, SET_MGBK, 27, 385, 354, false);
            else if (page == 1 || page == 3) book_picture(d, SET_MGBK, 28, 101, 355, false);
            else clear_node_box(n);
            break;
        case 75:
        case 76:
            if (page <= 3) {
                int16_t x, y;
                int frame, frame2;
                roster_tab_place(&x, &y, &frame, &frame2, type - 75);
                // The first frame carries the box and the second is only decoration, so a click is
                // tested against the first.
                book_picture(d, SET_MGBK, frame, x, y, true);
                decoration(SET_MGBK, frame2, x, y);
            } else {
                clear_node_box(n);
            }
            break;
        case 77:
            if (page >= 4 && page <= 11) {
                const bool first = page <= 7;
                static const int frames[2][4] = {{13, 15, 19, 21}, {12, 14, 18, 20}};
                static const int16_t ys[4] = {95, 156, 216, 277};
                // Pages 4-7 and 8-11 share the four heights: page 9 gives k 1, so frame 14 at x
                // 607, y 156.
                const int k = (page - 4) & 3;
                const int32_t x = first ? 1 : 607;
                book_picture(d, SET_MGBK, frames[first ? 0 : 1][k], x, ys[k], true);
                decoration(SET_MGBK, first ? 40 : 26, x, ys[k]);
            } else {
                clear_node_box(n);
            }
            break;
        case 78:
            if (game_options.team2 != NO_TEAM && page <= 3) book_picture(d, SET_MGBK, page <= 1 ? 10 : 11, 266, 44, true);
            else clear_node_box(n);
            break;
        case 302:
            if (program_state == PS_PAUSE_LINEUP && page == 0) book_picture(d, SET_MGBK, 30, 72, 299, true);
            else clear_node_box(n);
            break;
        case 128:
            // Needs exactly one active and one reserve player marked on the left and nobody on the
            // right.
            moves_button(d, 19, 53, 371, left_active_marked() == 1 && left_reserve_marked() == 1 && right_marked() == 0);
            break;
        case 129:
            // Needs at least one reserve marked, with no active player and nobody on the right.
            moves_button(d, 0, 179, 371, left_active_marked() == 0 && left_reserve_marked() >= 1 && right_marked() == 0);
            break;
        case 130:
            if (partner_is_club()) {
                const int l = left_active_marked() + left_reserve_marked();
                const int r = right_active_marked() + right_reserve_marked();
                // A trade takes one to five players from each side, and the two numbers need not
                // be equal.
                moves_button(d, 2, 380, 371, l >= 1 && l <= 5 && r >= 1 && r <= 5);
            } else {
                // Free agents need empty reserve slots, of which there are 8: with 6 filled, k is
                // 2 and one or two may be marked; with 8 filled the button stays grey. Marks on
                // the left also disable it.
                const int k = 8 - filled_reserve_slots();
                const int r = right_marked();
                moves_button(d, 3, 380, 371, left_active_marked() + left_reserve_marked() == 0 && r >= 1 && r <= k);
            }
            break;
        case 131:
            book_picture(d, SET_PLMV, 1, 485, 371, false);
            break;
        case 296:
            if (partner_is_club()) book_picture(d, SET_PLMV, game_options.trade_partner < 14 ? 5 : 4, 354, 50, true);
            else clear_node_box(n);
            break;
        case 297:
            if (partner_is_club()) {
                book_picture(d, SET_PLMV, 18, 612, 96, false);
            } else {
                decoration(SET_PLMV, 15, 364, 50);
                book_picture(d, SET_MGBK, 26, 610, 85, false);
            }
            break;
        case 298:
        case 299:
            if (game_options.trade_partner < CLUB_COUNT)
                book_picture(d, SET_PLMV, type == 298 ? 6 : 7, type == 298 ? 543 : 567, 36, true);
            else clear_node_box(n);
            break;
        case 203:
            // One item serves three dialogs: an offer on show takes precedence over the release
            // dialog, and the trade picture is the fallback.
            place_item_sprite(n, d.colour, d.shade, SET_PLMV, offer_on_show() ? 12 : moves_release_dialog ? 0 : 2, 181,
                              295);
            clear_box_if_dimmed(d.colour, d.shade, n);
            break;
        case 204:
            if (offer_on_show()) {
                place_item_sprite(n, COLOUR_GREY, d.shade, SET_PLMV, 13, 299, 295);
                clear_node_box(n);
            } else {
                place_item_sprite(n, d.colour, d.shade, SET_PLMV, 13, 299, 295);
                clear_box_if_dimmed(d.colour, d.shade, n);
            }
            break;
        case 205:
            place_item_sprite(n, d.colour, d.shade, SET_PLMV, 14, 419, 295);
            clear_box_if_dimmed(d.colour, d.shade, n);
            break;
        default:  // 206-208 and the unused types
            clear_node_box(n);
            break;
    }
}
