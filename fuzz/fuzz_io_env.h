// Set-up shared by the file-layer fuzz targets: memory, tasks, the file layer
// and "PC:" on a fresh scratch folder, whose path (ending in '/') is returned.
#pragma once
#include <stdlib.h>

#include <string>

#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"

inline std::string FuzzStartHost(const char* name) {
    const TagWord mem[] = {0x1000301, 64u << 20, TAG_END};
    if (MEM_SetUp(mem) != ENG_OK || TSK_SetUp() != ENG_OK || IO_SetUp(nullptr) != ENG_OK) abort();
    std::string dir = std::string("/tmp/") + name + ".XXXXXX";
    if (!mkdtemp(dir.data())) abort();
    const std::string root = dir + "/";
    IoDriverInstance* host = IO_InstallDriver(AIO_Driver);
    const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr(root.c_str()), TAG_END};
    if (!host || IO_CreateDevice("PC:", nullptr) || IO_Mount("PC:", host, tags)) abort();
    return root;
}
