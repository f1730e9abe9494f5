// The mode report: the display modes modeprobe found, with their ratings, as
// the binary table "Output.BIN" (little-endian, byte-exact) and as the profile
// text read by the game as "vid.INI". Shared by modeprobe and the game.
#pragma once
#include <cstdint>

#include "engine/render/app_gfx.h"

constexpr uint32_t MODE_REPORT_VERSION = 1;
constexpr uint32_t MODE_REPORT_RECORDS = 64;
constexpr uint32_t MODE_REPORT_SIZE = 3344;  // the binary file, and its data-size word
constexpr uint32_t MODE_RECORD_SIZE = 52;
constexpr uint32_t MODE_REPORT_HEAD = 16;

// ModeRequest::ratings indices: the binary order (dither before bilinear).
constexpr uint32_t MR_RATING = 0;           // restore-only frames a second
constexpr uint32_t MR_RENDER_RATING = 1;    // the model drawn, perspective-correct
constexpr uint32_t MR_DITHER_RATING = 2;
constexpr uint32_t MR_BILINEAR_RATING = 3;
constexpr uint32_t MR_AFFINE_RATING = 4;

// One mode: the request APP_GfxCreate accepted (requested sizes, the device's
// texture memory, the achieved flags, the ratings), then the texture memory
// the benchmark's model took.
struct ModeRecord {
    ModeRequest mode;
    uint32_t used_texture_memory;
};
static_assert(sizeof(ModeRecord) == MODE_RECORD_SIZE);

struct ModeReport {
    uint32_t version;    // 1
    uint32_t data_size;  // 3344
    uint32_t duration;   // frames a timed pass; 0 for a survey
    uint32_t count;      // valid records, 0 to 64
    ModeRecord records[MODE_REPORT_RECORDS];
};
static_assert(sizeof(ModeReport) == MODE_REPORT_SIZE);
static_assert(MODE_REPORT_HEAD + MODE_REPORT_RECORDS * MODE_RECORD_SIZE == MODE_REPORT_SIZE);

// Binary form: byte offsets in the file and inside a record.
constexpr uint32_t MRB_VERSION = 0;
constexpr uint32_t MRB_DATA_SIZE = 4;
constexpr uint32_t MRB_DURATION = 8;
constexpr uint32_t MRB_COUNT = 12;
constexpr uint32_t MRB_RECORDS = MODE_REPORT_HEAD;  // record i at 16 + 52 i
constexpr uint32_t MRB_WIDTH = 0;
constexpr uint32_t MRB_HEIGHT = 4;
constexpr uint32_t MRB_DEPTH = 8;
constexpr uint32_t MRB_MIN_TEXTURE = 12;
constexpr uint32_t MRB_TOTAL_TEXTURE = 16;
constexpr uint32_t MRB_FREE_TEXTURE = 20;
constexpr uint32_t MRB_FLAGS = 24;
constexpr uint32_t MRB_RATINGS = 28;  // five IEEE singles in ratings order
constexpr uint32_t MRB_USED_TEXTURE = 48;

// Text form: section "MODE_FILE" with the header keys, then one section
// "MODE_<i>" per valid record. Keys beginning "float" hold "%f" floats, the
// others "%d" integers; a missing key reads 0.
inline constexpr const char* MODE_FILE_SECTION = "MODE_FILE";
inline constexpr const char* MODE_SECTION_PREFIX = "MODE_";
constexpr int MODE_FILE_KEY_COUNT = 4;
inline constexpr const char* const MODE_FILE_KEYS[MODE_FILE_KEY_COUNT] = {"VERSION", "DATA_SIZE", "DURATION",
                                                                          "MODE_TABLE_INDEX"};

constexpr int MODE_KEY_COUNT = 30;
constexpr int MK_USED_TEXTURE = 6;   // keys 0-5: record words 0-5
constexpr int MK_FIRST_FLAG = 7;     // keys 7-24: ModeFlags bits 0-17, 0 or 1
constexpr int MK_FLAG_COUNT = 18;
constexpr int MK_FIRST_RATING = 25;  // keys 25-29: the ratings in the order below
inline constexpr const char* const MODE_KEYS[MODE_KEY_COUNT] = {
    "WIDTH", "HEIGHT", "DEPTH", "MINIMUM_TEXTURE_MEMORY", "TOTAL_TEXTURE_MEMORY", "FREE_TEXTURE_MEMORY",
    "USED_TEXTURE_MEMORY", "Z_BUFFER", "SYSTEM_MEMORY", "RGBA_SHADING", "PRIMARY", "HW_SW", "FULL_SCREEN",
    "ABSOLUTE_WIDTH", "ABSOLUTE_HEIGHT", "ABSOLUTE_DEPTH", "DOUBLE_BUFFER", "VV", "SV", "VS", "SS",
    "BILINEAR_FILTER", "DITHER", "AUX_BACKGROUND", "AUX_DEPTH", "float_RATING", "float_RENDER_RATING",
    "float_BILINEAR_RATING", "float_DITHER_RATING", "float_AFFINE_TEXTURE_RATING"};
// The ratings index of each rating key: the text form has bilinear before dither.
inline constexpr uint32_t MODE_RATING_KEY_ORDER[5] = {MR_RATING, MR_RENDER_RATING, MR_BILINEAR_RATING,
                                                      MR_DITHER_RATING, MR_AFFINE_RATING};

// The game's reader: the header of the table, then 132 bytes of its buffer a mode.
constexpr uint32_t MODE_REPORT_READ_PER_MODE = 132;
