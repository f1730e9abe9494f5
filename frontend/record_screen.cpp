#include "frontend/record_screen.h"

#include "frontend/menu.h"
#include "frontend/pictures.h"
#include "frontend/transitions.h"
#include "league/record_book.h"

uint8_t record_book_page;

namespace {

const char* const page_pictures[4] = {"pix\\REC_USER.PCX", "pix\\REC_TATR.PCX", "pix\\RECASEAS.PCX",
                                      "pix\\RECNSEAS.PCX"};

void show_page_picture() { pcx_to_bkgnd(page_pictures[record_book_page < 4 ? record_book_page : 0], 0); }

}  // namespace

void show_record_page() {
    show_page_picture();
    draw_record_book_page();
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
    record_book_page = 0;
    show_page_picture();
    menu_clear_all();
    build_menu(current_menu, &menu_nodes);
    draw_record_book_page();
}
