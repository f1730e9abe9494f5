// runwait: starts a program at a chosen priority class and can wait for it.
#include <cstdio>
#include <cstring>

#include "sysapi/win_kernel.h"

namespace {

// Room for the whole command line, its closing zero included.
constexpr size_t kLineSize = 1024;

void show_usage() {
    std::printf("runwait: Executes any program with the following options\n\n");
    std::printf("Usage: <options> <...> [executable] <parameters> <...>\n\n");
    std::printf("<options>\n\n");
    std::printf("<-w>  Wait for completion before returning control back to the calling process\n\n");
    std::printf("<-pr> REALTIME_PRIORITY_CLASS - Indicates a process that has the highest\n");
    std::printf("      possible priority. Its threads preempt the threads of every other\n");
    std::printf("      process, including operating system processes doing important work.\n");
    std::printf("      A real-time process that runs for more than a very short time can\n");
    std::printf("      keep the disk caches from flushing and make the mouse stop\n");
    std::printf("      responding.\n\n");
    std::printf("<-ph> HIGH_PRIORITY_CLASS - Indicates a process that performs time-critical\n");
    std::printf("      tasks that must be carried out at once. Its threads preempt the\n");
    std::printf("      threads of normal and idle priority class processes. An example\n");
    std::printf("      is the task list, which must come up quickly when the user calls\n");
    std::printf("      for it, however loaded the system is. Use the high class with\n");
    std::printf("      care: a busy program of the high class can take nearly all of\n");
    std::printf("      the processor's cycles and leave the rest of the system almost\n");
    std::printf("      none of them.\n\n");
    std::printf("<-pn> NORMAL_PRIORITY_CLASS - Indicates a normal process with no special\n");
    std::printf("      scheduling needs. (THIS IS THE DEFAULT)\n\n");
    std::printf("<-pi> IDLE_PRIORITY_CLASS - Indicates a process whose threads run only when the\n");
    std::printf("      system is idle, and are preempted by the threads of any process of a\n");
    std::printf("      higher class. A screen saver is an example. The idle class is\n");
    std::printf("      inherited by child processes.\n\n");
}

// Returns CreateProcessA's result. With wait set it blocks until the program ends, without a time
// limit; the program's exit code isn't read.
BOOL launch_program(LPSTR command_line, LPCSTR folder, DWORD flags, int wait) {
    STARTUPINFOA startup;
    // Zeroed so that no unset field asks for window settings or handles by chance.
    std::memset(&startup, 0, sizeof startup);
    startup.cb = 68;
    PROCESS_INFORMATION info;
    std::memset(&info, 0, sizeof info);
    // With no application name given, Windows takes the program from the start of command_line. A
    // null folder means the caller's current one, and the null environment passes on the caller's.
    BOOL started = CreateProcessA(nullptr, command_line, nullptr, nullptr, FALSE, flags, nullptr, folder,
                                  &startup, &info);
    if (started) {
        // The wait needs the process handle, so it comes before the closing.
        if (wait) WaitForSingleObject(info.hProcess, INFINITE);
        // Both handles belong to this process once the start succeeds. Closing them doesn't end
        // the program, so this is right without a wait too.
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    return started;
}

}  // namespace

int main(int argc, char** argv) {
    DWORD priority = NORMAL_PRIORITY_CLASS;
    int wait = 0;
    int i = 1;
    // Options end at the first argument without a dash; that one is the program, and later dashes
    // are left to it. Unknown options are skipped, and the last priority given wins.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const char* opt = argv[i];
        if (opt[1] == 'w') {
            wait = 1;
        } else if (opt[1] == 'p') {
            // A bare -p has the closing zero here and falls to default, which keeps the priority
            // set so far.
            switch (opt[2]) {
                case 'h': priority = HIGH_PRIORITY_CLASS; break;
                case 'i': priority = IDLE_PRIORITY_CLASS; break;
                case 'n': priority = NORMAL_PRIORITY_CLASS; break;
                case 'r': priority = REALTIME_PRIORITY_CLASS; break;
                default: break;
            }
        }
    }
    if (i >= argc) {
        show_usage();
        return 0;
    }
    // " prog arg ...": each argument after one blank, as it stands.
    char line[kLineSize];
    size_t used = 0;
    for (; i < argc; ++i) {
        size_t len = std::strlen(argv[i]);
        // Counts the blank, the argument and the closing zero: a lone argument of 1022 characters
        // just fits, as 1 + 1022 + 1 = 1024.
        if (used + 1 + len + 1 > sizeof line) return 0;  // too long: nothing is started
        line[used++] = ' ';
        std::memcpy(line + used, argv[i], len);
        used += len;
    }
    // memcpy copied no closing zeros, so the line gets its one here.
    line[used] = '\0';
    launch_program(line, nullptr, priority, wait);
    return 0;
}
