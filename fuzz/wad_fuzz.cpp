// Archive mounting and member reads on arbitrary archive bytes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/platform/wad.h"
#include "fuzz/fuzz_io_env.h"

namespace {

IoDriverInstance* g_wad;
std::string g_file;

bool Init() {
    g_file = FuzzStartHost("wadfuzz") + "f.wad";
    g_wad = IO_InstallDriver(WAD_Driver);
    if (!g_wad || IO_CreateDevice("WAD:", nullptr)) abort();
    return true;
}

// Each handle gets seeks relative to the end, the current position and the start, whose results
// are ignored; the last one asks for offset 0 so the reads begin at the front.
void Exercise(IoHandle* h, bool async) {
    uint8_t buf[4096];
    IO_Seek(h, -5, IO_SEEK_END);
    IO_Seek(h, 3, IO_SEEK_CUR);
    IO_Seek(h, 0, IO_SEEK_SET);
    if (async && IO_ArmAsync(h) == ENG_OK) {
        IO_Read(h, buf, sizeof buf);
        // The wait ends the asynchronous read before the loop below reuses buf, which lives on
        // this stack frame.
        IO_WaitAsync(h);
    }
    // At most 64 reads of 4096 bytes, 256 KiB, so a member claiming a huge length cannot stall the
    // run.
    for (int i = 0; i < 64 && IO_Read(h, buf, sizeof buf) > 0; ++i) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Init();
    (void)ready;
    const int fd = open(g_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) abort();
    close(fd);
    // The first archive byte also picks the mode, so one input is replayed in the same mode each
    // time.
    const bool async = size > 0 && (data[0] & 1);
    const TagWord tags[] = {WAD_TAG_ARCHIVE, TAG_Ptr("PC:f.wad"), async ? WAD_TAG_ASYNC : WAD_TAG_IGNORED, 0, TAG_END};
    if (IO_Mount("WAD:", g_wad, tags) == ENG_OK) {
        // The seed archives hold these names; the last bytes of the input make one more.
        std::string tail(reinterpret_cast<const char*>(data + (size > 24 ? size - 24 : 0)), size > 24 ? 24 : size);
        tail = tail.c_str();
        for (const char* name : {"a", "b\\c.txt", "pix\\qkmow.pcx", "\\a", "a:b", "", tail.c_str()}) {
            const std::string full = std::string("WAD:") + name;
            if (IoHandle* h = IO_Open(full.c_str(), async ? 0x121 : 0x21)) {
                Exercise(h, async);
                IO_Close(h);
            }
        }
    }
    // Runs after a refused mount too, since the device outlives this call and the next input
    // mounts on it again.
    IO_UnmountDevice(IO_FindDevice("WAD:"));
    return 0;
}
