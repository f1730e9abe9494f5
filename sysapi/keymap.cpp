/*
 * Turns SDL scancodes into Windows key codes and key-message parameters, and follows those
 * messages to keep a table of which keys are down or toggled. KeyFromScancode supplies the key,
 * KeyMessageParam packs it into an lParam, and NoteKeyMessage later unpacks the same bits to
 * update the table. CharForKey works apart from that table: it reads whatever state array the
 * caller passes. The table is a single static array without a lock, so its users must not touch it
 * from several threads at once.
 */
#include "sysapi/keymap.h"

#include <SDL.h>

namespace sysapi {

namespace {

// The scan code alone does not identify a key: Return and keypad Enter share 0x1C, and only ext
// tells them apart.
struct KeyRow {
    SDL_Scancode sc;
    UINT vk;      // with NumLock on, or the only code
    UINT vk_off;  // keypad keys with NumLock off; 0: same as vk
    BYTE scan;
    bool ext;
};

// VK_OEM_* punctuation codes of the US layout.
constexpr UINT kOemSemicolon = 0xBA, kOemPlus = 0xBB, kOemComma = 0xBC, kOemMinus = 0xBD,
               kOemPeriod = 0xBE, kOemSlash = 0xBF, kOemTilde = 0xC0, kOemOpen = 0xDB,
               kOemBackslash = 0xDC, kOemClose = 0xDD, kOemQuote = 0xDE;
constexpr UINT kVkClear = 0x0C, kVkSnapshot = 0x2C, kVkLWin = 0x5B, kVkRWin = 0x5C, kVkApps = 0x5D;

// Holds the keys whose codes follow no run; letters, digits and F1 to F10 are computed in
// KeyFromScancode. Keypad digits share scan codes with the navigation keys but are not extended,
// as with 0x47 for keypad 7 and Home.
const KeyRow kRows[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN, 0, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0, 0x0F, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0, 0x39, false},
    {SDL_SCANCODE_MINUS, kOemMinus, 0, 0x0C, false},
    {SDL_SCANCODE_EQUALS, kOemPlus, 0, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, kOemOpen, 0, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, kOemClose, 0, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, kOemBackslash, 0, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, kOemSemicolon, 0, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, kOemQuote, 0, 0x28, false},
    {SDL_SCANCODE_GRAVE, kOemTilde, 0, 0x29, false},
    {SDL_SCANCODE_COMMA, kOemComma, 0, 0x33, false},
    {SDL_SCANCODE_PERIOD, kOemPeriod, 0, 0x34, false},
    {SDL_SCANCODE_SLASH, kOemSlash, 0, 0x35, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0, 0x3A, false},
    {SDL_SCANCODE_F11, 0x7A, 0, 0x57, false},
    {SDL_SCANCODE_F12, 0x7B, 0, 0x58, false},
    {SDL_SCANCODE_PRINTSCREEN, kVkSnapshot, 0, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0, 0x46, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0, 0x45, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0, 0x52, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0, 0x47, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0, 0x49, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0, 0x53, true},
    {SDL_SCANCODE_END, VK_END, 0, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0, 0x51, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0, 0x4D, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0, 0x4B, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0, 0x50, true},
    {SDL_SCANCODE_UP, VK_UP, 0, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0, 0x1C, true},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, VK_END, 0x4F, false},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, VK_DOWN, 0x50, false},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, VK_NEXT, 0x51, false},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, VK_LEFT, 0x4B, false},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, kVkClear, 0x4C, false},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, VK_RIGHT, 0x4D, false},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, VK_HOME, 0x47, false},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, VK_UP, 0x48, false},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, VK_PRIOR, 0x49, false},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE, 0x53, false},
    {SDL_SCANCODE_APPLICATION, kVkApps, 0, 0x5D, true},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0, 0x2A, false},
    {SDL_SCANCODE_LALT, VK_MENU, 0, 0x38, false},
    {SDL_SCANCODE_LGUI, kVkLWin, 0, 0x5B, true},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0, 0x36, false},
    {SDL_SCANCODE_RALT, VK_MENU, 0, 0x38, true},
    {SDL_SCANCODE_RGUI, kVkRWin, 0, 0x5C, true},
};

// Set-1 scan codes of the letters A..Z and the digit row 1..9, 0.
const BYTE kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

BYTE g_state[256];

}  // namespace

KeyInfo KeyFromScancode(int sc, bool num_lock) {
    // SDL numbers the letters consecutively, so the offset gives the virtual key directly, but
    // scan codes follow the physical rows and need the table.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        int i = sc - SDL_SCANCODE_A;
        return {static_cast<UINT>('A' + i), kLetterScan[i], false};
    }
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) {
        int i = sc - SDL_SCANCODE_1;  // 1..9 then 0
        // SDL places 0 after 9, as the scan codes do: key 1 has i = 0 and scan 0x02, key 0 has i =
        // 9 and scan 0x0B.
        return {static_cast<UINT>(i == 9 ? '0' : '1' + i), static_cast<BYTE>(0x02 + i), false};
    }
    // The run stops at F10, scan 0x44, because F11 and F12 jump to 0x57 and 0x58 and so have rows
    // in the table.
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
        int i = sc - SDL_SCANCODE_F1;
        return {static_cast<UINT>(VK_F1 + i), static_cast<BYTE>(0x3B + i), false};
    }
    for (const KeyRow& r : kRows) {
        if (r.sc != sc) continue;
        // Keypad 7 with NumLock off becomes VK_HOME but keeps its non-extended scan code. Rows
        // with vk_off 0, such as keypad divide, ignore NumLock.
        UINT vk = (!num_lock && r.vk_off) ? r.vk_off : r.vk;
        return {vk, r.scan, r.ext};
    }
    return {0, 0, false};
}

LPARAM KeyMessageParam(const KeyInfo& key, bool down, bool was_down, bool alt) {
    // Right arrow, scan 0x4D and extended, gives 0x014D0001 on a first press and 0xC14D0001 on
    // release.
    uint32_t lp = 1u | static_cast<uint32_t>(key.scan) << 16;
    if (key.extended) lp |= 1u << 24;
    if (alt) lp |= 1u << 29;
    // A release implies the key was down, so bit 30 is set then whatever was_down says.
    if (was_down || !down) lp |= 1u << 30;
    if (!down) lp |= 1u << 31;
    return static_cast<LPARAM>(lp);
}

BYTE* KeyboardState() { return g_state; }

void NoteKeyMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_KEYDOWN && msg != WM_KEYUP && msg != WM_SYSKEYDOWN && msg != WM_SYSKEYUP) return;
    const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    const uint32_t bits = static_cast<uint32_t>(lp);
    // The mask keeps the index inside the 256-entry table.
    const UINT vk = static_cast<UINT>(wp & 0xFF);
    auto set = [&](UINT k) {
        if (down) {
            // Auto-repeat arrives with 0x80 already set and so leaves the toggle alone. NumLock is
            // left out because NoteNumLock sets its toggle, and flipping it here as well would put
            // the two out of step.
            if (!(g_state[k] & 0x80) && k != VK_NUMLOCK) g_state[k] ^= 1;  // a fresh press flips the toggle
            g_state[k] |= 0x80;
        } else {
            g_state[k] &= 0x7F;
        }
    };
    set(vk);
    const bool ext = bits & (1u << 24);
    // The generic code is already updated; these lines also update the left or right one. Right
    // Shift is not an extended key, so its scan code 0x36 decides, while Ctrl and Alt go by the
    // extended bit.
    if (vk == VK_SHIFT) set(((bits >> 16) & 0xFF) == 0x36 ? VK_RSHIFT : VK_LSHIFT);
    if (vk == VK_CONTROL) set(ext ? VK_RCONTROL : VK_LCONTROL);
    if (vk == VK_MENU) set(ext ? VK_RMENU : VK_LMENU);
}

// Replaces the toggle but keeps the down bit, so it may be called while NumLock is held.
void NoteNumLock(bool on) { g_state[VK_NUMLOCK] = static_cast<BYTE>((g_state[VK_NUMLOCK] & 0x80) | (on ? 1 : 0)); }

void ReleaseHeldKeys() {
    for (BYTE& b : g_state) b &= 0x7F;
}

int CharForKey(UINT vk, const BYTE* state) {
    const bool shift = state[VK_SHIFT] & 0x80;
    const bool ctrl = state[VK_CONTROL] & 0x80;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives a control character, whatever Shift and CapsLock say: Ctrl+C is
        // 67 - 65 + 1 = 3.
        if (ctrl) return static_cast<int>(vk - 'A' + 1);
        // Shift and CapsLock cancel each other, so both together give a small letter.
        bool upper = shift != static_cast<bool>(state[VK_CAPITAL] & 1);
        return static_cast<int>(upper ? vk : vk + 32);
    }
    // Past the letters, Ctrl suppresses the character, even for Return and Tab.
    if (ctrl) return 0;
    // The string is indexed by digit, starting at 0: Shift+2 picks entry 2, '@'.
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<int>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<int>('0' + (vk - VK_NUMPAD0));
    switch (vk) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return '\r';
        case VK_BACK: return '\b';
        case VK_TAB: return '\t';
        case VK_ESCAPE: return 0x1B;
        case VK_MULTIPLY: return '*';
        case VK_ADD: return '+';
        case VK_SUBTRACT: return '-';
        case VK_DECIMAL: return '.';
        case VK_DIVIDE: return '/';
        case kOemSemicolon: return shift ? ':' : ';';
        case kOemPlus: return shift ? '+' : '=';
        case kOemComma: return shift ? '<' : ',';
        case kOemMinus: return shift ? '_' : '-';
        case kOemPeriod: return shift ? '>' : '.';
        case kOemSlash: return shift ? '?' : '/';
        case kOemTilde: return shift ? '~' : '`';
        case kOemOpen: return shift ? '{' : '[';
        case kOemBackslash: return shift ? '|' : '\\';
        case kOemClose: return shift ? '}' : ']';
        case kOemQuote: return shift ? '"' : '\'';
        default: return 0;
    }
}

}  // namespace sysapi
