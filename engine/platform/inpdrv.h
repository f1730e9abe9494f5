// The Windows input drivers: gamepad, mouse and three keyboards.
#pragma once
#include "engine/platform/input.h"
#include "sysapi/win_input.h"

constexpr uint32_t INP_ID_MOUSE = 0x1009;
constexpr uint32_t INP_ID_HOOK_KEYBOARD = 0x100A;
constexpr uint32_t INP_ID_STATE_KEYBOARD = 0x100B;
constexpr uint32_t INP_ID_MESSAGE_KEYBOARD = 0x100C;
constexpr uint32_t INP_ID_GAMEPAD = 0x100D;

extern const InpDriver KM_Driver;  // message keyboard
extern const InpDriver KS_Driver;  // state keyboard
extern const InpDriver HK_Driver;  // hook keyboard
extern const InpDriver MS_Driver;  // mouse
extern const InpDriver GP_Driver;  // gamepad

uint32_t KBD_SetUpOne();

uint32_t GP_SetUp();
EngineResult GP_PreOpen(InpDevice* device);
EngineResult GP_Open(InpDevice* device);
EngineResult GP_Poll(InpDevice* device);
void GP_Close(InpDevice* device);

uint32_t MS_SetUp();
EngineResult MS_Open(InpDevice* device);
void MS_Close(InpDevice* device);

EngineResult HK_Open(InpDevice* device);
void HK_Close(InpDevice* device);
LRESULT CALLBACK HK_HookProc(int code, WPARAM wp, LPARAM lp);

EngineResult KS_Open(InpDevice* device);
EngineResult KS_Poll(InpDevice* device);

EngineResult KM_Open(InpDevice* device);
void KM_Close(InpDevice* device);

// Polls of drivers that are never polled.
EngineResult INP_NoPoll(InpDevice* device);
