// Internal to sysapi: what the message pump asks of the input side.
#pragma once
#include "sysapi/win_input.h"

namespace sysapi {

// Runs the calling thread's keyboard hooks for a key message leaving the
// queue (removed) or looked at in place.
void RunKeyboardHooks(UINT msg, WPARAM wp, LPARAM lp, bool removed);

}  // namespace sysapi
