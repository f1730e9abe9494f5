// Win32 input: the thread keyboard hook, the keyboard state table and the
// multimedia joystick functions.
#pragma once
#include "sysapi/win_types.h"

// Keyboard hooks
struct SysHook;
using HHOOK = SysHook*;
using HOOKPROC = LRESULT(CALLBACK*)(int code, WPARAM wp, LPARAM lp);

#define WH_KEYBOARD 2
#define HC_ACTION 0
#define HC_NOREMOVE 3

// Only WH_KEYBOARD hooks of the calling thread are kept. A hook sees every
// key message (wParam the virtual key, lParam the key data) as the message
// is peeked (HC_NOREMOVE) and again as it is removed (HC_ACTION); its result
// is not used, so a hook never discards a message.
HHOOK SetWindowsHookExA(int id, HOOKPROC proc, HINSTANCE module, DWORD thread_id);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp);
BOOL UnhookWindowsHookEx(HHOOK hook);

// 256 bytes by virtual key: 0x80 down, 0x01 toggled.
BOOL GetKeyboardState(BYTE* state);

// Joysticks
using MMRESULT = UINT;

#define JOYSTICKID1 0
#define JOYERR_NOERROR 0
#define MMSYSERR_NODRIVER 6
#define JOYERR_PARMS 165
#define JOYERR_UNPLUGGED 167

#define JOY_RETURNX 0x00000001u
#define JOY_RETURNY 0x00000002u
#define JOY_RETURNZ 0x00000004u
#define JOY_RETURNR 0x00000008u
#define JOY_RETURNU 0x00000010u
#define JOY_RETURNV 0x00000020u
#define JOY_RETURNPOV 0x00000040u
#define JOY_RETURNBUTTONS 0x00000080u
#define JOY_RETURNALL 0x000000FFu
#define JOY_RETURNCENTERED 0x00000400u
#define JOY_USEDEADZONE 0x00000800u

#define JOY_POVCENTERED 0xFFFFu
#define JOY_POVFORWARD 0u
#define JOY_POVRIGHT 9000u
#define JOY_POVBACKWARD 18000u
#define JOY_POVLEFT 27000u

#define JOYCAPS_HASZ 0x0001u
#define JOYCAPS_HASR 0x0002u
#define JOYCAPS_HASU 0x0004u
#define JOYCAPS_HASV 0x0008u
#define JOYCAPS_HASPOV 0x0010u
#define JOYCAPS_POV4DIR 0x0020u

#define MAXPNAMELEN 32

struct JOYCAPSA {
    WORD wMid;
    WORD wPid;
    CHAR szPname[MAXPNAMELEN];
    UINT wXmin, wXmax;
    UINT wYmin, wYmax;
    UINT wZmin, wZmax;
    UINT wNumButtons;
    UINT wRmin, wRmax;
    UINT wUmin, wUmax;
    UINT wVmin, wVmax;
    UINT wCaps;
    UINT wMaxAxes;
    UINT wNumAxes;
    UINT wMaxButtons;
};

struct JOYINFOEX {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwXpos;
    DWORD dwYpos;
    DWORD dwZpos;
    DWORD dwRpos;
    DWORD dwUpos;
    DWORD dwVpos;
    DWORD dwButtons;
    DWORD dwButtonNumber;
    DWORD dwPOV;
    DWORD dwReserved1;
    DWORD dwReserved2;
};
static_assert(sizeof(JOYINFOEX) == 52);

// The number of joystick ids (16); 0 when the joystick subsystem cannot start.
UINT joyGetNumDevs();
// Only a stick that is plugged in has capabilities. Axes read 0..65535 with
// the centre at 32768; a stick keeps its id while it is unplugged and gets
// it back when it returns.
MMRESULT joyGetDevCapsA(UINT_PTR id, JOYCAPSA* caps, UINT size);
// dwSize must be sizeof(JOYINFOEX); JOY_RETURNCENTERED and JOY_USEDEADZONE
// are accepted (the readings are centred already).
MMRESULT joyGetPosEx(UINT id, JOYINFOEX* info);
