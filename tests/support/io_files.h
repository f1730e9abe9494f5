// Scratch folders and whole files on the host, and the engine's memory, tasks
// and file layer, for test and benchmark fixtures alike (no test framework:
// failures throw std::runtime_error).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"

namespace ioenv {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    // Under `parent` (it must exist), e.g. a memory file system for files written key by key.
    explicit TempDir(const std::string& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// MEM_SetUp (32 MB), TSK_SetUp and IO_SetUp: the first failure's result, else ENG_OK.
EngineResult StartLayers();
// Shuts the file layer and memory down.
void StopLayers();

// Installs the host-file driver and mounts it on `device` with `root` (null:
// none) at `priority`: the first failure's result, else ENG_OK. Inline, so
// that tests of the file layer alone do not link the host-file driver.
inline EngineResult MountHostDriver(const char* device, const char* root, uint32_t priority,
                                    IoDriverInstance** driver = nullptr) {
    IoDriverInstance* in = IO_InstallDriver(AIO_Driver);
    if (driver) *driver = in;
    if (!in) return ENG_ERR_FAILED;
    const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr(root), TAG_END};
    EngineResult r = IO_CreateDevice(device, nullptr);
    if (r == ENG_OK) r = IO_Mount(device, in, root ? tags : nullptr);
    if (r == ENG_OK) r = IO_SetPriority(device, priority);
    return r;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadFile(const std::string& path);
std::string ReadText(const std::string& path);
std::vector<uint8_t> Pattern(size_t size, uint32_t seed = 1);

}  // namespace ioenv
