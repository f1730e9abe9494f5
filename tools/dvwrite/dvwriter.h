// Writes .dv data files: the item container and, as item 0, an object table
// with its names and links. Also reads the text description dvwrite takes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/dvfile.h"

namespace dvw {

struct Item {
    std::vector<uint8_t> bytes;  // the stored bytes; padded with zeros to a multiple of 8
    uint32_t type = 1;           // chunk type id; 0 makes a gap
    uint32_t mem_flags = 0;      // low byte of the memory flags of its chunk set
    bool alone = false;          // a chunk set of its own, from the top of the heap
    uint32_t method = 0;         // expansion method of a compressed item
    int64_t memory_size = -1;    // -1: the padded stored size (not compressed)
};

struct Object {
    uint16_t class_id = 1;
    int32_t class_info = -1;  // -1: the class's default
    std::string name;         // empty: not in the name section
    int32_t data_item = -1;   // file item index of its data, -1 for none
    int64_t size = -1;        // -1: the data item's unpadded length
};

// Lays out the header, the item table and the items.
bool WriteContainer(uint32_t file_number, const std::vector<Item>& items, std::vector<uint8_t>& out,
                    std::string& error);

class Database {
public:
    explicit Database(uint32_t file_number = 1) : file_number_(file_number) {}
    void SetFileNumber(uint32_t n) { file_number_ = n; }
    uint32_t FileNumber() const { return file_number_; }

    // Returns the item's index in the file (item 0 is the object table).
    int32_t AddItem(Item item);
    int32_t AddObject(Object object);
    // Makes `child` a child of `parent` (and `parent` a parent of `child`).
    void Link(int32_t parent, int32_t child);
    DlHandle Handle(int32_t item) const { return DL_MakeHandle(file_number_, static_cast<uint32_t>(item)); }

    // Item 0's bytes alone.
    bool BuildTable(std::vector<uint8_t>& out, std::string& error) const;
    bool Build(std::vector<uint8_t>& out, std::string& error) const;

private:
    uint32_t file_number_;
    std::vector<Item> items_;  // items 1 onwards
    std::vector<Object> objects_;
    std::vector<std::vector<int32_t>> parents_, children_;
};

// Reads a description (see data/models/*.dvdesc) into `db`.
bool ParseDescription(const std::string& text, Database& db, std::string& error);

}  // namespace dvw
