// Test hooks of the window side of sysapi: events go in as real SDL events
// and come out of the message pump as messages.
#pragma once
#include "sysapi/win_window.h"

namespace sysapi_test {

// Keyboard modifier bits of injected key events (SDL's values).
constexpr unsigned kModShift = 0x0001;
constexpr unsigned kModCtrl = 0x0040;
constexpr unsigned kModAlt = 0x0100;
constexpr unsigned kModNumLock = 0x1000;
constexpr unsigned kModCapsLock = 0x2000;

// A key by its USB HID usage number (SDL scancode: 'A' is 4, Enter 40,
// keypad 7 is 95), sent to the focus window.
bool InjectKey(int scancode, bool down, unsigned mods = 0, bool repeat = false);
// Mouse events in client coordinates of a shown top-level window;
// buttons is a set of MK_LBUTTON, MK_RBUTTON, MK_MBUTTON.
bool InjectMouseMove(HWND wnd, int x, int y, unsigned buttons = 0);
enum class MouseButton { Left, Right, Middle };
bool InjectMouseButton(HWND wnd, MouseButton button, bool down, int x, int y);
enum class WinEvent { Minimize, Restore, FocusGained, FocusLost, Close };
bool InjectWindowEvent(HWND wnd, WinEvent event);

// Empties the queue, the quit flag, the keyboard state and the mouse buttons.
void ResetMessages();
void DestroyAllWindows();

void SetMousePresent(bool present);
// The screen point of the last SetCursorPos.
POINT PlacedCursor();
void SetDesktopSize(int width, int height);
int CursorShowCount();
bool CursorHidden();

void SetCoInitializeFails(bool fail);
int CoInitializeCount();
int ConsoleAllocations();

}  // namespace sysapi_test
