// File names through the host-file driver's name handling and the host path mapping.
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_io_env.h"
#include "sysapi/pathmap.h"

namespace {

std::string g_root;

bool Init() {
    g_root = FuzzStartHost("pathfuzz");
    for (const char* f : {"pix/qkmow.pcx", "SAVES/prefs", "Saves/Other", "a"}) {
        std::filesystem::create_directories(std::filesystem::path(g_root + f).parent_path());
        std::ofstream(g_root + f) << f;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Init();
    (void)ready;
    const std::string name(reinterpret_cast<const char*>(data), size);
    // Names stay inside the scratch folder, which holds only plain files and folders.
    if (name.find("..") != std::string::npos || name.find('\0') != std::string::npos) return 0;
    std::string host;
    if (AIO_HostName(g_root.c_str(), name.c_str(), host) && host.compare(0, g_root.size(), g_root) != 0) abort();
    sysapi::MapPath(name.c_str(), host);
    if (IoHandle* h = IO_Open(name.c_str(), 0x21)) {
        char buf[64];
        IO_Read(h, buf, sizeof buf);
        IO_Close(h);
    }
    return 0;
}
