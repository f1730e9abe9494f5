/*
 * Serves the files inside one archive as a read-only device. Mounting opens the archive, checks
 * its header and loads a bit-packed directory; opening a file hashes its path, searches the
 * directory for the key and notes where the data begins; reading turns the file position into an
 * archive position. All open files share the one archive handle, so opens and reads that use it
 * first let a running background read settle. Unmounting also cleans up after a mount that failed
 * halfway.
 */
#include "engine/platform/wad.h"

#include <cstring>

#include "engine/platform/crc32.h"
#include "engine/platform/le.h"
#include "engine/platform/memory.h"
#include "engine/platform/tags.h"

namespace {

// The device's driver data.
struct WadArchive {
    IoHandle* archive;
    uint32_t count;
    uint32_t* directory;  // the directory's words, native order; null: no files
    uint32_t dir_words;
    uint32_t key_mask;
    bool packed;
    uint32_t entry_bits;
    // Bytes per step of an entry's offset field.
    uint32_t unit;
    // Not 0: a file's size is a 4-byte word in front of its data, and the directory's size is not
    // used.
    uint32_t size_in_data;
    uint32_t key_bits;
    uint32_t offset_bits;
    uint32_t key_width;  // field widths of one entry
    uint32_t offset_width;
    uint32_t size_width;
    int64_t archive_size;
};

// Per open file: where its bytes begin in the archive.
struct WadFile {
    uint32_t data_offset;
};

struct WadEntry {
    uint32_t key;
    // Data offset in units; 0 marks an entry without data, which cannot be opened.
    uint32_t field;
    uint32_t size;
};

// `width` bits (0 to 32) at bit `bit` of the directory, most significant bit first.
uint32_t ReadBits(const WadArchive* wa, uint64_t bit, uint32_t width) {
    // A width of 0 would shift by 64 below, which is undefined.
    if (width == 0) return 0;
    const uint64_t w = bit / 32;
    const uint32_t shift = static_cast<uint32_t>(bit % 32);
    const uint64_t hi = wa->directory[w];
    const uint64_t lo = w + 1 < wa->dir_words ? wa->directory[w + 1] : 0;
    // Two words side by side let a field cross a word border: 8 bits at bit 28 are the low 4 bits
    // of word 0 and the top 4 of word 1. A shift of at most 31 and a width of at most 32 stay
    // inside the 64 bits.
    const uint64_t window = (hi << 32 | lo) << shift;
    return static_cast<uint32_t>(window >> (64 - width));
}

// Entries lie back to back without rounding to words; bits beyond the three fields are ignored.
WadEntry EntryAt(const WadArchive* wa, uint32_t i) {
    const uint64_t bit = static_cast<uint64_t>(i) * wa->entry_bits;
    WadEntry e;
    e.key = ReadBits(wa, bit, wa->key_width);
    e.field = ReadBits(wa, bit + wa->key_width, wa->offset_width);
    e.size = ReadBits(wa, bit + wa->key_width + wa->offset_width, wa->size_width);
    return e;
}

// Binary search over the half-open range lo to hi; the entries must be in ascending key order.
// Among equal keys, whichever is hit first is returned.
bool FindEntry(const WadArchive* wa, uint32_t key, WadEntry* out) {
    uint32_t lo = 0, hi = wa->count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const WadEntry e = EntryAt(wa, mid);
        if (e.key == key) {
            *out = e;
            return true;
        }
        if (key > e.key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return false;
}

WadArchive* ArchiveOf(const IoHandle* h) { return static_cast<WadArchive*>(h->device->driver_data); }

// The archive handle serves one member at a time: a background read still on it
// settles first (and reaches its member), so its position matches the driver's again.
void Settle(IoHandle* a) {
    if (a->async_state == IOA_RUNNING) IO_WaitAsync(a);
}

// A short read counts as a failure.
bool ReadExact(IoHandle* a, void* buffer, int64_t count) {
    return count <= 0x7FFFFFFF && IO_Read(a, buffer, static_cast<int32_t>(count)) == count;
}

// Offsets above 0x7FFFFFFF do not fit the signed seek argument and fail here.
bool SeekTo(IoHandle* a, int64_t offset) {
    return offset <= 0x7FFFFFFF && IO_Seek(a, static_cast<int32_t>(offset), IO_SEEK_SET) == offset;
}

// Checks the header's field widths and sizes and fills the archive record.
bool TakeHeader(WadArchive* wa, const WadHeader& h) {
    // At least one key bit also keeps the mask's shift below 32.
    if (h.key_bits < 1 || h.key_bits > 32 || h.offset_bits > 32) return false;
    wa->count = h.count;
    wa->entry_bits = h.entry_bits;
    wa->unit = h.offset_unit;
    wa->size_in_data = h.size_in_data;
    wa->key_bits = h.key_bits;
    wa->offset_bits = h.offset_bits;
    // For key_bits 12 this shifts by 20 and gives 0xFFF.
    wa->key_mask = 0xFFFFFFFFu >> (32 - h.key_bits);
    wa->packed = h.entry_bits != WAD_PLAIN_ENTRY_BITS;
    if (wa->packed) {
        wa->key_width = h.key_bits;
        wa->offset_width = h.offset_bits;
        wa->size_width = h.size_in_data ? 0 : 32;
        // An entry may be wider than its fields but not narrower: 20 key bits, 24 offset bits and
        // a 32-bit size need at least 76.
        if (h.entry_bits < wa->key_width + wa->offset_width + wa->size_width) return false;
    } else {
        wa->key_width = wa->offset_width = wa->size_width = 32;
    }
    // Without a directory the mount still succeeds, but directory stays null and each open fails.
    if (h.dir_offset == 0) return true;
    if (static_cast<uint64_t>(h.dir_offset) + h.dir_size > static_cast<uint64_t>(wa->archive_size)) return false;
    wa->dir_words = h.dir_size / 4;
    // Keeps later bit reads inside the loaded words: 3 entries of 76 bits are 228 bits, so 7 words
    // (224 bits) are refused and 8 are enough.
    return static_cast<uint64_t>(h.count) * h.entry_bits <= static_cast<uint64_t>(wa->dir_words) * 32;
}

bool LoadDirectory(WadArchive* wa, const WadHeader& h, MemFlags flags) {
    const size_t bytes = static_cast<size_t>(wa->dir_words) * 4;
    // An empty directory still gets a block, as a null pointer stands for no directory.
    wa->directory = static_cast<uint32_t*>(MEM_Alloc(bytes ? bytes : 4, flags | 0x2000));
    if (!wa->directory) return false;
    if (!SeekTo(wa->archive, h.dir_offset) || !ReadExact(wa->archive, wa->directory, static_cast<int64_t>(bytes)))
        return false;
    // Must come before the first EntryAt, which works on native-order words.
    for (uint32_t i = 0; i < wa->dir_words; ++i) wa->directory[i] = LE_Get32(&wa->directory[i]);
    // Every entry's data must lie inside the archive.
    for (uint32_t i = 0; i < wa->count; ++i) {
        const WadEntry e = EntryAt(wa, i);
        if (e.field == 0) continue;
        // With offset field 10, unit 512 and size 100 the data ends at 5220. When the size is
        // stored with the data, only its 4-byte word is checked here and WAD_Open checks the rest.
        const uint64_t end = static_cast<uint64_t>(e.field) * wa->unit + (wa->size_in_data ? 4 : e.size);
        if (end > static_cast<uint64_t>(wa->archive_size)) return false;
    }
    return true;
}

EngineResult WAD_SetUp(IoDriverInstance*) { return ENG_OK; }
EngineResult WAD_ShutDown(IoDriverInstance*) { return ENG_OK; }
EngineResult WAD_Close(IoHandle*) { return ENG_OK; }
int32_t WAD_Write(IoHandle*, const void*, int32_t) { return -1; }
int32_t WAD_UnusedSlot() { return 0; }

IoDriverOps g_ops = {nullptr, WAD_Open, WAD_Close, WAD_Read, WAD_Write, WAD_Seek, WAD_UnusedSlot, WAD_Control};
IoDriver g_driver = {"Wad IO", 8, {'I', 'O', 'f', 's'}, IODF_READ_ONLY | IODF_ASYNC | IODF_LAYERED,
                     sizeof(WadFile), WAD_SetUp, WAD_ShutDown, WAD_Mount, WAD_Unmount, &g_ops};

void Cancel(IoHandle* h) {
    WadArchive* wa = ArchiveOf(h);
    if (!wa || !wa->archive) return;
    IoHandle* a = wa->archive;
    // Detached first, so the archive read being cancelled has no member to report to.
    if (a->async_notify == h) a->async_notify = nullptr;
    if (a->async_state == IOA_RUNNING) IO_CancelAsync(a);
    // Only a result still marked busy becomes -1; one already delivered is kept.
    if (IO_AsyncResultWord(h) == IO_ASYNC_BUSY) IO_DeliverAsync(h, -1);
}

}  // namespace

IoDriver* WAD_Driver = &g_driver;

WadHeader WAD_ParseHeader(const WadHeaderRaw& r) {
    return WadHeader{LE_Get32(r.magic),       LE_Get32(r.count),       LE_Get32(r.dir_offset),
                     LE_Get32(r.dir_size),    LE_Get32(r.entry_bits),  LE_Get32(r.offset_unit),
                     LE_Get32(r.size_in_data), LE_Get32(r.key_bits),   LE_Get32(r.offset_bits)};
}

void WAD_StoreHeader(const WadHeader& h, WadHeaderRaw* r) {
    LE_Put32(r->magic, h.magic);
    LE_Put32(r->count, h.count);
    LE_Put32(r->dir_offset, h.dir_offset);
    LE_Put32(r->dir_size, h.dir_size);
    LE_Put32(r->entry_bits, h.entry_bits);
    LE_Put32(r->offset_unit, h.offset_unit);
    LE_Put32(r->size_in_data, h.size_in_data);
    LE_Put32(r->key_bits, h.key_bits);
    LE_Put32(r->offset_bits, h.offset_bits);
}

// Accepts relative paths only: no leading separator and no colon anywhere.
bool WAD_PathUsable(const char* path) {
    return path[0] != '\\' && path[0] != '/' && !std::strchr(path, ':');
}

// Case and slash direction do not matter: "Data/A.TXT" and "data\\a.txt" give the same hash. The 0
// for an unusable path may also be a real hash, so callers test WAD_PathUsable themselves.
uint32_t WAD_HashPath(const char* path) {
    if (!WAD_PathUsable(path)) return 0;
    uint32_t reg = CRC32_INIT;
    for (const char* p = path; *p; ++p) {
        char c = *p;
        if (c == '/') c = '\\';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        reg = CRC32_Update(reg, &c, 1);
    }
    return CRC32_Final(reg);
}

EngineResult WAD_Mount(IoDevice* dev, const TagWord* tags) {
    const char* name = nullptr;
    bool async = false;
    MemFlags dir_flags = 0;
    TagIterator it;
    TAG_Start(&it, tags);
    while (TAG_Next(&it)) {
        switch (TAG_Current(&it)) {
            case WAD_TAG_ARCHIVE: name = reinterpret_cast<const char*>(TAG_Data(&it)); break;
            case WAD_TAG_ASYNC: async = true; break;
            case WAD_TAG_MEM_FLAGS: dir_flags = static_cast<MemFlags>(TAG_Data(&it)); break;
            default: break;
        }
    }
    if (!name) return ENG_ERR_FAILED;
    auto* wa = static_cast<WadArchive*>(MEM_Alloc(sizeof(WadArchive), 0x4200));
    if (!wa) return ENG_ERR_FAILED;
    // Set before the steps that can fail, because WAD_Unmount finds what to release through it.
    dev->driver_data = wa;
    wa->archive = IO_Open(name, async ? 0x121 : 0x21);
    dev->through = wa->archive;
    WadHeaderRaw raw;
    // A negative size is refused, since the later range checks compare against it as unsigned.
    bool ok = wa->archive && wa->archive->file_size >= 0;
    if (ok) {
        wa->archive_size = wa->archive->file_size;
        ok = ReadExact(wa->archive, &raw, sizeof raw);
    }
    WadHeader h{};
    if (ok) {
        h = WAD_ParseHeader(raw);
        ok = TakeHeader(wa, h);
    }
    if (ok && h.dir_offset != 0) ok = LoadDirectory(wa, h, dir_flags);
    if (ok) ok = SeekTo(wa->archive, 0);
    if (!ok) {
        WAD_Unmount(dev);
        return ENG_ERR_FAILED;
    }
    return ENG_OK;
}

void WAD_Unmount(IoDevice* dev) {
    auto* wa = static_cast<WadArchive*>(dev->driver_data);
    if (!wa) return;
    MEM_Free(wa->directory);
    // Cleared before the close, so the device does not name a closed handle.
    dev->through = nullptr;
    IO_Close(wa->archive);
    MEM_Free(wa);
    dev->driver_data = nullptr;
}

EngineResult WAD_Open(const char* path, IoHandle* h) {
    WadArchive* wa = ArchiveOf(h);
    if (!wa || !wa->directory || !WAD_PathUsable(path)) return ENG_ERR_FAILED;
    WadEntry e;
    // The hash is cut to the width of the stored keys before the search.
    if (!FindEntry(wa, WAD_HashPath(path) & wa->key_mask, &e) || e.field == 0) return ENG_ERR_FAILED;
    uint64_t data = static_cast<uint64_t>(e.field) * wa->unit;
    uint64_t size = e.size;
    if (wa->size_in_data) {
        uint8_t word[4];
        // The read below moves the shared handle, so a background read must be done with it first.
        Settle(wa->archive);
        if (!SeekTo(wa->archive, static_cast<int64_t>(data)) || !ReadExact(wa->archive, word, 4))
            return ENG_ERR_FAILED;
        size = LE_Get32(word);
        // The data follows its size word: offset field 10 with unit 512 puts the word at 5120 and
        // the data at 5124.
        data += 4;
        if (data + size > static_cast<uint64_t>(wa->archive_size)) return ENG_ERR_FAILED;
    }
    static_cast<WadFile*>(h->driver_data)->data_offset = static_cast<uint32_t>(data);
    h->file_size = static_cast<int32_t>(size);
    return ENG_OK;
}

int32_t WAD_Read(IoHandle* h, void* buffer, int32_t count) {
    WadArchive* wa = ArchiveOf(h);
    IoHandle* a = wa->archive;
    int64_t n = static_cast<int64_t>(h->file_size) - h->position;
    // The count is cut to what is left of the file, so a read cannot run on into the next file's
    // data.
    if (n > count) n = count;
    if (n < 0) n = 0;
    const int64_t at = static_cast<int64_t>(static_cast<WadFile*>(h->driver_data)->data_offset) + h->position;
    Settle(a);
    // Reads that follow on from each other find the handle in place and need no seek.
    if (a->position != at && !SeekTo(a, at)) return -1;
    int32_t r = 0;
    if (n != 0) {
        // A background request on the member is passed down to the archive handle, and
        // async_notify names the member that gets the result.
        if (h->async_state == IOA_QUEUED && IO_ArmAsync(a) == ENG_OK) a->async_notify = h;
        r = IO_Read(a, buffer, static_cast<int32_t>(n));
    }
    h->last_result = a->last_result;
    return r;
}

// Only works out the new position, held within 0 and the file size: in a 100-byte file, 10 past
// the end gives 100. The archive handle moves later, in WAD_Read. The 64-bit sum cannot overflow.
int32_t WAD_Seek(IoHandle* h, int32_t offset, int32_t whence) {
    const int64_t base = whence == IO_SEEK_SET ? 0 : whence == IO_SEEK_CUR ? h->position : h->file_size;
    int64_t at = base + offset;
    if (at < 0) at = 0;
    if (at > h->file_size) at = h->file_size;
    return static_cast<int32_t>(at);
}

// Succeeds if at least one tag was known, even when its handle was null. Other tags are passed
// over together with their data.
EngineResult WAD_Control(const TagWord* tags) {
    bool known = false;
    TagIterator it;
    TAG_Start(&it, tags);
    while (TAG_Next(&it)) {
        const TagWord tag = TAG_Current(&it);
        if (tag != IOC_ADVANCE && tag != IOC_CANCEL) continue;
        known = true;
        auto* h = reinterpret_cast<IoHandle*>(TAG_Data(&it));
        if (!h) continue;
        if (tag == IOC_CANCEL) {
            Cancel(h);
        } else if (h->async_state == IOA_RUNNING) {
            // The member's read runs on the archive handle, so that is the one to poll.
            if (WadArchive* wa = ArchiveOf(h)) IO_PollAsync(wa->archive);
        }
    }
    return known ? ENG_OK : ENG_ERR_FAILED;
}
