// Set-up shared by the file-layer tests: memory, tasks, the file layer and
// a scratch folder on the host.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// MEM_SetUp (32 MB), TSK_SetUp and IO_SetUp; Stop shuts the file layer and memory down.
void Start();
void Stop();

// Installs the host-file driver and mounts it on `device` with `root` (null: none).
// Inline, so that tests of the file layer alone do not link the host-file driver.
inline IoDriverInstance* MountHost(const char* device, const char* root, uint32_t priority) {
    IoDriverInstance* in = IO_InstallDriver(AIO_Driver);
    EXPECT_NE(in, nullptr);
    EXPECT_EQ(IO_CreateDevice(device, nullptr), ENG_OK);
    const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr(root), TAG_END};
    EXPECT_EQ(IO_Mount(device, in, root ? tags : nullptr), ENG_OK);
    EXPECT_EQ(IO_SetPriority(device, priority), ENG_OK);
    return in;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadFile(const std::string& path);
std::string ReadText(const std::string& path);
std::vector<uint8_t> Pattern(size_t size, uint32_t seed = 1);

}  // namespace ioenv
