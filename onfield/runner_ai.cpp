#include "onfield/runner_ai.h"

void runner_ai_step() {}  // the decisions come with the base runners
