// Win32 kernel: threads, waits, time, multimedia timers, processes.
#pragma once
#include "sysapi/win_types.h"

using LPTHREAD_START_ROUTINE = DWORD(WINAPI*)(LPVOID);

#define CREATE_SUSPENDED 0x00000004u
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// stack_size is a lower bound: a thread gets at least the platform's default stack.
HANDLE CreateThread(void* security, size_t stack_size, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD flags, DWORD* thread_id);
// Both return the previous suspend count (0xFFFFFFFF for a bad handle). A
// thread that suspends itself blocks until resumed; suspending another running
// thread only raises its count, which takes effect when that thread next
// suspends itself.
DWORD ResumeThread(HANDLE thread);
DWORD SuspendThread(HANDLE thread);
// The priority is kept for GetThreadPriority; scheduling is not changed.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
DWORD WaitForSingleObject(HANDLE handle, DWORD ms);
BOOL CloseHandle(HANDLE handle);
void Sleep(DWORD ms);
DWORD GetTickCount();
DWORD GetCurrentThreadId();
[[noreturn]] void ExitProcess(UINT code);

// Multimedia timers
using MMRESULT = UINT;
#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97
struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};
DWORD timeGetTime();
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size);

// Processes
#define DEBUG_PROCESS 0x00000001u
#define CREATE_NEW_CONSOLE 0x00000010u
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define IDLE_PRIORITY_CLASS 0x00000040u
#define HIGH_PRIORITY_CLASS 0x00000080u
#define REALTIME_PRIORITY_CLASS 0x00000100u

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput, hStdOutput, hStdError;
};
struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
BOOL CreateProcessA(LPCSTR application, LPSTR command_line, SECURITY_ATTRIBUTES* process_attrs,
                    SECURITY_ATTRIBUTES* thread_attrs, BOOL inherit, DWORD flags, LPVOID environment,
                    LPCSTR current_dir, STARTUPINFOA* startup, PROCESS_INFORMATION* info);
BOOL GetExitCodeProcess(HANDLE process, DWORD* code);
