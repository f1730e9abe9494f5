#include "frontend/popups.h"

const char* popup_message;
