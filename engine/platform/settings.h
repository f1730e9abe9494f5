// Settings blocks: typed values for the keys of one section of an INI file.
// Keys whose names begin "float" hold floats, "double" doubles, all others
// 32-bit integers.
#pragma once
#include <cstdint>

constexpr uint32_t INI_BLOCK_NAME = 40;  // with its NUL
constexpr uint32_t INI_SECTION_NAME = 80;
constexpr uint32_t INI_PATH_MAX = 260;
constexpr uint32_t INI_VALUE_TEXT = 80;

struct SettingsBlock {
    char block_name[INI_BLOCK_NAME];
    char section[INI_SECTION_NAME];
    int32_t key_count;
    uint64_t* slots;         // one 8-byte value per key
    const char* const* keys;  // the caller's; must outlive the block
};

enum IniKeyType { INI_INT = 0, INI_FLOAT = 1, INI_DOUBLE = 2 };

// Null when a name does not fit its field or memory runs out.
SettingsBlock* INI_New(int32_t key_count, const char* const* keys, const char* section, const char* block_name);
void INI_Free(SettingsBlock* block);
// 0, with the old name kept, when the name does not fit.
int INI_SetSection(const char* section, SettingsBlock* block);
const char* INI_GetSection(const SettingsBlock* block);
const char* INI_GetKeyName(int32_t index, const SettingsBlock* block);
int INI_KeyType(const char* key);
// The file name as the profile functions get it: unchanged when it holds ':',
// '\' or '/', else ".\" + name. False when it does not fit `size` bytes.
bool INI_MakePath(const char* file, char* out, uint32_t size);

// Values of keys outside 0 to key count - 1 are neither stored nor read (0).
void INI_SetInt(int32_t value, int32_t index, SettingsBlock* block);
void INI_SetLong(int32_t value, int32_t index, SettingsBlock* block);
void INI_SetFloat(float value, int32_t index, SettingsBlock* block);
void INI_SetDouble(double value, int32_t index, SettingsBlock* block);
int32_t INI_GetInt(int32_t index, const SettingsBlock* block);
int32_t INI_GetLong(int32_t index, const SettingsBlock* block);
float INI_GetFloat(int32_t index, const SettingsBlock* block);
double INI_GetDouble(int32_t index, const SettingsBlock* block);

void INI_Load(const char* file, SettingsBlock* block);
// 1 when every key was written, 0 when the path does not fit or a write failed
// (the keys after a failed one are still tried).
int INI_Save(const char* file, const SettingsBlock* block);
