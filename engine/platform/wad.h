// The archive driver: the members of one archive file as a device of their own.
#pragma once
#include <cstddef>

#include "engine/platform/io.h"

extern IoDriver* WAD_Driver;

// Mount options.
constexpr TagWord WAD_TAG_ARCHIVE = 0x1000002;   // the archive's file name
constexpr TagWord WAD_TAG_ASYNC = 9;             // open the archive for background reads
constexpr TagWord WAD_TAG_MEM_FLAGS = 0x1000005; // memory flags of the directory
constexpr TagWord WAD_TAG_IGNORED = 0x1000006;

// The archive header: nine little-endian words at offset 0.
struct WadHeaderRaw {
    uint8_t magic[4];
    uint8_t count[4];
    uint8_t dir_offset[4];
    uint8_t dir_size[4];
    uint8_t entry_bits[4];    // 96: plain 12-byte entries
    uint8_t offset_unit[4];
    uint8_t size_in_data[4];
    uint8_t key_bits[4];
    uint8_t offset_bits[4];
};
static_assert(sizeof(WadHeaderRaw) == 36, "archive header is nine words");

constexpr uint32_t WAD_PLAIN_ENTRY_BITS = 96;
constexpr uint32_t WAD_PLAIN_ENTRY_SIZE = 12;

struct WadHeader {
    uint32_t magic;
    uint32_t count;
    uint32_t dir_offset;
    uint32_t dir_size;
    uint32_t entry_bits;
    uint32_t offset_unit;
    uint32_t size_in_data;
    uint32_t key_bits;
    uint32_t offset_bits;
};

WadHeader WAD_ParseHeader(const WadHeaderRaw& raw);
void WAD_StoreHeader(const WadHeader& h, WadHeaderRaw* raw);

// The CRC-32 of the path with '/' as '\' and A-Z in lower case; 0 for a path
// that begins with '\' or holds ':'.
uint32_t WAD_HashPath(const char* path);
// True for a path that can name a member: it neither begins with '\' (or '/') nor holds ':'.
bool WAD_PathUsable(const char* path);

EngineResult WAD_Mount(IoDevice* device, const TagWord* tags);
void WAD_Unmount(IoDevice* device);
EngineResult WAD_Open(const char* path, IoHandle* handle);
int32_t WAD_Read(IoHandle* handle, void* buffer, int32_t count);
int32_t WAD_Seek(IoHandle* handle, int32_t offset, int32_t whence);
EngineResult WAD_Control(const TagWord* tags);
