// The record book screen.
#pragma once
#include <cstdint>

extern uint8_t record_book_page;  // 0..3

// The record book screen.
void open_records();
