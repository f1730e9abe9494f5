/*
 * Builds the table of sprite sets, fills its frame records from header files, loads pixel data and
 * answers how large an actor's picture can get. Start-up allocates the frame arrays and then
 * parses the headers; pixel data comes later, because the headers give the sizes and offsets that
 * split it into frames. Data arrives either as one block per set or as one block shared by the
 * sets of a multi-load list, and a background load leaves its sets unusable until it is finished.
 * The load functions share one set of pending-load variables, so a load must be finished before
 * the next multi-load starts. The size functions at the end work from header values, so they need
 * no pixel data in memory.
 */
#include "foundation/sprites.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/platform/io.h"
#include "engine/platform/le.h"
#include "engine/platform/memory.h"
#include "foundation/sprfile.h"
#include "foundation/decomp.h"
#include "foundation/fatal.h"
#include "foundation/gamefile.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/stream.h"
#include "foundation/stream_hold.h"
#include "foundation/rle.h"
#include "frontend/text.h"
#include "match/banners.h"
#include "match/batter_card.h"
#include "match/help.h"
#include "match/layout.h"
#include "onfield/actors.h"

namespace {

// Fills in what is known before any file is read; frames, block and loaded stay zero. The table
// gives gico no nominal size, so its height is set to 10 here.
SpriteSet make_set(int i) {
    SpriteSet s{};
    s.name = SPR_SETS[i].name;
    s.frame_cell = &sprite_frame_cells[i];
    s.frame_count = SPR_SETS[i].frames;
    s.nominal_width = SPR_SETS[i].w;
    s.nominal_height = i == SET_GICO ? 10 : SPR_SETS[i].h;
    s.interface = spr_interface_set(i) ? 1 : 0;
    return s;
}

// A message for fatal_error, formatted into a static buffer.
[[noreturn]] void fail(int32_t code, const char* format, ...) {
    static char text[256];
    va_list args;
    va_start(args, format);
    // Cuts a message longer than 255 characters instead of overrunning the buffer.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fatal_error(text, code);
}

int32_t multi_load_size;  // bytes the file of the pending load must deliver
// Set for synchronous and background loads alike, whereas multi_load_file is set just for a
// background read. finish_multi_load closes the file through this handle in both cases.
IoHandle* load_handle;    // the file of the load being finished

// The folder is chosen at the time of the call, so one name can lead to two files: "derby" with
// ".spr" gives new_spr\derby.spr or lo_spr\derby.spr.
void path_in_folder(char* out, size_t size, const char* name, const char* suffix) {
    char folder[16];
    sprite_folder(folder);
    std::snprintf(out, size, "%s%s%s", folder, name, suffix);
}

// Frees the block if the set owns it. A block shared through a multi-load belongs to its slot in
// loaded_lists, so here the set merely lets go of it. The frames keep their old pixels pointers,
// so check loaded before using them.
void drop_set_data(SpriteSet& s) {
    if (s.block && s.own_block) MEM_Free(s.block);
    s.block = nullptr;
    s.own_block = false;
    s.loaded = 0;
}

// base is the start of this set's own data, which inside a multi-load block is not the start of
// the block. The header check has made sure that each offset is below the set's data_size.
void point_frames(SpriteSet& s, uint8_t* base) {
    for (int f = 0; f < s.frame_count; ++f) {
        SpriteImage& img = s.frames[f];
        img.pixels = base + sprite_frame_offset(img);
    }
}

// Compares addresses, not contents, so callers must pass the list arrays themselves. Passing
// nullptr finds the first free slot, since an empty slot has a null list; -1 means no match.
int list_slot(const int16_t* list) {
    for (int i = 0; i < LOADED_LIST_SLOTS; ++i)
        if (loaded_lists[i].list == list) return i;
    return -1;
}

// Sizes of one gico frame through sprite_dim_for_mode, the width rounded up to 4.
void gico_frame_size(int frame, int16_t* w, int16_t* h) {
    const SpriteImage& img = sprite_sets[SET_GICO].frames[frame];
    *w = static_cast<int16_t>(sprite_dim_for_mode(img.width));
    *h = static_cast<int16_t>(sprite_dim_for_mode(img.height));
    align4_i16(w);
}

// Takes the raster the data decodes to, not the drawn size, and applies neither the mode's
// rounding nor the alignment to 4.
void gico_decode_size(int frame, int16_t* w, int16_t* h) {
    const SpriteImage& img = sprite_sets[SET_GICO].frames[frame];
    *w = static_cast<int16_t>(img.decode_width);
    *h = static_cast<int16_t>(img.decode_height);
}

// The larger of several gico frames in each direction, aligned.
void gico_frames_max(std::initializer_list<int> frames, int16_t* w, int16_t* h) {
    // Width and height are maximised separately, so the result may match no single frame: 40x10
    // and 12x30 give 40x30.
    int16_t mw = 0, mh = 0;
    for (int f : frames) {
        const SpriteImage& img = sprite_sets[SET_GICO].frames[f];
        mw = std::max<int16_t>(mw, static_cast<int16_t>(sprite_dim_for_mode(img.width)));
        mh = std::max<int16_t>(mh, static_cast<int16_t>(sprite_dim_for_mode(img.height)));
    }
    align4_i16(&mw);
    *w = mw;
    *h = mh;
}

int32_t area(int16_t w, int16_t h) { return int32_t{w} * h; }

}  // namespace

// One cell per set, holding the same pointer as the set's frames. Whoever allocates or frees a
// frame array must update both.
SpriteImage* sprite_frame_cells[SPRITE_SETS];
SpriteSet sprite_sets[SPRITE_SETS] = {};

// A slot owns the block of one multi-load file; a null list marks it free. The sets that use the
// block have own_block false.
LoadedList loaded_lists[LOADED_LIST_SLOTS];
// The list whose sets still have to be pointed into the block. It is set during a synchronous load
// too, until finish_multi_load clears it.
const int16_t* pending_load_list;
// Non-null while a background read is under way, which is how the other functions tell that the
// block is still being filled.
IoHandle* multi_load_file;
// Starts at the block's first byte and moves on by each set's data_size while finish_multi_load
// hands out the data.
uint8_t* load_cursor;
const int16_t* batter_list_loaded;
const int16_t* pitcher_list_loaded;

// ---- start-up and shut-down

void init_sprite_sets() {
    // The sets must be made before InitGrObjects runs, which takes each frame count and cell
    // address from them.
    for (int i = 0; i < SPRITE_SETS; ++i) {
        sprite_sets[i] = make_set(i);
        sprite_frame_cells[i] = nullptr;
    }
    InitGrObjects();
    for (LoadedList& slot : loaded_lists) slot = {};
}

void setup_sprite_tables() {
    init_sprite_sets();
    load_sprite_headers();
}

// Allocates one record per frame for each set. The arrays have the fixed length from SPR_SETS,
// which is why a header with another frame count is refused later.
void InitGrObjects() {
    for (int i = 0; i < SPRITE_SETS; ++i) {
        SpriteSet& s = sprite_sets[i];
        size_t bytes = sizeof(SpriteImage) * s.frame_count;
        auto* frames = static_cast<SpriteImage*>(MEM_Alloc(bytes, 0));
        if (!frames) fatal_error("MEM_Alloc Failed in InitGrObjects", -1);
        for (int f = 0; f < s.frame_count; ++f) frames[f] = SpriteImage{};
        s.frames = frames;
        *s.frame_cell = frames;
    }
}

// Works in two passes: the first checks the whole header, the second stores it, so a rejected
// header leaves the set as it was. Returns the position just past the header, which lets headers
// lying back to back be read in a chain, or nullptr with the reason in why.
const uint8_t* read_sprite_header(const uint8_t* cursor, const uint8_t* end, int set, const char* file, char* why,
                                  size_t why_size) {
    SpriteSet& s = sprite_sets[set];
    auto reject = [&](const char* format, auto... args) -> const uint8_t* {
        std::snprintf(why, why_size, format, args...);
        return nullptr;
    };
    if (end - cursor < static_cast<ptrdiff_t>(sizeof(SprFileHead)))
        return reject("%s ends before the header of %s.", file, s.name);
    const uint32_t n = LE_Get32(cursor);
    const uint32_t data_size = LE_Get32(cursor + 4);
    // Checked before n is used for any size or index. From here on n equals the length of the
    // frames array.
    if (n != s.frame_count)
        return reject("Bad frame count in %s fldr.\nExpected: %d  Found: %d", s.name, int{s.frame_count},
                      static_cast<int>(n));
    // Each frame takes 28 bytes of record and 4 of offset, so box with its 4 frames needs 8 + 32 *
    // 4 = 136 bytes.
    if (static_cast<size_t>(end - cursor) < spr_header_size(n))
        return reject("%s ends inside the header of %s.", file, s.name);
    const uint8_t* records = cursor + sizeof(SprFileHead);
    const uint8_t* offsets = records + sizeof(SprFileFrame) * n;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* rec = records + sizeof(SprFileFrame) * i;
        const uint32_t width = LE_Get32(rec + offsetof(SprFileFrame, width));
        const uint16_t dw = LE_Get16(rec + offsetof(SprFileFrame, decode_width));
        const uint16_t dh = LE_Get16(rec + offsetof(SprFileFrame, decode_height));
        const uint32_t offset = LE_Get32(offsets + SPR_OFFSET_SIZE * i) & SPR_OFFSET_MASK;
        // The drawn width may be smaller than the decoded row but not larger. The comparison is
        // made on the full 32 bits, so once dw is within SPR_MAX_DIM the later cast of the width
        // to 16 bits loses nothing.
        if (width > dw || dw > SPR_MAX_DIM || dh > SPR_MAX_DIM)
            return reject("Frame %d of %s is larger than its data.", static_cast<int>(i), s.name);
        // An offset equal to data_size is refused as well, so data_size - offset below is at least
        // 1 and cannot wrap.
        if (offset >= data_size)
            return reject("Frame %d of %s lies outside the set's data.", static_cast<int>(i), s.name);
    }
    s.data_size = data_size;
    s.largest = 0;
    s.widest = s.tallest = 0;
    const uint8_t flags = s.interface ? SPRITE_INTERFACE : SPRITE_PLAYER;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* rec = records + sizeof(SprFileFrame) * i;
        const uint32_t offset = LE_Get32(offsets + SPR_OFFSET_SIZE * i) & SPR_OFFSET_MASK;
        SpriteImage& img = s.frames[i];
        img.width = static_cast<uint16_t>(LE_Get32(rec + offsetof(SprFileFrame, width)));
        img.height = static_cast<uint16_t>(LE_Get32(rec + offsetof(SprFileFrame, height)));
        img.hot_x = static_cast<int16_t>(LE_Get16(rec + offsetof(SprFileFrame, hot_x)));
        img.hot_y = static_cast<int16_t>(LE_Get16(rec + offsetof(SprFileFrame, hot_y)));
        img.decode_width = LE_Get16(rec + offsetof(SprFileFrame, decode_width));
        img.decode_height = LE_Get16(rec + offsetof(SprFileFrame, decode_height));
        // The 24-bit offset is stored in two parts: 0x012345 becomes 0x2345 in offset_low and 0x01
        // in offset_high.
        img.offset_low = static_cast<uint16_t>(offset & 0xFFFF);
        img.offset_high = static_cast<uint8_t>(offset >> 16);
        img.flags = flags;
        // Counts the bytes up to the end of the set's data, not up to the next frame, so it is an
        // upper limit for the frame's run-length data.
        img.pixels_size = data_size - offset;
        // Counted in decoded pixels. With both sides at most 32767 the product fits 32 bits.
        s.largest = std::max(s.largest, uint32_t{img.decode_width} * img.decode_height);
        s.widest = std::max(s.widest, img.decode_width);
        s.tallest = std::max(s.tallest, img.decode_height);
    }
    return cursor + spr_header_size(n);
}

// Same as read_sprite_header, but a bad header ends in fatal_error, so callers need not test the
// result.
const uint8_t* parse_sprite_header(const uint8_t* cursor, const uint8_t* end, int set, const char* file) {
    static char why[256];
    const uint8_t* next = read_sprite_header(cursor, end, set, file, why, sizeof why);
    if (!next) fatal_error(why, -1);
    return next;
}

namespace {

// Reads a whole file into a new block; the texts name the failing step.
struct ReadTexts {
    // Each text is used as a printf format with the path as its one argument, so it may hold one
    // %s or none.
    const char* open;
    const char* alloc;
    const char* read;
};

// Finds the size by seeking to the end and back. An empty file gets no block and so stops with the
// alloc text. The caller owns the returned block and must release it with MEM_Free.
uint8_t* read_whole(const char* path, int32_t* size, const ReadTexts& texts) {
    IoHandle* h = open_game_file(path, IOM_READ | IOM_STANDARD);
    if (!h) fail(-1, texts.open, path);
    const int32_t n = IO_Seek(h, 0, IO_SEEK_END);
    IO_Seek(h, 0, IO_SEEK_SET);
    auto* block = static_cast<uint8_t*>(n > 0 ? MEM_Alloc(static_cast<size_t>(n), 0) : nullptr);
    if (!block) fail(-1, texts.alloc, path);
    if (IO_Read(h, block, n) != n) fail(-1, texts.read, path);
    IO_Close(h);
    *size = n;
    return block;
}

}  // namespace

void load_sprite_headers() {
    char path[64];
    path_in_folder(path, sizeof path, "sprhdrs.bin", "");
    int32_t size = 0;
    uint8_t* block = read_whole(path, &size,
                                {"IO_Open of sprhdrs.bin failed.", "sprhdrs.bin MemAlloc failed",
                                 "IO_Read of sprhdrs.bin failed"});
    const uint8_t* cursor = block;
    // The headers lie in set index order without an index of their own, so each one starts where
    // the parser stopped in the one before.
    for (int i = 0; i < SPRITE_SETS; ++i) cursor = parse_sprite_header(cursor, block + size, i, "sprhdrs.bin");
    MEM_Free(block);
}

// Looks at all sets, loaded or not, since largest comes from the headers.
uint32_t largest_sprite_frame() {
    uint32_t largest = 0;
    for (const SpriteSet& s : sprite_sets) largest = std::max(largest, s.largest);
    return largest;
}

void free_sprite_frame_tables() {
    for (SpriteSet& s : sprite_sets) {
        if (s.loaded == 0 || !s.frames) continue;
        MEM_Free(s.frames);
        s.frames = nullptr;
        *s.frame_cell = nullptr;
    }
}

// ---- loading

void load_sprite_set_data(int set) {
    // The header must have been parsed first: its data_size sets both the allocation and the
    // number of bytes the read must deliver.
    SpriteSet& s = sprite_sets[set];
    char path[64];
    path_in_folder(path, sizeof path, s.name, ".spr");
    IoHandle* h = open_game_file(path, IOM_READ | IOM_STANDARD);
    if (!h) fail(-1, "IO_Open of file %s failed.", path);
    auto* block = static_cast<uint8_t*>(MEM_Alloc(s.data_size, 0));
    if (!block) fail(-1, "MEM_Alloc of %u bytes failed for %s.", static_cast<unsigned>(s.data_size), path);
    const int32_t n = IO_Read(h, block, static_cast<int32_t>(s.data_size));
    IO_Close(h);
    if (n != static_cast<int32_t>(s.data_size))
        fail(-1, "IO_Read of file %s failed: %d of %u bytes.", path, n, static_cast<unsigned>(s.data_size));
    // The old data goes once the new block has been read in full. This must come before the
    // assignments below, because it clears block, own_block and loaded.
    drop_set_data(s);
    s.block = block;
    s.own_block = true;
    point_frames(s, block);
    s.loaded = s.frame_count;
}

// A list with a multi-load file is read as one block. Any other list, such as pitcher_list, is
// read set by set, skipping sets already loaded; async has no effect there.
void load_set_list(const int16_t* list, bool async) {
    if (is_multi_load_list(list)) {
        get_multi_load(list, async);
        return;
    }
    for (const int16_t* p = list; *p != SET_LIST_END; ++p)
        if (sprite_sets[*p].loaded == 0) load_sprite_set_data(*p);
}

void get_multi_load(const int16_t* list, bool async) {
    // There is just one pending list, cursor and handle, so a second load would overwrite the
    // state of the one still running.
    if (multi_load_file) fatal_error("Get_multi_load called while asynch in progress, tell Orvel.", -1);
    char path[64];
    if (!multi_load_path(path, list)) fatal_error("Can't find load file path", -1);
    if (list_slot(list) >= 0) return;  // already in memory
    const int slot = list_slot(nullptr);
    if (slot < 0) fail(-1, "No free slot to load %s: all %d are taken.", path, LOADED_LIST_SLOTS);
    // A background load waits for the speech stream to end before it opens its file; the
    // controllers are still polled during the wait.
    if (async)
        while (stream_is_active(speech_stream)) poll_controllers();
    IoHandle* h = open_game_file(path, IOM_READ | IOM_STANDARD | (async ? IOM_ASYNC : 0));
    if (!h) fatal_error("get_multi_load file open failed.", -1);
    const int32_t size = IO_Seek(h, 0, IO_SEEK_END);
    IO_Seek(h, 0, IO_SEEK_SET);
    // Summed in 64 bits so that many 32-bit sizes cannot wrap. The file may be longer than its
    // sets need, but a shorter one would leave frames pointing past the block.
    uint64_t needed = 0;
    for (const int16_t* p = list; *p != SET_LIST_END; ++p) needed += sprite_sets[*p].data_size;
    if (size < 0 || static_cast<uint64_t>(size) < needed)
        fail(-1, "%s holds %d bytes, its sprite sets %llu.", path, size, static_cast<unsigned long long>(needed));
    auto* block = static_cast<uint8_t*>(size > 0 ? MEM_Alloc(static_cast<size_t>(size), 0) : nullptr);
    if (!block && size > 0) fail(-1, "get_multi_load mem_alloc failed. Size: %d", size);
    // From here the slot owns the block. It is entered before the read, so a load still in
    // progress can be found and freed by its list.
    loaded_lists[slot] = {list, block};
    pending_load_list = list;
    load_cursor = block;
    load_handle = h;
    multi_load_size = size;
    // A device that cannot read in the background reads at once.
    if (async && IO_ArmAsync(h) == ENG_OK) {
        multi_load_file = h;
        // The byte count is not known yet; finish_multi_load collects and checks it. Until then
        // the sets of the list are not pointed at this block.
        IO_Read(h, block, size);
        return;
    }
    const int32_t n = IO_Read(h, block, size);
    if (n != size) fail(-1, "get_multi_load file read failed. Read %d of %d bytes.", n, size);
    finish_multi_load(false);
}

// Second half of both kinds of load. After a synchronous read multi_load_file is null, so the
// waiting part is skipped and the sets are set up at once.
void finish_multi_load(bool wait) {
    if (multi_load_file) {
        // The block may not be touched while the background read runs.
        (void)wait;
        // Takes the result if the read is already done and otherwise blocks until it is.
        const int32_t n = IO_PollAsync(multi_load_file) ? IO_AsyncResult(multi_load_file)
                                                        : IO_WaitAsync(multi_load_file);
        if (n != multi_load_size)
            fail(-1, "get_multi_load file read failed. Read %d of %d bytes.", n, multi_load_size);
    }
    if (pending_load_list) {
        uint8_t* block = load_cursor;
        for (const int16_t* p = pending_load_list; *p != SET_LIST_END; ++p) {
            SpriteSet& s = sprite_sets[*p];
            // Releases what the set held before, including a block of its own. It also leaves
            // own_block false, which the shared block needs.
            drop_set_data(s);
            // Each set stores the start of the whole block, not of its own share, because
            // free_multi_load_list recognises its sets by this address. The frames use load_cursor
            // instead: if the first set has 1000 bytes, the second one's frames start from block +
            // 1000.
            s.block = block;
            point_frames(s, load_cursor);
            s.loaded = s.frame_count;
            load_cursor += s.data_size;
        }
    }
    if (load_handle) IO_Close(load_handle);
    load_handle = nullptr;
    multi_load_file = nullptr;
    pending_load_list = nullptr;
}

// Does nothing without a background read. Otherwise it also ends the stream hold, which
// finish_multi_load alone does not.
void finish_pending_loads() {
    if (!multi_load_file) return;
    finish_multi_load(true);
    stream_hold_end();
}

void free_all_sprite_sets() {
    // Must come first: a background read still writes into a block that is about to be freed.
    finish_pending_loads();
    for (LoadedList& slot : loaded_lists)
        if (slot.list) free_multi_load_list(slot.list);
    batter_list_loaded = nullptr;
    pitcher_list_loaded = nullptr;
    // What is left after the shared blocks are gone are sets with a block of their own.
    for (SpriteSet& s : sprite_sets)
        if (s.loaded) drop_set_data(s);
}

void free_sprite_list(const int16_t* list) {
    if (is_multi_load_list(list)) {
        free_multi_load_list(list);
        return;
    }
    // Sets that currently use a multi-load block are left alone, since that block belongs to a
    // slot.
    for (const int16_t* p = list; *p != SET_LIST_END; ++p) {
        SpriteSet& s = sprite_sets[*p];
        if (s.loaded && s.own_block) drop_set_data(s);
    }
}

void free_multi_load_list(const int16_t* list) {
    // The read has to end before its block can be freed, and finishing it also points the sets at
    // the block, so the loop below finds them.
    if (list == pending_load_list) finish_pending_loads();
    const int slot = list_slot(list);
    if (slot < 0) return;
    uint8_t* block = loaded_lists[slot].block;
    loaded_lists[slot] = {};
    for (const int16_t* p = list; *p != SET_LIST_END; ++p) {
        SpriteSet& s = sprite_sets[*p];
        // A set can be in several lists and may have moved to a later load. SET_DRNRA is in both
        // tater_list and frout_list: if frout_list was loaded second, freeing tater_list must not
        // unload it.
        if (s.block == block && !s.own_block) {
            s.block = nullptr;
            s.loaded = 0;
        }
    }
    if (block) MEM_Free(block);
}

// ---- sets of a screen or game mode

void get_shell_sprites(bool in_game) {
    free_all_sprite_sets();
    // The font headers must be in place before the list is loaded, as gill14 and flor24 are part
    // of it and their data_size decides where the sets after them begin.
    load_shell_fonts();
    load_set_list(in_game ? igshl_list : shell_list, false);
}

void load_match_base_sprites() {
    colour_mode = 1;
    // With this at 0, sprite_dim_for_mode returns sizes unchanged instead of rounding them to
    // powers of two.
    game_options.texture_sized_sprites = 0;
    load_match_fonts();
    load_set_list(bsk3d_list, false);
}

void load_sprite_list(const int16_t* list) {
    free_all_sprite_sets();
    load_match_base_sprites();
    load_set_list(list, false);
    // Returns at once if the list has already brought the team sets: batpr_list holds optaa and
    // obtaa, the ones looked for when program_state is not PS_HUMAN_FIELDS.
    load_team_sprite_sets();
}

void load_batting_practice_sprites() { load_sprite_list(batpr_list); }
void load_derby_sprites() { load_sprite_list(tater_list); }

// With the base list this keeps four multi-load lists in memory together, so loaded_lists needs at
// least four slots.
void load_practice6_sprites() {
    free_all_sprite_sets();
    load_match_base_sprites();
    load_set_list(flrin_list, false);
    load_set_list(lpita_list, false);
    load_set_list(dbtaa_list, false);
}

void load_practice7_sprites() {
    free_all_sprite_sets();
    load_match_base_sprites();
    // A non-zero view pairs frout_list with lbata_list, zero pairs flrin_list with dbtaa_list. The
    // pitcher's list is the same in both.
    const bool behind_batter = game_options.view != 0;
    load_set_list(behind_batter ? frout_list : flrin_list, false);
    load_set_list(pitcher_list, false);
    load_set_list(behind_batter ? lbata_list : dbtaa_list, false);
}

const int16_t* batter_sprite_list() { return program_state == PS_HUMAN_FIELDS ? dbtaa_list : lbata_list; }
const int16_t* pitcher_sprite_list() { return program_state == PS_HUMAN_FIELDS ? lpita_list : pitcher_list; }

void load_batter_sprites(bool async) {
    const int16_t* list = batter_sprite_list();
    // The first set stands for the whole list, so the sets of a batter list must be loaded and
    // freed together.
    if (sprite_sets[list[0]].loaded) return;
    if (batter_list_loaded) free_sprite_list(batter_list_loaded);
    load_set_list(list, async);
    batter_list_loaded = list;
}

void load_team_sprite_sets() {
    const int16_t* batter = batter_sprite_list();
    const int16_t* pitcher = pitcher_sprite_list();
    if (sprite_sets[batter[0]].loaded && sprite_sets[pitcher[0]].loaded) return;
    // get_multi_load stops the program if a background read is still running.
    finish_pending_loads();
    // The old lists go before the new ones are loaded, which frees their memory and their slots.
    if (batter_list_loaded) free_sprite_list(batter_list_loaded);
    if (pitcher_list_loaded) free_sprite_list(pitcher_list_loaded);
    load_set_list(pitcher, false);
    load_set_list(batter, false);
    pitcher_list_loaded = pitcher;
    batter_list_loaded = batter;
}

void load_faces() {
    // The frame gets its size even when the function returns early without reading the picture.
    SpriteImage& face = sprite_sets[SET_GICO].frames[6];
    face.width = face.decode_width = FACE_W;
    face.height = face.decode_height = FACE_H;
    if (program_state != PS_HUMAN_BATS && program_state != PS_HUMAN_FIELDS && program_state != PS_SETTING_UP &&
        program_state != PS_TWO_HUMANS)
        return;
    stream_hold_begin();
    IoHandle* h = open_game_file("faces\\pface.bin", IOM_READ | IOM_STANDARD);
    if (!h) fatal_error("Error, couldn't open faces file", -1);
    // The file goes into the shared decompression buffer, which must hold the palette and the
    // picture: 768 + 108 * 76 = 8976 bytes.
    if (!decomp_buffer || decomp_buffer_size < FACE_FILE_BYTES)
        fatal_error("Attempt to decomp. sprite to a buffer smaller than decomp. size", -1);
    IO_Read(h, decomp_buffer, static_cast<int32_t>(FACE_FILE_BYTES));
    IO_Close(h);
    stream_hold_end();
    if (game_mode != GM_BATTING_PRACTICE && game_mode != GM_PITCHING_PRACTICE && game_mode != GM_FIELDING_PRACTICE)
        blit_overlay_picture(face_actor);
}

// ---- fonts

void load_match_fonts() {
    // The name picks the file that load_font_header reads. The frame count still comes from
    // SPR_SETS, so both versions of a font must have 94 frames.
    sprite_sets[SET_FLOR24].name = "loflor24";
    sprite_sets[SET_GILL14].name = "logill14";
    load_font_header(SET_FLOR24);
    load_font_header(SET_GILL14);
}

void load_shell_fonts() {
    sprite_sets[SET_FLOR24].name = "flor24";
    sprite_sets[SET_GILL14].name = "gill14";
    load_font_header(SET_FLOR24);
    load_font_header(SET_GILL14);
}

void load_font_header(int set) {
    SpriteSet& s = sprite_sets[set];
    char path[64];
    path_in_folder(path, sizeof path, s.name, ".hdr");
    int32_t size = 0;
    uint8_t* block = read_whole(path, &size,
                                {"IO_Open of file %s failed.", "%s \n\tmem_alloc 1 failed:",
                                 "io_read 1 failed:\n\t%s"});
    // Data loaded under the old header no longer matches it.
    if (s.loaded) drop_set_data(s);
    // Replaces the frame records and data_size in place, so the set's data has to be loaded after
    // this call.
    parse_sprite_header(block, block + size, set, path);
    MEM_Free(block);
}

// ---- folder and sizes

void sprite_folder(char* out) {
    // The front-end, positioning, pause and lineup states use the full-size folder whatever hi_res
    // says. The caller's buffer needs at least 9 bytes, for 8 characters and the terminator.
    const bool full_size = game_options.hi_res || program_state == PS_FRONT_END || program_state == PS_POSITIONING ||
                           program_state == PS_PAUSE || program_state == PS_LINEUP ||
                           program_state == PS_PAUSE_LINEUP;
    std::strcpy(out, full_size ? "new_spr\\" : "lo_spr\\");
}

// Returns 1 with the path written, or 0 with out untouched. The longest result, new_spr\SHELL.BIN,
// takes 18 bytes with its terminator.
int multi_load_path(char* out, const int16_t* list) {
    for (const SprLoadFile& f : SPR_LOAD_FILES) {
        if (f.list != list) continue;
        char folder[16];
        sprite_folder(folder);
        std::sprintf(out, "%s%s", folder, f.name);
        return 1;
    }
    return 0;
}

bool is_multi_load_list(const int16_t* list) {
    for (const SprLoadFile& f : SPR_LOAD_FILES)
        if (f.list == list) return true;
    return false;
}

uint16_t sprite_dim_for_mode(uint16_t n) {
    if (!game_options.texture_sized_sprites) return n;
    // Finds the smallest power of two that is not below n, starting at 4: 3 gives 4 and 100 gives
    // 128. The stop at 0x8000 matters, since one more shift would make p zero in 16 bits and the
    // loop would not end.
    uint16_t p = 4;
    while (p < n && p < 0x8000) p = static_cast<uint16_t>(p << 1);
    return p;
}

// Expects a list ended by -1, unlike the load lists, which end with SET_LIST_END. A load list
// passed here would index past the table.
int32_t list_max_frame_size(const int16_t* list, int16_t* w, int16_t* h) {
    int16_t mw = 0, mh = 0;
    for (const int16_t* p = list; *p != -1; ++p) {
        mw = std::max<int16_t>(mw, static_cast<int16_t>(sprite_sets[*p].widest));
        mh = std::max<int16_t>(mh, static_cast<int16_t>(sprite_sets[*p].tallest));
    }
    *w = mw;
    *h = mh;
    return area(mw, mh);
}

namespace {

// This and the lists below are made for list_max_frame_size and so end with -1.
constexpr int16_t FIELDER_SETS[] = {SET_DFLDA, SET_OFLDA, SET_DFLDB, SET_OFLDB,
                                    SET_DFLDC, SET_OFLDC, SET_DFLDD, SET_OFLDD, -1};
constexpr int16_t CATCHER_SETS[] = {SET_DFLDA, SET_OFLDA, SET_DFLDB, SET_OFLDB, SET_DFLDC,
                                    SET_OFLDC, SET_DFLDD, SET_OFLDD, SET_DCCHA, -1};
constexpr int16_t PITCHER_BATTING_VIEW[] = {SET_OPTAA, SET_OPTAB, SET_OPTAC, SET_OPTBA, SET_OPTBB,
                                            SET_OPTBC, SET_OPTCA, SET_OPTCB, SET_OPTCC, SET_OPTDA,
                                            SET_OPTDB, SET_OPTDC, SET_DFLDA, SET_OFLDA, SET_DFLDB,
                                            SET_OFLDB, SET_DFLDC, SET_OFLDC, SET_DFLDD, SET_OFLDD, -1};
constexpr int16_t PITCHER_FIELD_VIEW[] = {SET_DPTAA, SET_DPTBA, SET_DPTCA, SET_DPTDA, SET_DFLDA,
                                          SET_OFLDA, SET_DFLDB, SET_OFLDB, SET_DFLDC, SET_OFLDC,
                                          SET_DFLDD, SET_OFLDD, -1};
constexpr int16_t BATTER_BATTING_VIEW[] = {SET_OBTAA, SET_OBTAB, SET_OBTAC, SET_OBTBA, SET_OBTBB,
                                           SET_OBTBC, SET_OBTCA, SET_OBTCB, SET_OBTCC, SET_OBTDA,
                                           SET_OBTDB, SET_OBTDC, SET_WALK, -1};
constexpr int16_t BATTER_FIELD_VIEW[] = {SET_DBTAA, SET_DBTBA, SET_DBTCA, SET_DBTDA, SET_WALK, -1};
constexpr int16_t SICO_SETS[] = {SET_SICO, -1};
// A runner who takes over a batter put out walks off in the batter's walk set.
constexpr int16_t RUNNER_SETS[] = {SET_DRNRA, SET_WALK, -1};
constexpr int16_t SIGN_SETS[] = {SET_SIGN, -1};
constexpr int16_t UMPIRE_SETS[] = {SET_DUMPA, SET_DUMPB, SET_OUMPA, -1};

int32_t banner_size(int16_t* w, int16_t* h) {
    const SpriteImage* gmnu = sprite_sets[SET_GMNU].frames;
    // The margins are built from gmnu frames and added to each text before the mode's rounding. A
    // text 101 wide with a margin of 24 makes 125, which the alignment raises to 128.
    const int margin_w = 4 * (gmnu[7].width + gmnu[5].width);
    const int margin_h = 2 * (gmnu[4].height + gmnu[6].height);
    int16_t mw = 0, mh = 0;
    for (const char* text : banner_texts) {
        int16_t tw = 0, th = 0;
        text_box_size(0, text, &tw, &th);
        int16_t bw = static_cast<int16_t>(sprite_dim_for_mode(static_cast<uint16_t>(tw + margin_w)));
        int16_t bh = static_cast<int16_t>(sprite_dim_for_mode(static_cast<uint16_t>(th + margin_h)));
        align4_i16(&bw);
        mw = std::max(mw, bw);
        mh = std::max(mh, bh);
    }
    *w = mw;
    *h = mh;
    return area(mw, mh);
}

int32_t fixed_size(int16_t fw, int16_t fh, int16_t* w, int16_t* h) {
    *w = fw;
    *h = fh;
    return area(fw, fh);
}

}  // namespace

// Returns the pixel count a role's picture needs and puts its size in w and h. Valid roles are 1
// to 44. Cases that return give the plain product; those that break reach the last line, which
// rounds the width up to 4 for the count but leaves *w alone, so 50x10 counts as 520. Some cases
// also store the size in globals such as count_w or dueup_w.
int32_t actor_max_frame_size(int16_t role, int16_t* w, int16_t* h) {
    if (role >= 45) fatal_error("No actor max frame size defined.", role);
    if (role < 1) fatal_error("No actor max frame size defined.", -1);
    switch (role) {
        case 1: case 36: return list_max_frame_size(CATCHER_SETS, w, h);
        case 2: return list_max_frame_size(batting_view() ? PITCHER_BATTING_VIEW : PITCHER_FIELD_VIEW, w, h);
        case 3: case 4: case 5: case 6: case 7: case 8: case 9: return list_max_frame_size(FIELDER_SETS, w, h);
        case 10: gico_frame_size(0, w, h); break;
        case 11: return list_max_frame_size(batting_view() ? BATTER_BATTING_VIEW : BATTER_FIELD_VIEW, w, h);
        case 12: gico_frame_size(2, w, h); break;
        case 13: gico_frame_size(4, w, h); break;
        case 14: gico_frame_size(3, w, h); break;
        case 15: gico_frames_max({1, 16}, w, h); break;
        case 16: gico_frame_size(5, w, h); break;
        case 17: return fixed_size(pbox_max_w, pbox_buf_h, w, h);
        case 18:
            return fixed_size(static_cast<int16_t>(sprite_dim_for_mode(static_cast<uint16_t>(lscore_w))),
                              static_cast<int16_t>(sprite_dim_for_mode(static_cast<uint16_t>(lscore_h))), w, h);
        case 19:
            gico_decode_size(game_mode == GM_DERBY ? 30 : 29, w, h);
            count_w = *w;
            count_h = *h;
            break;
        case 20: gico_frame_size(12, w, h); break;
        case 21: gico_frame_size(11, w, h); break;
        case 22: gico_frame_size(27, w, h); break;
        case 23: return banner_size(w, h);
        case 24: gico_frame_size(8, w, h); break;
        case 25: return fixed_size(pause_panel_w, pause_panel_h, w, h);
        case 26: return fixed_size(posn_panel_w, posn_panel_h, w, h);
        case 27: return list_max_frame_size(SICO_SETS, w, h);
        case 28: gico_frame_size(10, w, h); break;
        case 29: return list_max_frame_size(RUNNER_SETS, w, h);
        case 30: {
            // Runs before help_box_w and help_box_h are read, so the size handed back is the one
            // after measuring.
            const uint32_t a = measure_help_pages();
            *w = help_box_w;
            *h = help_box_h;
            return static_cast<int32_t>(a);
        }
        case 31: return list_max_frame_size(SIGN_SETS, w, h);
        case 32: case 33: case 34: case 35: return list_max_frame_size(UMPIRE_SETS, w, h);
        case 37: gico_decode_size(17, w, h); break;
        case 38: gico_frames_max({18, 19, 20, 21}, w, h); break;
        case 39: return fixed_size(0, 0, w, h);
        case 40: return fixed_size(card_w, card_h, w, h);
        case 41:
            gico_decode_size(28, w, h);
            spanel_w = *w;
            spanel_h = *h;
            break;
        case 42:
            fixed_size(game_options.hi_res ? 228 : 188, game_options.hi_res ? 125 : 83, w, h);
            dueup_w = *w;
            dueup_h = *h;
            break;
        case 43: {
            gico_decode_size(26, w, h);
            const SpriteImage& arrow = sprite_sets[SET_GICO].frames[25];
            // A square box around frame 25, with 6 pixels added to its longer side: an arrow of
            // 30x41 gives 47, aligned to 48. The size returned for the role is still that of frame
            // 26.
            int16_t box = static_cast<int16_t>(std::max(arrow.width, arrow.height) + 6);
            align4_i16(&box);
            wind_arrow_size = box;
            break;
        }
        case 44:
            fixed_size(game_options.hi_res ? 100 : 64, game_options.hi_res ? 36 : 25, w, h);
            dist_w = *w;
            dist_h = *h;
            break;
    }
    // An overlay's picture rows are whole words long.
    return area(static_cast<int16_t>(align4(static_cast<uint16_t>(*w))), *h);
}

// Decides which pitcher and batter sets are measured for roles 2 and 11. Fielding practice follows
// the view option and the three match modes follow program_state; a mode not listed here, such as
// pitching practice, counts as the field view.
int batting_view() {
    switch (game_mode) {
        case GM_DERBY: case GM_BATTING_PRACTICE: return 1;
        case GM_FIELDING_PRACTICE: return game_options.view ? 1 : 0;
        case GM_SEASON: case GM_EXHIBITION: case GM_NETWORK:
            return program_state == PS_HUMAN_BATS || program_state == PS_TWO_HUMANS ? 1 : 0;
        default: return 0;
    }
}
