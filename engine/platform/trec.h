// Tagged record lists: variable-size records packed back to back, each led by
// a word {id in bits 0-14, flags in bits 16-31} and a byte size.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t TREC_HEADER_BYTES = 12;  // {count, bytes used, first-record offset}
constexpr uint32_t TREC_RECORD_HEAD = 8;    // {id and flags, size}

// A view of one list. Records are read in place; nothing is copied.
struct TaggedRecordList {
    uint32_t count;
    uint32_t bytes_used;   // every record must end within these bytes
    const uint8_t* first;  // null for an empty list
};

// Builds the view of the list whose 12-byte header lies at `header_offset`
// inside a record of `record_size` bytes. The header's third word is the byte
// offset of the first record from the record's start (0: no records). Returns
// false, with an empty view, when the header or the records lie outside the
// record.
bool TREC_View(TaggedRecordList* out, const void* record, size_t record_size, size_t header_offset);

// Address of record `index` (its first word), or null.
const uint8_t* TREC_Entry(const TaggedRecordList* list, uint32_t index);

// 1 with the record's fields, or 0 when there is no such record.
int TREC_Get(const TaggedRecordList* list, uint32_t index, uint32_t* id, uint32_t* flags, uint32_t* size,
             const uint8_t** data);

// Data of the first record whose 15-bit id is `id`, or null.
const uint8_t* TREC_Find(uint32_t id, const TaggedRecordList* list);
