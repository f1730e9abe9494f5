// Set-up shared by the file-layer tests: memory, tasks, the file layer and
// a scratch folder on the host.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/io.h"

namespace ioenv {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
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
IoDriverInstance* MountHost(const char* device, const char* root, uint32_t priority);

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadFile(const std::string& path);
std::string ReadText(const std::string& path);
std::vector<uint8_t> Pattern(size_t size, uint32_t seed = 1);

}  // namespace ioenv
