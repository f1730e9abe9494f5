#include "onfield/script_builtins.h"

void comment_add_clip(uint16_t) {}  // the ring is filled once the built-ins are
