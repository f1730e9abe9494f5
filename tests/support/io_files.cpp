/*
 * Makes and removes scratch folders, starts and stops the engine layers, and moves whole files
 * between host and memory. Each TempDir enters its path in a registry shared by the process and
 * takes it out when destroyed; an exit handler removes whatever is still listed. The text
 * functions go through the byte ones, so no line ending is translated.
 */
#include "tests/support/io_files.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <stdexcept>

#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"

namespace ioenv {

namespace {

// Folders still standing, by the process that made them. A death test's child
// leaves through exit() without unwinding, so its folders go at exit; a forked
// child that inherited its parent's folders leaves them to the parent.
struct LiveFolders {
    std::mutex lock;
    std::set<std::string> paths;
    // Taken when the registry is first used. A forked child inherits the value, so its own
    // getpid() no longer matches.
    pid_t owner = getpid();
};

LiveFolders& live_folders() {
    // Made once and never deleted, so the exit handler and late TempDir destructors still find it,
    // whatever the order of static destruction.
    static LiveFolders* folders = [] {
        auto* f = new LiveFolders;
        atexit([] {
            LiveFolders& lf = live_folders();
            if (getpid() != lf.owner) return;
            std::lock_guard<std::mutex> g(lf.lock);
            for (const std::string& p : lf.paths) {
                // With an error code a failed removal does not throw, which inside an exit handler
                // would end the process through std::terminate.
                std::error_code ec;
                std::filesystem::remove_all(p, ec);
            }
            lf.paths.clear();
        });
        return f;
    }();
    return *folders;
}

}  // namespace

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& parent) {
    std::string tmpl = (std::filesystem::path(parent) / "qmio.XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so tmpl holds the real folder name
    // afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed under " + parent);
    path_ = tmpl;
    LiveFolders& lf = live_folders();
    std::lock_guard<std::mutex> g(lf.lock);
    if (lf.owner == getpid()) lf.paths.insert(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    LiveFolders& lf = live_folders();
    std::lock_guard<std::mutex> g(lf.lock);
    lf.paths.erase(path_);
}

EngineResult StartLayers() {
    const TagWord mem[] = {0x1000301, 32u << 20, TAG_END};
    // Each layer starts only if the one before it succeeded, so r keeps the first failure.
    EngineResult r = MEM_SetUp(mem);
    if (r == ENG_OK) r = TSK_SetUp();
    if (r == ENG_OK) r = IO_SetUp(nullptr);
    return r;
}

void StopLayers() {
    IO_ShutDown();
    MEM_ShutDown();
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    // A file that cannot be opened reads as empty, so callers can't tell it from one of zero
    // length.
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> b = ReadFile(path);
    return std::string(b.begin(), b.end());
}

std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> v(size);
    // The same seed gives the same bytes, with unsigned arithmetic wrapping at 32 bits. Seed 0
    // starts at x = 1; the first step gives 1103527590, whose bits 16 to 23 are 198. The low bits
    // of such a generator repeat after short periods, hence the shift.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return v;
}

}  // namespace ioenv
