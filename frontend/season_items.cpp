/*
 * Draws the items of the home run derby, league leaders and all-star ballot screens, and passes
 * calendar and save-slot items on to their own modules. draw_data_item picks a family by type, and
 * the declaration's param usually tells which row or cell is meant. For the ballot,
 * fill_category_lists writes the candidates and reset_ballot_marks the starting votes, which
 * draw_ballot_item then reads through ballot_cell. Items that are empty or cannot be chosen lose
 * their box after drawing.
 */
#include "frontend/season_items.h"
#include "frontend/season_slots.h"

#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "frontend/ballot.h"
#include "frontend/calendar.h"
#include "frontend/derby.h"
#include "frontend/item_draw.h"
#include "frontend/credits.h"
#include "frontend/item_helpers.h"
#include "frontend/leaders_screen.h"
#include "frontend/names.h"
#include "frontend/preferences.h"
#include "frontend/menu.h"
#include "frontend/text.h"
#include "league/players.h"
#include "league/trades.h"

namespace {

constexpr uint16_t NONE = 0xFFFF;

// Null means no such player, and callers then hide the item; a player without a name gives "" and
// is still drawn.
const char* name_of(uint16_t id) {
    if (id == NONE || !is_player_id(id)) return nullptr;
    return player_of(id).name ? player_of(id).name : "";
}

int16_t text_colour(int16_t colour) { return colour == COLOUR_OWN ? COLOUR_SHADOW : colour; }

// FILL, CLEAR and BEGIN: capsules centred on x 480.
void derby_capsule(const ItemDraw& d, const char* text, int32_t y, bool greyed) {
    const int16_t colour = greyed ? COLOUR_GREY : d.colour;
    // The bracket glyphs are the capsule's ends, so their widths count towards the centring: with
    // 100 pixels in all, the capsule starts at x 430.
    const int32_t ends = glyph_advance('[', style_fonts[0]) + glyph_advance(']', style_fonts[0]);
    draw_capsule_button(colour, d.node, 480 - (ends + shell_text_width(text, 0)) / 2, y, text, 0);
    if (greyed) clear_node_box(d.node);
}

void draw_derby_item(const ItemDraw& d) {
    MenuNode* n = d.node;
    const int i = d.decl->param;
    const int chosen = count_derby_hitters();
    switch (d.decl->type) {
        case 269: {
            const char* name = i < 25 ? name_of(derby_candidates[i]) : nullptr;
            if (!name) return clear_node_box(n);
            int16_t colour = text_colour(d.colour);
            // A candidate already chosen is greyed and loses his box, so he cannot be picked
            // twice.
            if (is_derby_hitter(derby_candidates[i])) colour = COLOUR_GREY;
            draw_text_with_box(n, name, colour, 165 - shell_text_width(name, 4) / 2, 71 + 16 * i, 4);
            if (colour == COLOUR_GREY) clear_node_box(n);
            return;
        }
        case 270: {
            const char* name = i < 8 ? name_of(derby_hitters[0][i]) : nullptr;
            if (!name) return clear_node_box(n);
            draw_text_with_box(n, name, text_colour(d.colour), 440, 120 + 16 * i, 4);
            return;
        }
        case 271:
            if (i >= 8 || derby_hitters[0][i] == NONE) return clear_node_box(n);
            place_item_sprite(n, d.colour, SHADE_NONE, SET_DERBY, human_hitter[i] ? 12 : 4, 396, 120 + 16 * i);
            return;
        // With 4 places and 2 hitters chosen, FILL and CLEAR are live and BEGIN is grey; at 4
        // chosen FILL greys and BEGIN comes alive.
        case 260: return derby_capsule(d, "FILL", 285, chosen >= derby_players);
        case 261: return derby_capsule(d, "CLEAR", 325, chosen == 0);
        case 263: return derby_capsule(d, "BEGIN", 365, chosen < derby_players);
        default: clear_node_box(n);
    }
}

void centred_text_with_box(MenuNode* n, const char* text, int16_t colour, int32_t x, int32_t y, int style) {
    draw_text_with_box(n, text, colour, x - shell_text_width(text, style) / 2, y, style);
}

void draw_leaders_item(const ItemDraw& d) {
    MenuNode* n = d.node;
    const int type = d.decl->type;
    if (type == 219) return centred_text_with_box(n, leaders_batting ? "BATTING" : "PITCHING", d.colour, 320, 65, 5);
    if (type == 220) return draw_text_with_box(n, leaders_group_name(), d.colour, 10, 83, 5);
    if (type >= 223 && type <= 234) {
        const int k = type - 223;
        // The sorted column shows in colour 123, or in 238 when the item's state already uses 123,
        // so that the state change stays visible.
        const int16_t colour = k == leaders_column ? (d.colour == 123 ? 238 : 123) : d.colour;
        return draw_leaders_heading(n, k, colour);
    }
    if (type >= 235 && type <= 249) {
        const int k = type - 235;
        draw_leaders_row_name(n, k, d.colour);
        // Row names can be picked only while the filter lists clubs (3 to 5). With filters 4 and 5
        // the fifteenth row loses its box as well.
        const bool clubs = leaders_filter >= 3 && leaders_filter <= 5;
        if (!clubs || (leaders_filter != 3 && k == 14)) clear_node_box(n);
        return;
    }
    const bool greyed = leaders_page_disabled(type);
    centred_text_with_box(n, type == 300 ? "LAST 15" : "NEXT 15", greyed ? COLOUR_GREY : d.colour, 320, d.decl->pos,
                          5);
    if (greyed) clear_node_box(n);
}

void draw_ballot_item(const ItemDraw& d) {
    MenuNode* n = d.node;
    const BallotState& b = ballot_state;
    switch (d.decl->type) {
        case 278: {
            const char* text = b.ballot_page == 2 ? (b.ballot_second ? "CHOICE 2" : "CHOICE 1")
                                                  : (b.ballot_second ? "BACK-UPS" : "STARTERS");
            const int32_t ends = glyph_advance('[', style_fonts[0]) + glyph_advance(']', style_fonts[0]);
            draw_capsule_button(d.colour, n, 320 - (ends + shell_text_width(text, 0)) / 2, 80, text, 0);
            return;
        }
        case 279: {
            int column, row, list, mark;
            ballot_cell(d.decl->param, &column, &row, &list, &mark);
            // Tests what ballot_cell returns before it is used as an index. Row 14 is exempt from
            // the empty test because fill_category_lists leaves it NONE, yet its mark must still
            // be drawn.
            if (list >= BALLOT_CATEGORIES || mark >= BALLOT_PICKS || column > 3 ||
                (row < 14 && b.ballot_candidates[list][row] == NONE))
                return clear_node_box(n);
            // Finds the same category's mark in the other choice: mark 3 pairs with 3 +
            // BALLOT_CATEGORIES and back. A row taken by the other choice is greyed, so one
            // candidate cannot get both votes.
            const int other = mark >= BALLOT_CATEGORIES ? mark - BALLOT_CATEGORIES : mark + BALLOT_CATEGORIES;
            const bool greyed = b.ballot_picks[other] == row;
            const int frame = greyed || b.ballot_picks[mark] == row ? 0 : 1;
            place_item_sprite(n, greyed ? COLOUR_GREY : d.colour, SHADE_NONE, SET_BLLT, frame, 48 + 145 * column,
                              146 + 16 * row);
            if (greyed) clear_node_box(n);
            return;
        }
        default: {  // 284: a player of the write-in club's roster
            const int slot = d.decl->param;
            const uint16_t* roster = store_roster(ballot_team, roster_side);
            const uint16_t id = roster && slot < 33 ? roster[slot] : NONE;
            if (!is_player_id(id) || (id & PLAYER_ID_MASK) == EMPTY_SLOT_ID) return clear_node_box(n);
            char name[NAME_BUFFER];
            const char* full = player_of(id).name;
            fit_name_to_width(full ? full : "", name, 4, 120);
            const bool pitcher = has_pitcher_profile(id) != 0;
            // Greys players of the wrong kind for the page, pitchers against fielders, and those
            // already listed in any category. The id is masked because the lists are compared with
            // it exactly.
            const bool greyed = pitcher != (ballot_pitcher_page != 0) || player_on_ballot(id & PLAYER_ID_MASK);
            draw_text_with_box(n, name, greyed ? COLOUR_GREY : text_colour(d.colour), 360 + 117 * (slot % 2),
                               74 + 18 * (slot / 2), 4);
            if (greyed) clear_node_box(n);
        }
    }
}

}  // namespace

int is_derby_hitter(uint16_t id) {
    // Empty places hold NONE, so without this test NONE would match one and count as chosen.
    if (id == NONE) return 0;
    for (int k = 0; k < derby_players && k < 8; ++k)
        if (derby_hitters[0][k] == id) return 1;
    return 0;
}

int count_derby_hitters() {
    int count = 0;
    // Empty places may lie between chosen ones, so all places in use are counted rather than
    // stopping at the first gap.
    for (int k = 0; k < derby_players && k < 8; ++k) count += derby_hitters[0][k] != NONE;
    return count;
}

void reset_ballot_marks() {
    // First choices start on row 0 and second choices on row 1, so the two marks of a category
    // never begin on the same row.
    for (int m = 0; m < BALLOT_PICKS; ++m) ballot_state.ballot_picks[m] = m < BALLOT_CATEGORIES ? 0 : 1;
}

// Nothing is checked here, so the caller must test the ranges. Column 1 on ballot page 2 gives
// list 9, and for the second choice the mark is 9 + BALLOT_CATEGORIES.
void ballot_cell(int index, int* column, int* row, int* list, int* mark) {
    *column = index / BALLOT_CANDIDATES;
    *row = index % BALLOT_CANDIDATES;
    *list = *column + 4 * ballot_state.ballot_page;
    *mark = *list + (ballot_state.ballot_second == 1 ? BALLOT_CATEGORIES : 0);
}

int player_on_ballot(uint16_t id) {
    for (const auto& list : ballot_state.ballot_candidates)
        for (uint16_t c : list)
            if (c == id) return 1;
    return 0;
}

// For each category takes one player from each of the 14 clubs in team1's league, then sorts those
// 14 by asking for the best, second best and so on among them.
void fill_category_lists() {
    static constexpr uint8_t position[BALLOT_CATEGORIES] = {7, 8, 10, 9, 6, 13, 12, 11, 3, 3, 3, 5};
    // Position 3 has three categories, so ranks 0, 1 and 2 put each club's first, second and third
    // man there into different lists.
    static constexpr uint8_t rank[BALLOT_CATEGORIES] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0};
    // The leagues are blocks of 14 clubs: team 16 gives first 14, so clubs 14 to 27 are read.
    const int first = game_options.team1 < 14 ? 0 : 14;
    for (int k = 0; k < BALLOT_CATEGORIES; ++k) {
        uint16_t* list = ballot_state.ballot_candidates[k];
        uint16_t candidates[15];
        for (int t = 0; t < 14; ++t) {
            uint16_t roster[34];
            get_team_roster(first + t, roster);
            const int id = best_player_for_position(roster, position[k], 1, rank[k]);
            candidates[t] = id < 0 ? NONE : static_cast<uint16_t>(id);
        }
        // The candidates are passed on in place of a roster, so they need an end mark after the 14
        // entries.
        candidates[14] = TRADE_LIST_END;
        for (int r = 0; r < 14; ++r) {
            const int id = best_player_for_position(candidates, position[k], 1, r);
            list[r] = id < 0 ? NONE : static_cast<uint16_t>(id);
        }
        // The last row starts empty, as no club supplies a candidate for it.
        list[14] = NONE;
    }
}

void draw_data_item(const ItemDraw& d) {
    const int type = d.decl->type;
    if (type == 260 || type == 261 || type == 263 || (type >= 269 && type <= 271)) return draw_derby_item(d);
    if ((type >= 219 && type <= 249) || type == 300 || type == 301) return draw_leaders_item(d);
    if (type == 278 || type == 279 || type == 284) return draw_ballot_item(d);
    if (type == 27) {
        // The opponent is only shown, so any box is removed once it is drawn.
        draw_game_opponent(d.node, d.decl->param, d.shade);
        return clear_node_box(d.node);
    }
    if (type == 259) {
        // Marks with a param below 200 take the item's shade; from 200 on they are drawn unshaded.
        if (d.decl->param < 200) return draw_game_mark(d.node, d.decl->param, d.colour, d.shade);
        return draw_game_mark(d.node, d.decl->param, d.colour, SHADE_NONE);
    }
    if (type >= 43 && type <= 50) return draw_save_slot_item(d);
    clear_node_box(d.node);  // the families still to come
}
