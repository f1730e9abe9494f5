/*
 * Keeps numeric settings in 8-byte slots and moves them between memory and an INI file through the
 * Windows profile functions. A block is made by INI_New, filled by INI_Load or the setters, and
 * written out by INI_Save. The index ties the parts together: keys[i] names a value, INI_KeyType
 * derives its type from that name, and slots[i] holds its raw bytes. The setters and getters go
 * through slot, which turns a null block or a bad index into no store or a zero result.
 */
#include "engine/platform/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/memory.h"
#include "sysapi/win_profile.h"

[[maybe_unused]] static const char kIniId[] = "$ID Settings Blocks V1.0 $";

namespace {

bool copy_name(char* field, size_t size, const char* text) {
    if (!text) return false;
    size_t n = std::strlen(text);
    // The NUL needs a place too, so an 80-byte field takes at most 79 characters. The test comes
    // before the copy, which leaves the field untouched on failure.
    if (n >= size) return false;
    std::memcpy(field, text, n + 1);
    return true;
}

uint64_t* slot(const SettingsBlock* b, int32_t index) {
    return b && index >= 0 && index < b->key_count ? &b->slots[index] : nullptr;
}

// Stores raw bytes with no check against the key's type. Integer 1 put under a "float" key would
// be read by INI_Save as a tiny float and written as 0.000000, so the setter must match
// INI_KeyType.
template <typename T>
void put(SettingsBlock* b, int32_t index, T value) {
    if (uint64_t* s = slot(b, index)) {
        *s = 0;
        std::memcpy(s, &value, sizeof value);
    }
}

template <typename T>
T get(const SettingsBlock* b, int32_t index) {
    T value{};
    if (const uint64_t* s = slot(b, index)) std::memcpy(&value, s, sizeof value);
    return value;
}

}  // namespace

SettingsBlock* INI_New(int32_t key_count, const char* const* keys, const char* section, const char* block_name) {
    if (key_count <= 0 || !keys) return nullptr;
    SettingsBlock* b = static_cast<SettingsBlock*>(MEM_Alloc(sizeof(SettingsBlock), MEMF_CLEAR));
    if (!b) return nullptr;
    if (!copy_name(b->section, sizeof b->section, section) ||
        !copy_name(b->block_name, sizeof b->block_name, block_name)) {
        MEM_Free(b);
        return nullptr;
    }
    // Cleared memory makes each value read as 0 until it is set or loaded.
    b->slots = static_cast<uint64_t*>(MEM_Alloc(sizeof(uint64_t) * size_t(key_count), MEMF_CLEAR));
    if (!b->slots) {
        MEM_Free(b);
        return nullptr;
    }
    b->key_count = key_count;
    b->keys = keys;
    return b;
}

void INI_Free(SettingsBlock* block) {
    if (!block) return;
    MEM_Free(block->slots);
    MEM_Free(block);
}

int INI_SetSection(const char* section, SettingsBlock* block) {
    return block && copy_name(block->section, sizeof block->section, section) ? 1 : 0;
}

// The block must not be null here. The result points into the block, so it shows later
// INI_SetSection changes and dies with INI_Free.
const char* INI_GetSection(const SettingsBlock* block) { return block->section; }

const char* INI_GetKeyName(int32_t index, const SettingsBlock* block) {
    return slot(block, index) ? block->keys[index] : nullptr;
}

// Only the start of the name counts, and case matters: "floatSpeed" is a float, while "Float" and
// "speedfloat" are integers. Renaming a key can therefore change how its slot is read and saved.
int INI_KeyType(const char* key) {
    if (std::strncmp(key, "float", 5) == 0) return INI_FLOAT;
    if (std::strncmp(key, "double", 6) == 0) return INI_DOUBLE;
    return INI_INT;
}

bool INI_MakePath(const char* file, char* out, uint32_t size) {
    if (!file) return false;
    // A drive, or a folder in either spelling, is used as it stands.
    const char* format = std::strpbrk(file, ":\\/") ? "%s" : ".\\%s";
    int n = std::snprintf(out, size, format, file);
    // snprintf returns the full length without the NUL, so n equal to size already means the path
    // was cut. With 260 bytes, 259 characters is the longest path accepted.
    return n >= 0 && static_cast<uint32_t>(n) < size;
}

void INI_SetInt(int32_t value, int32_t index, SettingsBlock* block) { put(block, index, value); }
void INI_SetLong(int32_t value, int32_t index, SettingsBlock* block) { put(block, index, value); }
void INI_SetFloat(float value, int32_t index, SettingsBlock* block) { put(block, index, value); }

void INI_SetDouble(double value, int32_t index, SettingsBlock* block) {
    if (uint64_t* s = slot(block, index)) std::memcpy(s, &value, sizeof value);
}

int32_t INI_GetInt(int32_t index, const SettingsBlock* block) { return get<int32_t>(block, index); }
int32_t INI_GetLong(int32_t index, const SettingsBlock* block) { return get<int32_t>(block, index); }
float INI_GetFloat(int32_t index, const SettingsBlock* block) { return get<float>(block, index); }
double INI_GetDouble(int32_t index, const SettingsBlock* block) { return get<double>(block, index); }

// When the path cannot be built, the block keeps its old values. Otherwise every slot is
// overwritten, and a key that the file lacks becomes 0.
void INI_Load(const char* file, SettingsBlock* block) {
    char path[INI_PATH_MAX];
    if (!block || !INI_MakePath(file, path, sizeof path)) return;
    for (int32_t i = 0; i < block->key_count; ++i) {
        const char* key = block->keys[i];
        int type = INI_KeyType(key);
        if (type == INI_INT) {
            // The function returns an unsigned number; the cast brings back negative values, so
            // 4294967295 becomes -1.
            INI_SetInt(static_cast<int32_t>(GetPrivateProfileIntA(block->section, key, 0, path)), i, block);
            continue;
        }
        char def[INI_VALUE_TEXT];
        char text[INI_VALUE_TEXT];
        std::snprintf(def, sizeof def, type == INI_FLOAT ? "%f" : "%lf", 0.0);
        GetPrivateProfileStringA(block->section, key, def, text, sizeof text, path);
        double v = std::strtod(text, nullptr);
        if (type == INI_FLOAT) INI_SetFloat(static_cast<float>(v), i, block);
        else INI_SetDouble(v, i, block);
    }
}

int INI_Save(const char* file, const SettingsBlock* block) {
    char path[INI_PATH_MAX];
    if (!block || !INI_MakePath(file, path, sizeof path)) return 0;
    int all = 1;
    for (int32_t i = 0; i < block->key_count; ++i) {
        const char* key = block->keys[i];
        // The longest double has 309 digits before the point; with sign, point, six decimals and
        // NUL that makes 318 of the 320 bytes.
        char text[INI_VALUE_TEXT * 4];  // a double's "%lf" may run to 300 digits
        switch (INI_KeyType(key)) {
        // Six decimals are written, so 0.1234567 goes to the file as 0.123457.
        case INI_FLOAT: std::snprintf(text, sizeof text, "%f", static_cast<double>(INI_GetFloat(i, block))); break;
        case INI_DOUBLE: std::snprintf(text, sizeof text, "%lf", INI_GetDouble(i, block)); break;
        default: std::snprintf(text, sizeof text, "%d", INI_GetInt(i, block)); break;
        }
        if (!WritePrivateProfileStringA(block->section, key, text, path)) all = 0;
    }
    return all;
}
