// The multimedia joystick functions on SDL's joystick API. Each stick keeps
// an id of its own while SDL's device indices shift, and a stick that is
// plugged back in returns under the id it had. A pad that SDL's controller
// database knows reports its buttons and axes in the mapping's order (south,
// east, west, north, shoulders, back, start, ...), only those it has, and its
// D-pad as the point-of-view hat.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "sysapi/sysapi_input_test.h"
#include "sysapi/win_input.h"
#include "sysapi/window_internal.h"

namespace {

constexpr UINT kIds = 16;
constexpr int kAxes = 6;        // X, Y, Z, R, U, V
constexpr int kMaxButtons = 32;
constexpr int kCentredBand = 32767 / 5;  // a stick this close to its rest counts as centred

struct Slot {
    bool used = false;  // the id belongs to a stick model
    SDL_JoystickGUID guid{};
    SDL_Joystick* joy = nullptr;  // null while unplugged
    SDL_JoystickID instance = -1;
    SDL_GameController* pad = nullptr;  // a mapped pad: owns joy
};

// A mapped pad's buttons in the order a stick reports them.
const SDL_GameControllerButton kPadButtons[] = {
    SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,           SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,          SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_START,       SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_GUIDE,       SDL_CONTROLLER_BUTTON_MISC1,
    SDL_CONTROLLER_BUTTON_PADDLE1,    SDL_CONTROLLER_BUTTON_PADDLE2,     SDL_CONTROLLER_BUTTON_PADDLE3,
    SDL_CONTROLLER_BUTTON_PADDLE4,    SDL_CONTROLLER_BUTTON_TOUCHPAD,
};
// Its axes as X, Y, Z, R, U, V: the left stick always, the others when mapped.
const SDL_GameControllerAxis kPadAxes[] = {
    SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,       SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};
const struct {
    SDL_GameControllerButton button;
    Uint8 bit;
} kPadHat[] = {{SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_HAT_UP},
               {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_HAT_RIGHT},
               {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_HAT_DOWN},
               {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_HAT_LEFT}};

// What a stick reads, in the order it reports it.
struct Layout {
    int buttons = 0;
    int axes = 0;
    bool hat = false;
    SDL_GameControllerButton button[kMaxButtons];
    SDL_GameControllerAxis axis[kAxes];
};

Layout LayoutOf(const Slot& s) {
    Layout l;
    if (!s.pad) {
        l.buttons = std::clamp(SDL_JoystickNumButtons(s.joy), 0, kMaxButtons);
        l.axes = std::clamp(SDL_JoystickNumAxes(s.joy), 0, kAxes);
        l.hat = SDL_JoystickNumHats(s.joy) > 0;
        return l;
    }
    for (SDL_GameControllerButton b : kPadButtons)
        if (SDL_GameControllerHasButton(s.pad, b) && l.buttons < kMaxButtons) l.button[l.buttons++] = b;
    for (SDL_GameControllerAxis a : kPadAxes)
        if (l.axes < 2 || SDL_GameControllerHasAxis(s.pad, a)) l.axis[l.axes++] = a;
    for (const auto& h : kPadHat) l.hat = l.hat || SDL_GameControllerHasButton(s.pad, h.button);
    return l;
}

int ReadAxis(const Slot& s, const Layout& l, int a) {
    if (a >= l.axes) return 0;
    if (!s.pad) return SDL_JoystickGetAxis(s.joy, a);
    const int v = SDL_GameControllerGetAxis(s.pad, l.axis[a]);
    // Triggers rest at 0 and pull to 32767: spread them over the whole axis.
    if (l.axis[a] == SDL_CONTROLLER_AXIS_TRIGGERLEFT || l.axis[a] == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
        return v * 2 - 32767;
    return v;
}

bool ReadButton(const Slot& s, const Layout& l, int b) {
    return s.pad ? SDL_GameControllerGetButton(s.pad, l.button[b]) != 0 : SDL_JoystickGetButton(s.joy, b) != 0;
}

Uint8 ReadHat(const Slot& s, const Layout& l) {
    if (!l.hat) return SDL_HAT_CENTERED;
    if (!s.pad) return SDL_JoystickGetHat(s.joy, 0);
    Uint8 bits = SDL_HAT_CENTERED;
    for (const auto& h : kPadHat)
        if (SDL_GameControllerGetButton(s.pad, h.button)) bits |= h.bit;
    return bits;
}

void Close(Slot& s) {
    if (s.pad)
        SDL_GameControllerClose(s.pad);
    else if (s.joy)
        SDL_JoystickClose(s.joy);
    s.pad = nullptr;
    s.joy = nullptr;
    s.instance = -1;
}

Slot g_slots[kIds];
bool g_tried = false;
bool g_ready = false;

bool SameGuid(const SDL_JoystickGUID& a, const SDL_JoystickGUID& b) {
    return std::memcmp(a.data, b.data, sizeof a.data) == 0;
}

bool EnsureJoysticks() {
    if (!g_tried) {
        g_tried = true;
        if (sysapi::EnsureVideo()) {
            // Sticks count while the window is in the background (and headless).
            SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
            g_ready = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
            if (g_ready) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // without it sticks stay raw
        }
    }
    return g_ready && SDL_WasInit(SDL_INIT_JOYSTICK);
}

Slot* SlotOfInstance(SDL_JoystickID instance) {
    for (Slot& s : g_slots)
        if (s.joy && s.instance == instance) return &s;
    return nullptr;
}

// Takes unplugged sticks out of their slots and gives new ones a slot: their
// old one when the model was seen before, else a fresh id.
void Refresh() {
    SDL_JoystickUpdate();
    for (Slot& s : g_slots) {
        if (s.joy && !SDL_JoystickGetAttached(s.joy)) Close(s);
    }
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(i);
        if (instance < 0 || SlotOfInstance(instance)) continue;
        const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(i);
        Slot* slot = nullptr;
        for (Slot& s : g_slots)
            if (s.used && !s.joy && SameGuid(s.guid, guid)) {
                slot = &s;
                break;
            }
        if (!slot)
            for (Slot& s : g_slots)
                if (!s.used) {
                    slot = &s;
                    break;
                }
        if (!slot)  // every id taken: reuse one whose stick is gone
            for (Slot& s : g_slots)
                if (!s.joy) {
                    slot = &s;
                    break;
                }
        if (!slot) continue;
        SDL_GameController* pad = nullptr;
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_IsGameController(i)) pad = SDL_GameControllerOpen(i);
        SDL_Joystick* joy = pad ? SDL_GameControllerGetJoystick(pad) : SDL_JoystickOpen(i);
        if (!joy) continue;
        *slot = Slot{true, guid, joy, instance, pad};
    }
}

Slot* StickOf(UINT_PTR id) {
    if (id >= kIds || !EnsureJoysticks()) return nullptr;
    Refresh();
    return g_slots[id].joy ? &g_slots[id] : nullptr;
}

DWORD AxisPos(int raw) { return static_cast<DWORD>(raw + 32768); }

DWORD PovOf(Uint8 hat) {
    switch (hat) {
        case SDL_HAT_UP: return JOY_POVFORWARD;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return JOY_POVRIGHT;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return JOY_POVBACKWARD;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return JOY_POVLEFT;
        case SDL_HAT_LEFTUP: return 31500;
        default: return JOY_POVCENTERED;
    }
}

}  // namespace

UINT joyGetNumDevs() { return EnsureJoysticks() ? kIds : 0; }

MMRESULT joyGetDevCapsA(UINT_PTR id, JOYCAPSA* caps, UINT size) {
    if (!caps || size != sizeof(JOYCAPSA) || id >= kIds) return JOYERR_PARMS;
    if (!EnsureJoysticks()) return MMSYSERR_NODRIVER;
    Slot* slot = StickOf(id);
    if (!slot) return JOYERR_UNPLUGGED;
    SDL_Joystick* joy = slot->joy;
    const Layout l = LayoutOf(*slot);
    *caps = JOYCAPSA{};
    caps->wMid = SDL_JoystickGetVendor(joy);
    caps->wPid = SDL_JoystickGetProduct(joy);
    const char* name = SDL_JoystickName(joy);
    std::strncpy(caps->szPname, name ? name : "", MAXPNAMELEN - 1);
    const int axes = std::max(l.axes, 2);  // X and Y always
    caps->wXmax = caps->wYmax = caps->wZmax = caps->wRmax = caps->wUmax = caps->wVmax = 65535;
    caps->wNumButtons = static_cast<UINT>(l.buttons);
    caps->wMaxButtons = kMaxButtons;
    caps->wMaxAxes = kAxes;
    caps->wNumAxes = static_cast<UINT>(axes);
    const UINT axis_caps[] = {JOYCAPS_HASZ, JOYCAPS_HASR, JOYCAPS_HASU, JOYCAPS_HASV};
    for (int a = 2; a < axes; ++a) caps->wCaps |= axis_caps[a - 2];
    if (l.hat) caps->wCaps |= JOYCAPS_HASPOV | JOYCAPS_POV4DIR;
    return JOYERR_NOERROR;
}

MMRESULT joyGetPosEx(UINT id, JOYINFOEX* info) {
    if (!info || info->dwSize != sizeof(JOYINFOEX) || id >= kIds) return JOYERR_PARMS;
    if (!EnsureJoysticks()) return MMSYSERR_NODRIVER;
    Slot* slot = StickOf(id);
    if (!slot) return JOYERR_UNPLUGGED;
    const Layout l = LayoutOf(*slot);
    const DWORD want = info->dwFlags;
    DWORD pos[kAxes];
    int raw[kAxes] = {};
    for (int a = 0; a < kAxes; ++a) {
        raw[a] = ReadAxis(*slot, l, a);
        pos[a] = AxisPos(raw[a]);
    }
    const Uint8 hat = ReadHat(*slot, l);
    // A D-pad reported as a hat steers through X and Y while the stick rests.
    if (std::abs(raw[0]) <= kCentredBand && std::abs(raw[1]) <= kCentredBand) {
        if (hat & SDL_HAT_LEFT) pos[0] = 0;
        if (hat & SDL_HAT_RIGHT) pos[0] = 65535;
        if (hat & SDL_HAT_UP) pos[1] = 0;
        if (hat & SDL_HAT_DOWN) pos[1] = 65535;
    }
    DWORD* const fields[kAxes] = {&info->dwXpos, &info->dwYpos, &info->dwZpos,
                                  &info->dwRpos, &info->dwUpos, &info->dwVpos};
    for (int a = 0; a < kAxes; ++a)
        if (want & (JOY_RETURNX << a)) *fields[a] = pos[a];
    if (want & JOY_RETURNBUTTONS) {
        DWORD word = 0, count = 0;
        for (int b = 0; b < l.buttons; ++b)
            if (ReadButton(*slot, l, b)) {
                word |= 1u << b;
                ++count;
            }
        info->dwButtons = word;
        info->dwButtonNumber = count;
    }
    if (want & JOY_RETURNPOV) info->dwPOV = PovOf(hat);
    return JOYERR_NOERROR;
}

namespace sysapi_test {

namespace {
std::map<int, SDL_Joystick*> g_virtual;  // by instance id, our own reference

SDL_Joystick* Virtual(int stick) {
    auto it = g_virtual.find(stick);
    return it == g_virtual.end() ? nullptr : it->second;
}

int IndexOfInstance(SDL_JoystickID instance) {
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instance) return i;
    return -1;
}
}  // namespace

int AttachJoystick(const char* name, int axes, int buttons, int hats) {
    if (!EnsureJoysticks()) return -1;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return -1;
    SDL_Joystick* joy = SDL_JoystickOpen(index);
    if (!joy) {
        SDL_JoystickDetachVirtual(index);
        return -1;
    }
    const int id = SDL_JoystickInstanceID(joy);
    g_virtual[id] = joy;
    return id;
}

bool SetJoystickAxis(int stick, int axis, int value) {
    SDL_Joystick* joy = Virtual(stick);
    return joy && SDL_JoystickSetVirtualAxis(joy, axis, static_cast<Sint16>(std::clamp(value, -32768, 32767))) == 0;
}

bool SetJoystickButton(int stick, int button, bool down) {
    SDL_Joystick* joy = Virtual(stick);
    return joy && SDL_JoystickSetVirtualButton(joy, button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool SetJoystickHat(int stick, int hat, unsigned bits) {
    SDL_Joystick* joy = Virtual(stick);
    return joy && SDL_JoystickSetVirtualHat(joy, hat, static_cast<Uint8>(bits)) == 0;
}

bool MapJoystick(int stick, const char* mapping) {
    SDL_Joystick* joy = Virtual(stick);
    if (!joy || !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return false;
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joy), guid, sizeof guid);
    std::memset(guid + 4, '0', 4);  // no name checksum: the mapping is for the model
    const std::string line = std::string(guid) + ",mapped," + mapping;
    return SDL_GameControllerAddMapping(line.c_str()) >= 0;
}

bool DetachJoystick(int stick) {
    SDL_Joystick* joy = Virtual(stick);
    if (!joy) return false;
    g_virtual.erase(stick);
    SDL_JoystickClose(joy);
    const int index = IndexOfInstance(stick);
    return index >= 0 && SDL_JoystickDetachVirtual(index) == 0;
}

void DetachAllJoysticks() {
    while (!g_virtual.empty()) DetachJoystick(g_virtual.begin()->first);
}

}  // namespace sysapi_test
