// A scratch folder for the targets whose every file write is synced: in memory
// (/dev/shm) where it can be, else under /tmp; removed at exit with its one file.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string FuzzScratchDir(const char* file) {
    static std::string dir, path;
    char shm[] = "/dev/shm/qmfuzzXXXXXX";
    char tmp[] = "/tmp/qmfuzzXXXXXX";
    char* tmpl = access("/dev/shm", W_OK) == 0 ? shm : tmp;
    if (!mkdtemp(tmpl)) std::abort();
    dir = tmpl;
    path = dir + "/" + file;
    std::atexit([] {
        std::remove(path.c_str());
        rmdir(dir.c_str());
    });
    return dir;
}
