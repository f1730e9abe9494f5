#include "onfield/umpires.h"

void umpire_update(Actor*) {}  // the umpires stand until their calls are built
