// Private to the window side of sysapi: what its source files share.
#pragma once
#include <cstdint>
#include <vector>

#include "sysapi/window_internal.h"

namespace sysapi {

// Frame metrics: each side's border and the caption height for a style.
void FrameInsets(DWORD style, DWORD ex_style, int* side, int* caption);
void ClientSize(const SysWindow* w, int* width, int* height);

HWND WindowFromSdlId(uint32_t id);
uint32_t SdlIdOfWindow(HWND wnd);
std::vector<HWND> TopLevelWindows();
void NotifyObservers(HWND wnd, WindowEvent event);
// The SDL window's position moved: keep the record's desktop position with it.
void NoteClientMoved(HWND wnd, int client_x, int client_y);
// SDL is going away: release every SDL object the records hold (a window the
// program never destroyed, say, when it ended inside its own destruction).
void ReleaseSdlObjects();
// Whether SDL events may be pumped here (SDL started, on the main thread).
bool OnEventThread();

// The message queue of the program's thread.
void PumpSdlEvents();
void PostToQueue(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, bool front);
void PurgeQueue(HWND wnd);
// The pointer was placed at a client point of a window: the move it makes.
void PostPlacedMouse(HWND wnd, int x, int y);

}  // namespace sysapi
