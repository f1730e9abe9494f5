/*
 * Converts a mode report between its table in memory, its little-endian file bytes and its profile
 * text. MR_Encode and MR_Decode copy all 64 records by fixed byte offsets. The text side goes
 * through settings blocks: a header section carries the mode count, then one section is handled
 * per mode. transfer_mode_file and mode_report_io share the same writer and reader and differ in
 * how many modes a read may fill.
 */
#include "engine/render/mode_report.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "engine/platform/le.h"
#include "engine/platform/settings.h"

namespace {

// The 30-key block of section "MODE_<index>", named after the file.
SettingsBlock* mode_block(const char* name, uint32_t index) {
    // Index 12 gives the section MODE_12. The block may come back null, which both callers test,
    // and the caller frees it with INI_Free.
    char section[INI_SECTION_NAME];
    std::snprintf(section, sizeof section, "%s%d", MODE_SECTION_PREFIX, static_cast<int>(index));
    return INI_New(MODE_KEY_COUNT, MODE_KEYS, section, name);
}

// The integer fields of keys 0 to 6.
template <typename Record>
auto integer_fields(Record& r) {
    // The position in this array is the key number, so the order must follow MODE_KEYS: width is
    // key 0 and used_texture_memory key 6.
    return std::array{&r.mode.width,         &r.mode.height,        &r.mode.depth,
                      &r.mode.min_texture_memory, &r.mode.texture_total, &r.mode.texture_free,
                      &r.used_texture_memory};
}
static_assert(MK_USED_TEXTURE == 6);

// The count is signed, so a negative one from a file gives 0 and not a huge number; with a
// capacity of 64, -3 gives 0, 5 stays 5 and 70 becomes 64.
uint32_t clamp_count(int32_t count, uint32_t capacity) {
    if (count < 1) return 0;
    return static_cast<uint32_t>(count) < capacity ? static_cast<uint32_t>(count) : capacity;
}

int write_text(const char* name, const ModeReport* report) {
    SettingsBlock* head = INI_New(MODE_FILE_KEY_COUNT, MODE_FILE_KEYS, MODE_FILE_SECTION, name);
    if (!head) return 0;
    const uint32_t count = MR_ValidCount(report);
    INI_SetInt(static_cast<int32_t>(report->version), 0, head);
    INI_SetInt(static_cast<int32_t>(report->data_size), 1, head);
    INI_SetInt(static_cast<int32_t>(report->duration), 2, head);
    INI_SetInt(static_cast<int32_t>(count), 3, head);
    int all = INI_Save(name, head);
    for (uint32_t i = 0; i < count; ++i) {
        SettingsBlock* b = mode_block(name, i);
        // A section that can't be made turns the result to 0, but the later modes are still
        // written.
        if (!b) {
            all = 0;
            continue;
        }
        const ModeRecord& r = report->records[i];
        int key = 0;
        for (const uint32_t* field : integer_fields(r)) INI_SetInt(static_cast<int32_t>(*field), key++, b);
        // Bit k goes to key 7 + k as 0 or 1, so flags of 0x5 put 1 in keys 7 and 9 and 0 in the
        // other flag keys.
        for (int k = 0; k < MK_FLAG_COUNT; ++k) INI_SetInt((r.mode.flags >> k) & 1, MK_FIRST_FLAG + k, b);
        // The text has bilinear before dither: key 27 takes ratings[3] and key 28 takes
        // ratings[2].
        for (int k = 0; k < 5; ++k) INI_SetFloat(r.mode.ratings[MODE_RATING_KEY_ORDER[k]], MK_FIRST_RATING + k, b);
        if (!INI_Save(name, b)) all = 0;
        INI_Free(b);
    }
    INI_Free(head);
    return all;
}

// Reads at most `capacity` modes into a zeroed whole table.
int read_text(const char* name, ModeReport* report, uint32_t capacity) {
    SettingsBlock* head = INI_New(MODE_FILE_KEY_COUNT, MODE_FILE_KEYS, MODE_FILE_SECTION, name);
    if (!head) return 0;
    INI_Load(name, head);
    report->version = static_cast<uint32_t>(INI_GetInt(0, head));
    report->data_size = static_cast<uint32_t>(INI_GetInt(1, head));
    report->duration = static_cast<uint32_t>(INI_GetInt(2, head));
    const uint32_t count = clamp_count(INI_GetInt(3, head), capacity);
    INI_Free(head);
    int ok = 1;
    uint32_t n = 0;
    // Stops at the first section that can't be made, so n counts the leading records that were
    // filled and becomes the report's count.
    for (; n < count; ++n) {
        SettingsBlock* b = mode_block(name, n);
        if (!b) {
            ok = 0;
            break;
        }
        INI_Load(name, b);
        ModeRecord& r = report->records[n];
        int key = 0;
        for (uint32_t* field : integer_fields(r)) *field = static_cast<uint32_t>(INI_GetInt(key++, b));
        r.mode.flags = 0;
        for (int k = 0; k < MK_FLAG_COUNT; ++k)
            if (INI_GetInt(MK_FIRST_FLAG + k, b) != 0) r.mode.flags |= 1u << k;
        for (int k = 0; k < 5; ++k) r.mode.ratings[MODE_RATING_KEY_ORDER[k]] = INI_GetFloat(MK_FIRST_RATING + k, b);
        INI_Free(b);
    }
    report->count = n;
    return ok;
}

}  // namespace

void MR_Encode(const ModeReport* report, uint8_t out[MODE_REPORT_SIZE]) {
    std::memset(out, 0, MODE_REPORT_SIZE);
    LE_Put32(out + MRB_VERSION, report->version);
    LE_Put32(out + MRB_DATA_SIZE, report->data_size);
    LE_Put32(out + MRB_DURATION, report->duration);
    LE_Put32(out + MRB_COUNT, report->count);
    // Unused records are written too, which keeps the size fixed: record 63 starts at 16 + 63 * 52
    // = 3292 and ends at 3344.
    for (uint32_t i = 0; i < MODE_REPORT_RECORDS; ++i) {
        const ModeRecord& r = report->records[i];
        uint8_t* p = out + MRB_RECORDS + i * MODE_RECORD_SIZE;
        LE_Put32(p + MRB_WIDTH, r.mode.width);
        LE_Put32(p + MRB_HEIGHT, r.mode.height);
        LE_Put32(p + MRB_DEPTH, r.mode.depth);
        LE_Put32(p + MRB_MIN_TEXTURE, r.mode.min_texture_memory);
        LE_Put32(p + MRB_TOTAL_TEXTURE, r.mode.texture_total);
        LE_Put32(p + MRB_FREE_TEXTURE, r.mode.texture_free);
        LE_Put32(p + MRB_FLAGS, r.mode.flags);
        for (int k = 0; k < 5; ++k) {
            uint32_t bits;
            std::memcpy(&bits, &r.mode.ratings[k], sizeof bits);
            LE_Put32(p + MRB_RATINGS + 4 * k, bits);
        }
        LE_Put32(p + MRB_USED_TEXTURE, r.used_texture_memory);
    }
}

void MR_Decode(const uint8_t in[MODE_REPORT_SIZE], ModeReport* report) {
    report->version = LE_Get32(in + MRB_VERSION);
    report->data_size = LE_Get32(in + MRB_DATA_SIZE);
    report->duration = LE_Get32(in + MRB_DURATION);
    const uint32_t count = LE_Get32(in + MRB_COUNT);
    // The comparison is unsigned: a count word of 0xFFFFFFFF becomes 64 here, while MR_ValidCount
    // takes the same word as -1 and gives 0.
    report->count = count < MODE_REPORT_RECORDS ? count : MODE_REPORT_RECORDS;
    for (uint32_t i = 0; i < MODE_REPORT_RECORDS; ++i) {
        ModeRecord& r = report->records[i];
        const uint8_t* p = in + MRB_RECORDS + i * MODE_RECORD_SIZE;
        r.mode.width = LE_Get32(p + MRB_WIDTH);
        r.mode.height = LE_Get32(p + MRB_HEIGHT);
        r.mode.depth = LE_Get32(p + MRB_DEPTH);
        r.mode.min_texture_memory = LE_Get32(p + MRB_MIN_TEXTURE);
        r.mode.texture_total = LE_Get32(p + MRB_TOTAL_TEXTURE);
        r.mode.texture_free = LE_Get32(p + MRB_FREE_TEXTURE);
        r.mode.flags = LE_Get32(p + MRB_FLAGS);
        for (int k = 0; k < 5; ++k) r.mode.ratings[k] = LE_GetF32(p + MRB_RATINGS + 4 * k);
        r.used_texture_memory = LE_Get32(p + MRB_USED_TEXTURE);
    }
}

uint32_t MR_ValidCount(const ModeReport* report) {
    return clamp_count(static_cast<int32_t>(report->count), MODE_REPORT_RECORDS);
}

int transfer_mode_file(int direction, const char* name, ModeReport* report) {
    if (!report) return 0;
    if (direction == 0) return write_text(name, report);
    std::memset(report, 0, sizeof *report);
    return read_text(name, report, MODE_REPORT_RECORDS);
}

int mode_report_io(int read, const char* name, ModeReport* report, uint32_t size) {
    if (!report) return 0;
    if (!read) return write_text(name, report);
    // Clears no more than the caller's size bytes, which may be less than a whole table.
    std::memset(report, 0, size < sizeof *report ? size : sizeof *report);
    if (size < MODE_REPORT_SIZE) return 1;
    // A size of 3608 leaves 264 bytes past the table, so 2 modes may be read; exactly 3344 allows
    // none, though the header is still read.
    const uint32_t modes = (size - MODE_REPORT_SIZE) / MODE_REPORT_READ_PER_MODE;
    return read_text(name, report, modes < MODE_REPORT_RECORDS ? modes : MODE_REPORT_RECORDS);
}
