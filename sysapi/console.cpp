// Message boxes, the console's standard handles, debug output and COM.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "sysapi/kernel_object.h"
#include "sysapi/win_kernel.h"
#include "sysapi/sysapi_test.h"
#include "sysapi/window_internal.h"

namespace {

// A standard handle as a kernel object around a file descriptor. Waiting on one succeeds at once,
// whatever the timeout.
struct StdStream : sysapi::KernelObject {
    explicit StdStream(int f) : KernelObject(sysapi::KernelKind::StdStream), fd(f) {
        refs = 1 << 30;  // static: closing a standard handle never frees it
    }
    DWORD Wait(DWORD) override { return WAIT_OBJECT_0; }
    const int fd;
};

StdStream g_stdin(STDIN_FILENO), g_stdout(STDOUT_FILENO), g_stderr(STDERR_FILENO);

// CoInitialize calls that succeeded less the CoUninitialize calls that undid them; one count
// serves the whole process.
int g_com_count = 0;
bool g_com_fails = false;
int g_consoles = 0;

}  // namespace

int MessageBoxA(HWND wnd, LPCSTR text, LPCSTR caption, UINT type) {
    if (!caption) caption = "Error";
    if (!text) text = "";
    // The environment variable is tested first, so a run that suppresses boxes never starts the
    // video system just to show one.
    if (!std::getenv("QM_NO_MSGBOX") && sysapi::EnsureVideo() && sysapi::RealVideoDriver()) {
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        // The icon is a number in bits 4 to 7, not a set of flags: a warning is 0x30 and shares
        // bit 0x10 with an error, so the whole field is compared.
        if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
        if ((type & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
        SysWindow* w = sysapi::FindWindowRecord(wnd);
        // When SDL cannot show the box, control falls through and the text still reaches stderr.
        if (SDL_ShowSimpleMessageBox(flags, caption, text, w ? w->sdl : nullptr) == 0) return IDOK;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return IDOK;
}

BOOL AllocConsole() {
    ++g_consoles;  // the process's terminal is the console
    return TRUE;
}

HANDLE GetStdHandle(DWORD which) {
    switch (which) {
        // The cast fixes the base-class address before the pointer becomes an untyped handle.
        case STD_INPUT_HANDLE: return static_cast<sysapi::KernelObject*>(&g_stdin);
        case STD_OUTPUT_HANDLE: return static_cast<sysapi::KernelObject*>(&g_stdout);
        case STD_ERROR_HANDLE: return static_cast<sysapi::KernelObject*>(&g_stderr);
        default: return INVALID_HANDLE_VALUE;
    }
}

void OutputDebugStringA(LPCSTR text) {
    if (!text) return;
    const char* log = std::getenv("QM_DEBUG_LOG");
    if (log && *log) {
        // Opened and closed for each message, so earlier text is already in the file if the
        // process dies. If it cannot be opened, stderr gets the text.
        if (FILE* f = std::fopen(log, "a")) {
            std::fputs(text, f);
            std::fclose(f);
            return;
        }
    }
    std::fputs(text, stderr);
}

HRESULT CoInitialize(LPVOID) {
    if (g_com_fails) return E_FAIL;
    // S_FALSE is also a success code: a repeated call still counts and needs its own
    // CoUninitialize.
    return g_com_count++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (g_com_count > 0) --g_com_count;
}

namespace sysapi_test {
void SetCoInitializeFails(bool fail) { g_com_fails = fail; }
int CoInitializeCount() { return g_com_count; }
int ConsoleAllocations() { return g_consoles; }
}  // namespace sysapi_test
