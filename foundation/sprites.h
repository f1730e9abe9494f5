// Sprite images and sprite sets: the image record shared by frames and
// drawing targets; the fixed table of 72 sets, their headers, the loading and
// freeing of their pixel data set by set or as multi-load groups (also in the
// background), and the sizing of actor sprite buffers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/sprfile.h"

// SpriteImage flags.
constexpr uint8_t SPRITE_TARGET8 = 1;     // a target of 8-bit pixels
constexpr uint8_t SPRITE_TARGET16 = 4;    // a target of 16-bit pixels; run-length data decodes to 16-bit pixels
constexpr uint8_t SPRITE_INTERFACE = 8;   // decoded into decomp_buffer when drawn
constexpr uint8_t SPRITE_PLAYER = 16;     // decoded into the actor's own buffer

struct SpriteImage {
    uint16_t width;          // drawn size in pixels
    uint16_t height;
    uint8_t* pixels;         // run-length data, a decoded raster, or a surface's pixels
    int16_t hot_x;           // the anchor point, from the top left
    int16_t hot_y;
    uint16_t decode_width;   // of the raster the data decodes to; a surface's pitch in pixels
    uint16_t decode_height;  // its rows; a surface's height
    uint16_t offset_low;     // the frame's offset in its set's data, bits 0-15
    uint8_t offset_high;     // and bits 16-23
    uint8_t flags;           // SPRITE_*
    size_t pixels_size;      // bytes readable from pixels: to the end of the set's data, or the raster's size
};

struct SpriteSet {
    const char* name;  // files are named after it
    SpriteImage** frame_cell;
    SpriteImage* frames;  // frame_count records
    uint32_t data_size;
    uint32_t largest;  // largest decode_width x decode_height
    uint16_t loaded;   // frame count while the data is in memory, else 0
    uint16_t frame_count;
    uint16_t nominal_width, nominal_height;  // player sets only
    uint16_t interface;                      // 1 fonts, icons and menu art
    uint16_t widest, tallest;
    // Where the pixel data lies: a block of its own (loaded set by set) or
    // the block of a multi-load list.
    uint8_t* block;
    bool own_block;
};

// The frame's 24-bit offset in its set's data.
inline uint32_t sprite_frame_offset(const SpriteImage& frame) {
    return uint32_t{frame.offset_low} | uint32_t{frame.offset_high} << 16;
}

extern SpriteSet sprite_sets[SPRITE_SETS];
extern SpriteImage* sprite_frame_cells[SPRITE_SETS];

// Loading state.
constexpr int LOADED_LIST_SLOTS = 8;
struct LoadedList {
    const int16_t* list;
    uint8_t* block;
};
extern LoadedList loaded_lists[LOADED_LIST_SLOTS];
extern const int16_t* pending_load_list;  // non-null while a multi-load is pending
struct IoHandle;
extern IoHandle* multi_load_file;  // the open file of an unfinished background load
extern uint8_t* load_cursor;
extern const int16_t* batter_list_loaded;
extern const int16_t* pitcher_list_loaded;

// Start-up and shut-down.
void setup_sprite_tables();
// The fixed table with empty frame tables and no loaded lists (without headers).
void init_sprite_sets();
void InitGrObjects();
void load_sprite_headers();
// Parses one set header from [cursor, end) into the set; returns the byte
// after it. A header that cannot be the set's ends the game with its reason.
const uint8_t* parse_sprite_header(const uint8_t* cursor, const uint8_t* end, int set, const char* file);
// The same check and parse: null with the reason in why, the set untouched.
const uint8_t* read_sprite_header(const uint8_t* cursor, const uint8_t* end, int set, const char* file, char* why,
                                  size_t why_size);
uint32_t largest_sprite_frame();
void free_sprite_frame_tables();

// Loading.
void load_sprite_set_data(int set);
void load_set_list(const int16_t* list, bool async);
void get_multi_load(const int16_t* list, bool async);
void finish_multi_load(bool wait);
void finish_pending_loads();
void free_all_sprite_sets();
void free_sprite_list(const int16_t* list);
void free_multi_load_list(const int16_t* list);

// Sets of a screen or game mode.
void get_shell_sprites(bool in_game);
void load_match_base_sprites();
void load_sprite_list(const int16_t* list);
void load_batting_practice_sprites();
void load_derby_sprites();
void load_practice6_sprites();
void load_practice7_sprites();
const int16_t* batter_sprite_list();
const int16_t* pitcher_sprite_list();
void load_batter_sprites(bool async);
void load_team_sprite_sets();
void load_faces();

// Fonts.
void load_match_fonts();
void load_shell_fonts();
void load_font_header(int set);

// Folder and sizes.
void sprite_folder(char* out);
int multi_load_path(char* out, const int16_t* list);
bool is_multi_load_list(const int16_t* list);
uint16_t sprite_dim_for_mode(uint16_t n);
int32_t list_max_frame_size(const int16_t* list, int16_t* w, int16_t* h);
int32_t actor_max_frame_size(int16_t role, int16_t* w, int16_t* h);
int batting_view();
