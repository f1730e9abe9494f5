// Sprite files as they lie on disk: set headers ("sprhdrs.bin", ".hdr"), set
// data (".spr", multi-load files) and the face picture. Little-endian,
// byte-exact; shared by the game's loader and the sprite writer.
#pragma once
#include <cstddef>
#include <cstdint>

// Set header: u32 frame count n, u32 data size, n frame records, then n u32
// offsets of the frames in the set's data (bits 0-23 used).
struct SprFileHead {
    uint32_t frame_count;
    uint32_t data_size;
};
static_assert(sizeof(SprFileHead) == 8);

struct SprFileFrame {
    uint32_t unused0;
    uint32_t width;  // drawn width
    uint32_t height;
    uint32_t unused12;
    int16_t hot_x;
    int16_t hot_y;
    uint16_t decode_width;  // raster the run-length data decodes to
    uint16_t decode_height;
    uint32_t unused24;
};
static_assert(sizeof(SprFileFrame) == 28);
static_assert(offsetof(SprFileFrame, width) == 4);
static_assert(offsetof(SprFileFrame, height) == 8);
static_assert(offsetof(SprFileFrame, hot_x) == 16);
static_assert(offsetof(SprFileFrame, hot_y) == 18);
static_assert(offsetof(SprFileFrame, decode_width) == 20);
static_assert(offsetof(SprFileFrame, decode_height) == 22);

constexpr size_t SPR_OFFSET_SIZE = 4;
constexpr uint32_t SPR_OFFSET_MASK = 0xFFFFFF;

constexpr size_t spr_header_size(uint32_t frames) {
    return sizeof(SprFileHead) + (sizeof(SprFileFrame) + SPR_OFFSET_SIZE) * size_t{frames};
}

// Widths and rows beyond this would overflow the blit's 16.16 steps.
constexpr uint32_t SPR_MAX_DIM = 32767;

// "faces\pface.bin": a palette of 256 six-bit triples, then the face picture.
constexpr int FACE_W = 108;
constexpr int FACE_H = 76;
constexpr size_t FACE_PALETTE_BYTES = 768;
constexpr size_t FACE_FILE_BYTES = FACE_PALETTE_BYTES + size_t{FACE_W} * FACE_H;
static_assert(FACE_FILE_BYTES == 8976);

// ---- the sets

constexpr int SPRITE_SETS = 72;

// Set indices the game names.
enum SpriteSetIndex : int16_t {
    SET_BLLT = 0, SET_DERBY = 1, SET_BOX = 2, SET_MGBK = 3, SET_PLMV = 4, SET_GM = 5, SET_GARM14 = 6,
    SET_STADIUMS = 7, SET_SIM_ICON = 8, SET_GICO = 9, SET_GMNU = 10, SET_CLDR = 11, SET_GILL14 = 12,
    SET_GILL12 = 13, SET_GILL10 = 14, SET_TEK14 = 15, SET_FLOR24 = 16, SET_SICO = 17, SET_LOGOS = 18,
    SET_SKIL = 19, SET_SIGN = 20, SET_OPTAA = 21, SET_DPTAA = 22, SET_OBTAA = 23, SET_OBTAB = 24,
    SET_OBTAC = 25, SET_DBTAA = 26, SET_RADR = 27, SET_OPTAB = 28, SET_DRNRA = 29, SET_DFLDA = 30,
    SET_OFLDA = 31, SET_DFLDB = 32, SET_OFLDB = 33, SET_DFLDC = 34, SET_OFLDC = 35, SET_DFLDD = 36,
    SET_OFLDD = 37, SET_DUMPA = 38, SET_OUMPA = 39, SET_DUMPB = 40, SET_DCCHA = 41, SET_OCCHA = 42,
    SET_OCCHB = 43, SET_OCCHC = 44, SET_OPTAC = 45, SET_OPTBC = 46, SET_OPTCC = 47, SET_OPTDC = 48,
    SET_OPTBA = 49, SET_OPTBB = 50, SET_OPTCA = 51, SET_OPTCB = 52, SET_OPTDA = 53, SET_OPTDB = 54,
    SET_DPTBA = 55, SET_DPTCA = 56, SET_DPTDA = 57, SET_OBTBA = 58, SET_OBTBB = 59, SET_OBTBC = 60,
    SET_OBTCA = 61, SET_OBTCB = 62, SET_OBTCC = 63, SET_OBTDA = 64, SET_OBTDB = 65, SET_OBTDC = 66,
    SET_DBTBA = 67, SET_DBTCA = 68, SET_DBTDA = 69, SET_WALK = 70, SET_LEAD = 71,
};

struct SprSetLayout {
    const char* name;
    uint16_t frames;
    uint16_t w, h;
};

// The fixed table: name, frame count, nominal size of a player set.
inline constexpr SprSetLayout SPR_SETS[SPRITE_SETS] = {
    {"bllt", 16, 0, 0},      {"derby", 13, 0, 0},     {"box", 4, 0, 0},        {"mgbk", 43, 0, 0},
    {"plmv", 24, 0, 0},      {"gm", 4, 0, 0},         {"garm14", 94, 0, 0},    {"stadiums", 28, 0, 0},
    {"sim_icon", 9, 0, 0},   {"gico", 39, 0, 0},      {"gmnu", 18, 0, 0},      {"cldr", 37, 0, 0},
    {"gill14", 94, 0, 0},    {"gill12", 94, 0, 0},    {"gill10", 94, 0, 0},    {"tek14", 94, 0, 0},
    {"flor24", 94, 0, 0},    {"sico", 70, 0, 0},      {"logos", 60, 0, 0},     {"skil", 23, 0, 0},
    {"sign", 9, 0, 0},       {"optaa", 68, 31, 68},   {"dptaa", 68, 68, 180},  {"obtaa", 56, 85, 255},
    {"obtab", 11, 85, 255},  {"obtac", 10, 85, 255},  {"dbtaa", 56, 39, 89},   {"radr", 10, 0, 0},
    {"optab", 14, 31, 68},   {"drnra", 200, 20, 67},  {"dflda", 208, 26, 70},  {"oflda", 208, 26, 70},
    {"dfldb", 144, 26, 70},  {"ofldb", 144, 26, 70},  {"dfldc", 144, 26, 70},  {"ofldc", 144, 26, 70},
    {"dfldd", 214, 26, 70},  {"ofldd", 214, 26, 70},  {"dumpa", 30, 35, 77},   {"oumpa", 30, 23, 43},
    {"dumpb", 33, 26, 60},   {"dccha", 56, 31, 71},   {"occha", 208, 25, 45},  {"occhb", 152, 25, 45},
    {"occhc", 16, 30, 70},   {"optac", 14, 31, 68},   {"optbc", 12, 31, 68},   {"optcc", 9, 31, 68},
    {"optdc", 10, 31, 68},   {"optba", 68, 31, 68},   {"optbb", 14, 31, 68},   {"optca", 68, 31, 68},
    {"optcb", 14, 31, 68},   {"optda", 68, 31, 68},   {"optdb", 14, 31, 68},   {"dptba", 68, 68, 180},
    {"dptca", 68, 68, 180},  {"dptda", 68, 68, 180},  {"obtba", 56, 85, 255},  {"obtbb", 11, 85, 255},
    {"obtbc", 8, 85, 255},   {"obtca", 56, 85, 255},  {"obtcb", 11, 85, 255},  {"obtcc", 10, 85, 255},
    {"obtda", 56, 85, 255},  {"obtdb", 11, 85, 255},  {"obtdc", 10, 85, 255},  {"dbtba", 56, 36, 89},
    {"dbtca", 56, 36, 91},   {"dbtda", 56, 41, 91},   {"walk", 9, 35, 75},     {"lead", 7, 0, 0},
};

// Fonts, icons and menu art; the others are player and umpire sets.
constexpr bool spr_interface_set(int i) { return i <= SET_SIGN || i == SET_RADR || i == SET_LEAD; }

// Set lists: set indices ended by SET_LIST_END.
constexpr int16_t SET_LIST_END = 74;
inline constexpr int16_t shell_list[] = {SET_TEK14, SET_SIM_ICON, SET_MGBK,  SET_SICO,  SET_GMNU,  SET_GILL14,
                              SET_FLOR24, SET_GILL10, SET_GILL12, SET_GARM14, SET_BLLT, SET_DERBY,
                              SET_BOX,   SET_LEAD,     SET_CLDR,  SET_LOGOS, SET_PLMV,  SET_LIST_END};
inline constexpr int16_t igshl_list[] = {SET_TEK14,  SET_MGBK,   SET_SICO,   SET_GMNU, SET_GILL14, SET_FLOR24, SET_GILL10,
                              SET_GILL12, SET_GARM14, SET_LEAD,   SET_LOGOS, SET_PLMV,  SET_LIST_END};
inline constexpr int16_t bsk3d_list[] = {SET_SICO, SET_GMNU, SET_GICO, SET_GILL14, SET_FLOR24,
                              SET_SIGN, SET_RADR, SET_WALK, SET_LIST_END};
inline constexpr int16_t batpr_list[] = {SET_OPTAA, SET_OPTAB, SET_OBTAA, SET_OBTAB, SET_OBTAC,
                              SET_DRNRA, SET_OFLDA, SET_OFLDB, SET_DCCHA, SET_LIST_END};
inline constexpr int16_t tater_list[] = {SET_DRNRA, SET_OFLDA, SET_OFLDB, SET_DCCHA, SET_LIST_END};
inline constexpr int16_t frout_list[] = {SET_OFLDA, SET_OFLDB, SET_OFLDC, SET_OFLDD, SET_DRNRA, SET_DUMPA, SET_LIST_END};
inline constexpr int16_t flrin_list[] = {SET_DFLDA, SET_DFLDB, SET_DFLDC, SET_DFLDD, SET_DRNRA, SET_DUMPA, SET_LIST_END};
inline constexpr int16_t lbata_list[] = {SET_OBTAA, SET_OBTAB, SET_OBTAC, SET_LIST_END};
inline constexpr int16_t lpita_list[] = {SET_DPTAA, SET_DCCHA, SET_DUMPB, SET_LIST_END};
inline constexpr int16_t dbtaa_list[] = {SET_DBTAA, SET_LIST_END};
inline constexpr int16_t pitcher_list[] = {SET_OPTAA, SET_OPTAB, SET_OPTAC, SET_LIST_END};


// The multi-load file of each list that has one: its sets' data back to back.
struct SprLoadFile {
    const int16_t* list;
    const char* name;
};
inline constexpr SprLoadFile SPR_LOAD_FILES[] = {
    {shell_list, "SHELL.BIN"}, {igshl_list, "IGSHL.BIN"}, {bsk3d_list, "BSK3D.BIN"},
    {batpr_list, "BATPR.BIN"}, {tater_list, "TATER.BIN"}, {frout_list, "FROUT.BIN"},
    {flrin_list, "FLRIN.BIN"}, {lbata_list, "LBATA.BIN"}, {lpita_list, "LPITA.BIN"},
    {dbtaa_list, "DBTAA.SPR"},
};

