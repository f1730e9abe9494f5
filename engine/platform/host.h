// The host: WinMain, the main window, the message-handler chain and the pump.
#pragma once
#include "engine/platform/lists.h"
#include "sysapi/win_window.h"

// The twelve words of CreateWindowExA, in its argument order.
struct HostWindowParams {
    DWORD ex_style;
    LPCSTR class_name;
    LPCSTR title;
    DWORD style;
    int x;
    int y;
    int width;
    int height;
    HWND parent;
    HMENU menu;
    HINSTANCE instance;
    LPVOID create_param;
};

struct HostMessage {
    HWND window;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

struct MsgHandler;
using MsgCallback = uint32_t (*)(MsgHandler* handler, HostMessage* msg);

constexpr uint32_t MSGH_ALL = 0x1;  // see every message

struct MsgHandler {
    ListNode node;  // pri: the run priority
    MsgCallback callback;
    uint32_t flags;
    UINT message;
    uint32_t base_priority;
    uintptr_t user;
};

// The three hooks every windowed program supplies.
uint32_t AppWindowHook(HINSTANCE instance, HINSTANCE prev, LPSTR cmdline, int show, WNDCLASSA* wc,
                       HostWindowParams* params);
int AppMain(int argc, char** argv);
void AppExitHook();

int WinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmdline, int show);
uint32_t HOST_DefaultWindowHook(HINSTANCE instance, HINSTANCE prev, LPSTR cmdline, int show,
                                WNDCLASSA* wc, HostWindowParams* params);

EngineResult HOST_SetUp(const TagWord* tags);
void HOST_ShutDown();
EngineResult HOST_SetUpWindows(const TagWord* tags);
void HOST_ShutDownWindows();
HWND HOST_GetWindow();
HINSTANCE HOST_GetInstance();
HostWindowParams* HOST_GetWindowParams();
void HOST_InitMsgHandler(MsgHandler* handler);
EngineResult HOST_AddMsgHandler(MsgHandler* handler);
void HOST_RemoveMsgHandler(MsgHandler* handler);
LRESULT CALLBACK HOST_WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
uint32_t HOST_DispatchMsg(HostMessage* msg);
uint32_t HOST_PumpMessages();
void HOST_HideCursor();
void HOST_ShowCursor();
char** HOST_SplitCommandLine(int* argc, char* cmdline);

// Where HOST_SplitCommandLine takes its vector from (null: the runtime heap);
// tests use it to make the allocation fail.
void HOST_SetVectorAllocator(void* (*alloc)(size_t));
