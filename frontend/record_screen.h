// The record book screen.
#pragma once
#include <cstdint>

extern uint8_t record_book_page;  // 0..3

// RECORDS of the hub or the exhibition menu: the screen in current_menu on its first page.
void open_records();
// The arrows: one page on or back, nothing past the ends.
void next_record_page();
void previous_record_page();
// The page's picture, its figures, and the items drawn again.
void show_record_page();

struct MenuItemDecl;
extern const MenuItemDecl* const menu_records_season[];
extern const MenuItemDecl* const menu_records_exhibition[];
