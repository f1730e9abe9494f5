#include "frontend/record_screen.h"

uint8_t record_book_page;
