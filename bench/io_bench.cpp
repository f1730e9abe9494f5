// The file layer against the runtime's read(), and archive look-ups against host-file opens.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "engine/platform/wad.h"
#include "tools/wadpack/wadpacker.h"

namespace {

constexpr size_t kBigFile = 16u << 20;
// The big file takes 256 requests of this size, then one more that finds the end.
constexpr int32_t kRequest = 64 * 1024;  // what one caller's read asks for
constexpr int kMembers = 1000;

// One scratch folder with a 16 MB file, 1000 small files and an archive of them.
struct Env {
    std::string root;
    Env() {
        char dir[] = "/tmp/qmbench.XXXXXX";
        // mkdtemp fills in the X's of dir, so root is taken from the array afterwards. The closing
        // slash lets names be appended directly.
        if (!mkdtemp(dir)) abort();
        root = std::string(dir) + "/";
        std::vector<uint8_t> big(kBigFile);
        for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 31);
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement.
        std::ofstream(root + "big.bin", std::ios::binary).write(reinterpret_cast<char*>(big.data()), big.size());
        std::vector<WadMember> members;
        std::filesystem::create_directories(root + "Files");
        for (int i = 0; i < kMembers; ++i) {
            char name[32];
            // The archive member gets a backslash in its name, while the host file below gets a
            // slash, because here a backslash would be part of the file name and not a folder
            // separator.
            std::snprintf(name, sizeof name, "Files\\Member%04d.DAT", i);
            // Each member is 64 copies of the low byte of its index, so member 256 is filled with
            // 0 again.
            members.push_back(WadMember{name, std::vector<uint8_t>(64, static_cast<uint8_t>(i))});
            std::snprintf(name, sizeof name, "Files/Member%04d.DAT", i);
            std::ofstream(root + name) << i;
        }
        std::vector<uint8_t> image;
        std::string error;
        if (!WadPackImage(members, {true, 32, 1, false}, image, error)) abort();
        std::ofstream(root + "files.wad", std::ios::binary).write(reinterpret_cast<char*>(image.data()), image.size());

        const TagWord mem[] = {0x1000301, 64u << 20, TAG_END};
        // Any nonzero result aborts, since no benchmark in this group can run without the file
        // layer.
        if (MEM_SetUp(mem) || TSK_SetUp() || IO_SetUp(nullptr)) abort();
        IoDriverInstance* host = IO_InstallDriver(AIO_Driver);
        // The tag holds a pointer into root, a member that outlives the IO_ShutDown call in the
        // destructor.
        const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr(root.c_str()), TAG_END};
        if (!host || IO_CreateDevice("PC:", nullptr) || IO_Mount("PC:", host, tags)) abort();
        IoDriverInstance* wad = IO_InstallDriver(WAD_Driver);
        // The archive is itself opened through the PC: device, so that mount has to come first and
        // files.wad must already be written.
        const TagWord wtags[] = {WAD_TAG_ARCHIVE, TAG_Ptr("PC:files.wad"), TAG_END};
        if (!wad || IO_CreateDevice("WAD:", nullptr) || IO_Mount("WAD:", wad, wtags)) abort();
    }
    // Takes things down in reverse: the file layer before the memory it was set up on, and the
    // folder last, once nothing is mounted on it.
    ~Env() {
        IO_ShutDown();
        MEM_ShutDown();
        std::filesystem::remove_all(root);
    }
};

Env& TheEnv() {
    // Built on the first call and destroyed at program exit. The benchmarks call this before their
    // loops, which keeps the costly set-up out of the timings.
    static Env env;
    return env;
}

void BM_IoReadPieces(benchmark::State& state) {
    TheEnv();
    std::vector<uint8_t> buf(kRequest);
    for (auto _ : state) {
        IoHandle* h = IO_Open("PC:big.bin", 0x21);
        // Stops at the end of the file, and also on a negative result.
        while (IO_Read(h, buf.data(), kRequest) > 0) {
        }
        IO_Close(h);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigFile);
}
BENCHMARK(BM_IoReadPieces)->Unit(benchmark::kMillisecond);

void BM_PlainReadLoop(benchmark::State& state) {
    // Same file, same request size and an open and close in every iteration, so the difference
    // from BM_IoReadPieces is the cost of the file layer.
    const std::string path = TheEnv().root + "big.bin";
    std::vector<uint8_t> buf(kRequest);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        while (::read(fd, buf.data(), kRequest) > 0) {
        }
        ::close(fd);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigFile);
}
BENCHMARK(BM_PlainReadLoop)->Unit(benchmark::kMillisecond);

std::vector<std::string> Names(const char* prefix) {
    std::vector<std::string> names;
    // Steps of 7 from 0 to 994 give 143 names spread over the whole set. They are in lower case
    // while the files were stored in mixed case, so a look-up has to ignore case.
    for (int i = 0; i < kMembers; i += 7) {
        char name[48];
        std::snprintf(name, sizeof name, "%sfiles\\member%04d.dat", prefix, i);
        names.push_back(name);
    }
    return names;
}

// Opening and closing by name: on the archive a hash and a search of its directory,
// on the host a case-insensitive match in a folder of 1000 files.
void BM_Open(benchmark::State& state, const char* device) {
    TheEnv();
    // Formatted before the loop, so only the open and close are timed.
    const std::vector<std::string> names = Names(device);
    size_t i = 0;
    for (auto _ : state) {
        // Cycles through the names, so consecutive opens ask for different files.
        IoHandle* const h = IO_Open(names[i++ % names.size()].c_str(), 0x21);
        benchmark::DoNotOptimize(h);
        IO_Close(h);
    }
}
BENCHMARK_CAPTURE(BM_Open, wad, "WAD:");
BENCHMARK_CAPTURE(BM_Open, host, "PC:");

}  // namespace
