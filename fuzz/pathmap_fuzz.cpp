// File names through the host-file driver's name handling and the host path mapping.
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "sysapi/pathmap.h"

namespace {

std::string g_root;

bool Init() {
    const TagWord mem[] = {0x1000301, 16u << 20, TAG_END};
    if (MEM_SetUp(mem) != ENG_OK || TSK_SetUp() != ENG_OK || IO_SetUp(nullptr) != ENG_OK) abort();
    char dir[] = "/tmp/pathfuzz.XXXXXX";
    if (!mkdtemp(dir)) abort();
    g_root = std::string(dir) + "/";
    for (const char* f : {"pix/qkmow.pcx", "SAVES/prefs", "Saves/Other", "a"}) {
        std::filesystem::create_directories(std::filesystem::path(g_root + f).parent_path());
        std::ofstream(g_root + f) << f;
    }
    IoDriverInstance* host = IO_InstallDriver(AIO_Driver);
    const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr(g_root.c_str()), TAG_END};
    if (!host || IO_CreateDevice("PC:", nullptr) || IO_Mount("PC:", host, tags)) abort();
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
