/*
 * Shows the record book, four pages of pictures and figures, inside the menu system. Opening it
 * settles which item list is current, resets the page to the first, paints the picture, builds the
 * nodes and draws the figures. After that the arrow handlers move record_book_page by one within 0
 * to 3 and repaint picture, figures and items. The season and exhibition lists differ only in the
 * menu their back item names.
 */
#include "frontend/record_screen.h"

#include "foundation/options.h"
#include "frontend/controller_sides.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/season_hub.h"
#include "frontend/transitions.h"
#include "league/record_book.h"

uint8_t record_book_page;

namespace {

const char* const page_pictures[4] = {"pix\\REC_USER.PCX", "pix\\REC_TATR.PCX", "pix\\RECASEAS.PCX",
                                      "pix\\RECNSEAS.PCX"};

// A page outside 0 to 3 falls back to the first picture, so the array is never read past its end.
void show_page_picture() { pcx_to_bkgnd(page_pictures[record_book_page < 4 ? record_book_page : 0], 0); }

constexpr MenuItemDecl action(MenuAction a, uint8_t param = 0, uint16_t state = 0) {
    return MenuItemDecl{TYPE_BUILD_ACTION, state, nullptr, a, nullptr, nullptr, 0, 0, param};
}

#define RECORD_ITEMS(back_to)                                                                       \
    action(set_help_id, 1),                                                                         \
        MenuItemDecl{331, NODE_PLAIN, nullptr, back_with_main_background, back_to, nullptr, 0, 60, 0}, \
        MenuItemDecl{216, NODE_PLAIN, nullptr, next_record_page, nullptr, nullptr, 0, 0, 0},           \
        MenuItemDecl{217, NODE_PLAIN, nullptr, previous_record_page, nullptr, nullptr, 0, 0, 0},       \
        action(set_cursor_start, 0, 216), {}

const MenuItemDecl season_items[] = {RECORD_ITEMS(menu_season_hub)};
const MenuItemDecl exhibition_items[] = {RECORD_ITEMS(menu_exhibition)};
#undef RECORD_ITEMS

}  // namespace

const MenuItemDecl* const menu_records_season[] = {season_items, nullptr};
const MenuItemDecl* const menu_records_exhibition[] = {exhibition_items, nullptr};

void show_record_page() {
    show_page_picture();
    draw_record_book_page();
    // The items go on last, over the new picture and figures; with no nodes built there is nothing
    // to redraw.
    if (menu_nodes.head) menu_redraw(menu_nodes.head);
}

void next_record_page() {
    if (record_book_page >= 3) return;
    ++record_book_page;
    show_record_page();
}

void previous_record_page() {
    if (record_book_page == 0) return;
    --record_book_page;
    show_record_page();
}

void open_records() {
    run_transition(0, 0, 1, ZOOM_OUT, 1, 7);
    // The hub's and the exhibition menu's RECORDS: the list of the road it came by.
    if (current_menu != menu_records_season && current_menu != menu_records_exhibition)
        current_menu = game_mode == GM_SEASON ? menu_records_season : menu_records_exhibition;
    // Reset before show_page_picture, which picks its picture by this number.
    record_book_page = 0;
    show_page_picture();
    menu_clear_all();
    build_menu(current_menu, &menu_nodes);
    draw_record_book_page();
}
