// The .dv data file as it lies on disk: little-endian, byte-exact. Shared by
// the data loader, the object database and the data tools.
#pragma once
#include <cstdint>

using DlHandle = uint32_t;

constexpr uint32_t DL_INDEX_BITS = 20;
constexpr uint32_t DL_INDEX_MASK = 0xFFFFF;        // also "no data item"
constexpr uint32_t DL_MAX_FILE_NUMBER = 4095;
constexpr uint32_t DL_MAX_ITEMS = DL_INDEX_MASK - 1;  // item indices stay below 0xFFFFF

constexpr DlHandle DL_MakeHandle(uint32_t file_number, uint32_t index) {
    return file_number << DL_INDEX_BITS | (index & DL_INDEX_MASK);
}
constexpr uint32_t DL_FileNumber(DlHandle h) { return h >> DL_INDEX_BITS; }
constexpr uint32_t DL_Index(DlHandle h) { return h & DL_INDEX_MASK; }

// Header: word 1 the file number, word 3 the item count; the rest is not read.
struct DvFileHeader {
    uint32_t word0;
    uint32_t file_number;
    uint32_t word2;
    uint32_t item_count;
    uint32_t word4;
};
static_assert(sizeof(DvFileHeader) == 20);

// One item-table record.
//  stored: bits 0-20 stored size, 21-23 expansion method, 24-31 chunk type id (0 = gap)
//  memory: bits 0-20 size in memory, 21-23 placement (bit 21: a set of its own), 24-31 memory flags
struct DvFileItem {
    uint32_t stored;
    uint32_t memory;
};
static_assert(sizeof(DvFileItem) == 8);

constexpr uint32_t DVI_SIZE_MASK = 0x1FFFFF;
constexpr uint32_t DVI_METHOD_SHIFT = 21;
constexpr uint32_t DVI_TYPE_SHIFT = 24;
constexpr uint32_t DVI_ALONE = 1u << 21;
constexpr uint32_t DVI_FLAGS_SHIFT = 24;

constexpr DvFileItem DV_MakeItem(uint32_t stored_size, uint32_t method, uint32_t type_id, uint32_t memory_size,
                                 uint32_t placement, uint32_t mem_flags) {
    return {(stored_size & DVI_SIZE_MASK) | (method & 7) << DVI_METHOD_SHIFT | (type_id & 0xFF) << DVI_TYPE_SHIFT,
            (memory_size & DVI_SIZE_MASK) | (placement & 7) << 21 | (mem_flags & 0xFF) << DVI_FLAGS_SHIFT};
}

// Item 0 of an object database: u16 version (1), u16, u32 object count N,
// N objects, u32 skip S, S bytes, then the name section. Offsets are from the
// start of item 0.
constexpr uint16_t DV_VERSION = 1;
constexpr uint32_t DV_TABLE_HEAD = 8;

struct DvFileObject {
    uint16_t class_id;
    uint16_t class_info;
    uint32_t parents;      // offset of a link run, 0 for none
    uint32_t children;     // the same
    uint32_t data_handle;  // 0: no data
    uint32_t data;         // 0 in the file
    uint32_t size;
    uint32_t user;         // 0 in the file
};
static_assert(sizeof(DvFileObject) == 28);

// A link of a run: next is 255 while another follows, 0 on the last.
struct DvFileLink {
    uint32_t object;  // index in the low 20 bits
    uint32_t address; // 0 in the file
    uint32_t next;
};
static_assert(sizeof(DvFileLink) == 12);
constexpr uint32_t DV_LINK_MORE = 255;

// Name section: u32 presence (0: nothing follows), u32 record count R, u32
// class-range count C, then R records: u32 object index, u32, the name with
// its NUL padded with zeros to a multiple of 4.
struct DvFileNameHead {
    uint32_t object;
    uint32_t address;
};
static_assert(sizeof(DvFileNameHead) == 8);

constexpr uint32_t DV_NamePadded(uint32_t length) { return (length + 4) & ~3u; }

constexpr uint32_t DV_CLASS_COUNT = 30;  // ids 1 to 29
constexpr uint32_t DV_MAX_CLASS = DV_CLASS_COUNT - 1;

// Class info of each class id (the renderer's walk kind); 0 outside 1 to 29.
constexpr uint16_t DV_DefaultClassInfo(uint32_t class_id) {
    switch (class_id) {
    case 1: case 2: case 3: case 20: case 21: case 22: case 24: case 25: case 26: case 27: return 1;
    case 4: case 7: case 8: case 9: case 11: case 12: case 15: case 23: return 2;
    case 6: case 14: return 3;
    case 5: return 4;
    case 10: case 13: case 16: case 17: case 18: case 28: case 29: return 5;
    case 19: return 6;
    default: return 0;
    }
}
