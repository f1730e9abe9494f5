// Settings blocks loaded from and saved into arbitrary INI files.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/memory.h"
#include "engine/platform/settings.h"
#include "fuzz/fuzz_scratch.h"

namespace {

// Each input becomes f.ini, is loaded into a six-key settings block, then overwritten by a save
// whose two set values must survive a reload. The scratch folder and memory are set up once, on
// the first input.
std::string g_dir;

const char* const kKeys[] = {"Width", "floatRate", "doubleRatio", "Depth", "float", "x"};
const char* const kSections[] = {"MODE_0", "MODE_FILE", "", "a b"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        const TagWord mem[] = {0x1000301, 1u << 20, 0};
        if (MEM_SetUp(mem)) std::abort();
        g_dir = FuzzScratchDir("f.ini");
        return true;
    }();
    (void)ready;
    const std::string path = g_dir + "/f.ini";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    const size_t free_before = MEM_GetFree(0);
    {
        // The first byte picks the section and is also part of the file: '[' is 91, and 91 % 4 = 3
        // gives "a b". Empty input takes entry 0.
        const char* section = kSections[size ? data[0] % 4 : 0];
        SettingsBlock* b = INI_New(6, kKeys, section, "fuzz");
        if (!b) std::abort();
        INI_Load(path.c_str(), b);
        // What is saved over the file must read back.
        INI_SetInt(-12345, 0, b);
        INI_SetInt(77, 5, b);
        INI_Save(path.c_str(), b);
        // Zeroing both values first means the check can pass only if the reload brings them back
        // from the file.
        INI_SetInt(0, 0, b);
        INI_SetInt(0, 5, b);
        INI_Load(path.c_str(), b);
        if (INI_GetInt(0, b) != -12345 || INI_GetInt(5, b) != 77) std::abort();
        INI_Free(b);
    }
    if (MEM_GetFree(0) != free_before) std::abort();
    return 0;
}
