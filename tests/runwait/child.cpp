// The program that the runwait tests start: "child <report file> [args...]".
// Writes its pid and its arguments (one a line) to the report file, replaced
// whole so a reader never sees half of it. CHILD_SLEEP_MS delays the report;
// CHILD_GATE names a file the child waits for before it exits.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (const char* ms = std::getenv("CHILD_SLEEP_MS")) usleep(static_cast<useconds_t>(std::atoi(ms)) * 1000u);
    std::string tmp = std::string(argv[1]) + ".part";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) return 3;
    std::fprintf(f, "%d\n", static_cast<int>(getpid()));
    for (int i = 2; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    std::rename(tmp.c_str(), argv[1]);
    if (const char* gate = std::getenv("CHILD_GATE")) {
        struct stat st;
        for (int i = 0; i < 6000 && stat(gate, &st) != 0; ++i) usleep(10000);
    }
    return 0;
}
