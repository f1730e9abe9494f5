// Internal to sysapi: SDL scancodes to Windows virtual keys, key-message
// parameters, the keyboard state table and the characters of key presses.
#pragma once
#include "sysapi/win_window.h"

namespace sysapi {

struct KeyInfo {
    UINT vk;        // 0: not a key Windows reports
    BYTE scan;      // PC scan code (set 1)
    bool extended;  // lParam bit 24
};

// The key of an SDL scancode; num_lock chooses the numeric keypad's digits
// over its navigation keys.
KeyInfo KeyFromScancode(int sdl_scancode, bool num_lock);

// lParam of a key message: repeat count 1, scan code, extended bit,
// context bit (Alt held), previous state and transition.
LPARAM KeyMessageParam(const KeyInfo& key, bool down, bool was_down, bool alt);

// The thread's keyboard state as GetKeyboardState gives it: 0x80 down,
// bit 0 the toggle. Updated as key messages leave the queue.
BYTE* KeyboardState();
void NoteKeyMessage(UINT msg, WPARAM wp, LPARAM lp);
// NumLock's toggle follows the keyboard's own lock state of each key event.
void NoteNumLock(bool on);
// Every key counts as up (toggles stay).
void ReleaseHeldKeys();

// The character a key press types with the given state, or 0.
int CharForKey(UINT vk, const BYTE* state);

}  // namespace sysapi
