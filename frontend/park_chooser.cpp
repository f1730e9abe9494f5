#include "frontend/park_chooser.h"

uint8_t park_picture_shown;
