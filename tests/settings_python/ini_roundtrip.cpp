// ini_roundtrip write|read <file>: writes the blocks below with INI_Save, or
// loads them with INI_Load and prints every value, one "section.key=value" a line.
#include <cstdio>
#include <cstring>

#include "engine/platform/memory.h"
#include "engine/platform/settings.h"

namespace {

// Carries two settings blocks through one INI file in either direction. The order of the key lists
// fixes the slot numbers main uses, and each key's name decides how print reads its slot. The exit
// code is 2 for a wrong argument count and 1 when memory or a block cannot be had; the results of
// saving and loading do not affect it.
const char* const kHeadKeys[] = {"NumModes", "Version"};
const char* const kModeKeys[] = {"Width", "Height", "floatRate", "doublePrecise", "Depth"};

// The stored slot carries no type, so the getter is chosen from the key's name: floatRate prints
// as a float, Depth as an integer.
void print(const SettingsBlock* b) {
    for (int32_t i = 0; i < b->key_count; ++i) {
        const char* key = INI_GetKeyName(i, b);
        switch (INI_KeyType(key)) {
        case INI_FLOAT: std::printf("%s.%s=%f\n", INI_GetSection(b), key, double(INI_GetFloat(i, b))); break;
        case INI_DOUBLE: std::printf("%s.%s=%.9f\n", INI_GetSection(b), key, INI_GetDouble(i, b)); break;
        default: std::printf("%s.%s=%d\n", INI_GetSection(b), key, INI_GetInt(i, b)); break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const TagWord mem[] = {0x1000301, 1u << 20, 0};
    if (MEM_SetUp(mem) != ENG_OK) return 1;
    SettingsBlock* head = INI_New(2, kHeadKeys, "MODE_FILE", "head");
    SettingsBlock* mode = INI_New(5, kModeKeys, "MODE_0", "mode");
    if (!head || !mode) return 1;
    // Any other word selects reading.
    if (std::strcmp(argv[1], "write") == 0) {
        INI_SetInt(1, 0, head);
        INI_SetInt(-3, 1, head);
        INI_SetInt(640, 0, mode);
        INI_SetInt(400, 1, mode);
        INI_SetFloat(59.5f, 2, mode);
        INI_SetDouble(0.125, 3, mode);
        INI_SetInt(16, 4, mode);
        // Both blocks share the path and differ in section, so the second save must keep the first
        // one's section for a later read to find both.
        INI_Save(argv[2], head);
        INI_Save(argv[2], mode);
    } else {
        INI_Load(argv[2], head);
        INI_Load(argv[2], mode);
        print(head);
        print(mode);
    }
    // Blocks go back before the memory they came from is shut down.
    INI_Free(head);
    INI_Free(mode);
    MEM_ShutDown();
    return 0;
}
