/*
 * Prepares the state of a new season, returns to the main menu, and runs the slot pages on which a
 * season is loaded or saved. An opener sets the saving flag and hands open_slot_screen a list, a
 * first item type and an action; these stay in statics, and build_slot_screen makes the page from
 * them, so it must not run first. draw_save_slot_item then paints a slot from its summary in
 * prefs_head, where the saving flag decides what becomes of an empty slot.
 */
#include "frontend/season_slots.h"

#include <cstddef>
#include <cstring>

#include "foundation/options.h"
#include "frontend/calendar.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/transitions.h"
#include "frontend/next_game.h"
#include "frontend/preferences.h"
#include "frontend/season_hub.h"
#include "frontend/season_items.h"
#include "league/record_book.h"
#include "league/season.h"
#include "engine/platform/memory.h"
#include "foundation/blit.h"
#include "foundation/display.h"
#include "foundation/fatal.h"
#include "foundation/panels.h"
#include "foundation/sprites.h"
#include "frontend/item_draw.h"
#include "frontend/item_helpers.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/surfaces.h"
#include "frontend/text.h"
#include "league/saved_games.h"
#include <cstdio>

void reset_season_stats() { Init_Stats_For_Season(); }

void setup_new_season() {
    season_unsaved = 0;
    season_record.end_shown = 0;
    std::memset(season_record.game_choice_flags, 0, sizeof season_record.game_choice_flags);
    game_options.human_players = 1;
    game_mode = GM_SEASON;
    program_state = PS_FRONT_END;
    roster_side = 0;
    sync_calendar_month();
    PlayoffBracket& b = season_record.playoff_bracket;
    b.human_out = 0;
    b.season_over = 0;
    season_record.last_offer_day = -4;
    // The slots, champions and final winner undecided; seeds, series, shown and clinched
    // flags cleared, so the new season seeds its bracket afresh.
    auto* bytes = reinterpret_cast<uint8_t*>(&b);
    // Both fills depend on the order of the bracket's fields. What is declared before human_out
    // gets NO_TEAM in each byte, so a field moved across that point changes its reset value.
    std::memset(bytes, NO_TEAM, offsetof(PlayoffBracket, human_out));
    // Zeroes from seed_wins up to, but not including, unused; a field added after unused would
    // keep its value from the last season.
    std::memset(bytes + offsetof(PlayoffBracket, seed_wins), 0,
                offsetof(PlayoffBracket, unused) - offsetof(PlayoffBracket, seed_wins));
    set_next_opponent();
    // The lists follow the first team's league, so game_options.team1 must already hold the user's
    // club.
    fill_category_lists();
    reset_ballot_marks();
    clear_season_leaders();
}

void back_to_main_menu() {
    game_mode = 0;
    menu_player = 1;
    show_menu(menu_main, 0, 1);
}

void back_to_main_menu_zoomed() {
    run_transition(0, 0, 1, ZOOM_OUT, 1, 7);
    back_to_main_menu();
}

// ---- The slot screens ----

uint32_t slot_screen_saving;

namespace {

MenuList slot_list;
uint16_t slot_first_type;
MenuAction slot_action;

void load_chosen_slot() { load_season_slot(menu_season_hub); }
void save_chosen_slot() { save_season_between_games(menu_choice, menu_season_hub); }

constexpr MenuItemDecl build_step(MenuAction a, uint8_t param = 0, uint16_t state = 0) {
    return MenuItemDecl{TYPE_BUILD_ACTION, state, nullptr, a, nullptr, nullptr, 0, 0, param};
}

// The last step passes 43, the type of the first slot item, which build_slot_screen adds only
// after this list is built. An empty entry ends the list.
const MenuItemDecl load_items[] = {
    build_step(set_help_id, 1),
    MenuItemDecl{1, NODE_LABEL, "RESUME SEASON", nullptr, nullptr, nullptr, 0, 176, 0},
    MenuItemDecl{331, NODE_PLAIN, nullptr, slot_screen_back, menu_season, nullptr, 0, 0, 0},
    build_step(set_cursor_start, 0, 43),
    {},
};
const MenuItemDecl save_items[] = {
    build_step(set_help_id, 1),
    MenuItemDecl{1, NODE_LABEL, "SAVE SEASON", nullptr, nullptr, nullptr, 0, 176, 0},
    MenuItemDecl{331, NODE_PLAIN, nullptr, slot_screen_back, menu_season_hub, nullptr, 0, 60, 0},
    build_step(set_cursor_start, 0, 43),
    {},
};

}  // namespace

const MenuItemDecl* const menu_load_season[] = {load_items, nullptr};
const MenuItemDecl* const menu_save_season[] = {save_items, nullptr};

void open_slot_screen(MenuList list, uint16_t first_type, MenuAction action) {
    slot_list = list;
    slot_first_type = first_type;
    slot_action = action;
    label_zoom_swap();
    pcx_to_bkgnd("pix\\slots.pcx", 0);
    build_slot_screen();
}

void build_slot_screen() {
    refresh_shell_screen();
    menu_clear_all();
    build_menu_nodes(slot_list, &menu_nodes);
    read_season_dir();
    // The item's type selects the summary to draw and its parameter carries the slot number: with
    // first type 43, slot 2 becomes item 45 with parameter 2.
    for (int slot = 0; slot < SEASON_SAVE_SLOTS; ++slot)
        add_heap_menu_item(static_cast<uint16_t>(slot_first_type + slot), NODE_PLAIN, static_cast<uint8_t>(slot),
                           slot_action, &menu_nodes);
    hide_pointer();
    layout_and_draw_menu(menu_nodes.head);
}

void slot_screen_back() {
    run_transition(0, 0, 1, ZOOM_OUT, 1, 7);
    pcx_to_bkgnd("pix\\qkmow.pcx", 0);
    set_transition(0, 0, 1, ZOOM_IN, 1, 6);
    show_current_menu();
}

void open_load_season() {
    // Set before the page opens, because drawing the items already reads it.
    slot_screen_saving = 0;
    open_slot_screen(menu_load_season, 43, load_chosen_slot);
}

void open_save_season() {
    slot_screen_saving = 1;
    open_slot_screen(menu_save_season, 43, save_chosen_slot);
}

void draw_save_slot_item(const ItemDraw& d) {
    MenuNode* n = d.node;
    const int type = d.decl->type;
    // Types 43 and up index one table of summaries: 43 is entry 0, and 47, the first exhibition
    // slot, is entry 4.
    const SaveSlotSummary& s = prefs_head.slots[type - 43];
    const int style = game_options.ScreenMode == 1 ? 1 : 4;
    // While saving, an empty slot keeps its box so that it can be chosen for a new save; while
    // loading, the box is cleared since there is nothing to load.
    if (s.team1 == SLOT_EMPTY) {
        draw_unused_slot(n == hot_node ? 255 : COLOUR_GREY, n, style);
        if (!slot_screen_saving) clear_node_box(n);
        return;
    }
    const int16_t left = n->left, top = n->top;
    // A stored number outside the teams draws no logo, and the second logo is drawn only together
    // with the first.
    const bool team1 = s.team1 < TEAM_COUNT, team2 = s.team2 < TEAM_COUNT;
    lock_shell_surface(SHELL_BACK);
    // The pixels are null when the surface could not be locked. The unlock below still has to run,
    // as the lock was counted either way.
    if (shell_pixels) {
        const SpriteSet& logos = sprite_sets[SET_LOGOS];
        if (team1 && logos.frames && s.team1 + 30 < logos.frame_count)
            draw_sprite_ex(&shell_surface_frame, left, top, &logos.frames[s.team1 + 30], 160, 80, 0, COLOUR_OWN,
                           BLIT_NO_HUE, d.shade, 0, menu_palette16);
        draw_thick_frame(&shell_surface_frame, 255, menu_palette16, left, top, left + 160, top + 80);
    }
    unlock_shell_surface(SHELL_BACK);
    // Only the season slots 43-46 show a date and a record. The month test keeps the index within
    // the seven names.
    if (type <= 46 && s.month <= 6) {
        static const char* const months[7] = {"April", "May", "June", "July", "Aug.", "Sept.", "Oct."};
        char line[48];
        std::snprintf(line, sizeof line, "%s %d  %d-%d", months[s.month], s.day, s.wins, s.losses);
        // Centres the line in the 160-pixel frame: a text 100 wide starts 30 to the right of its
        // left edge.
        const int32_t x = left + 80 - shell_text_width(line, style) / 2;
        draw_text_at(style, x + 1, top + 66, COLOUR_SHADOW, line);
        draw_text_at(style, x, top + 65, d.colour, line);
    }
    if (team1) {
        lock_shell_surface(SHELL_BACK);
        draw_frame(left + 20, top + 20, s.team1 + 30, SET_LOGOS);
        if (team2) draw_frame(left + 160 - 20, top + 20, s.team2 + 30, SET_LOGOS);
        unlock_shell_surface(SHELL_BACK);
    }
    set_node_box(n, left, top, static_cast<int16_t>(left + 160), static_cast<int16_t>(top + 80));
}
