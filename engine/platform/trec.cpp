/*
 * Finds records in a packed list without copying them. TREC_View checks the header and builds the
 * view; the lookups then walk from the first record, because each start follows from the sizes
 * before it. A record that runs past the bytes used ends the walk, and the lookup reports nothing
 * found.
 */
#include "engine/platform/trec.h"

#include "engine/platform/le.h"

[[maybe_unused]] static const char kTrecId[] = "$ID Tagged Record Lists V1.0 $";

bool TREC_View(TaggedRecordList* out, const void* record, size_t record_size, size_t header_offset) {
    *out = {0, 0, nullptr};
    // The subtraction cannot wrap, since header_offset has just been checked against record_size.
    if (!record || header_offset > record_size || record_size - header_offset < TREC_HEADER_BYTES) return false;
    const uint8_t* base = static_cast<const uint8_t*>(record);
    const uint8_t* h = base + header_offset;
    uint32_t count = LE_Get32(h);
    uint32_t used = LE_Get32(h + 4);
    uint32_t offset = LE_Get32(h + 8);
    if (count == 0 || offset == 0) return true;
    if (offset > record_size || used > record_size - offset) return false;
    *out = {count, used, base + offset};
    return true;
}

// True when a whole record starts at `at` within the bytes used; `end` is
// the offset just past it.
static bool record_at(const TaggedRecordList* list, uint64_t at, uint64_t* end) {
    // Offsets are 64-bit, so adding a 32-bit size cannot wrap.
    if (at + TREC_RECORD_HEAD > list->bytes_used) return false;
    *end = at + TREC_RECORD_HEAD + LE_Get32(list->first + at + 4);
    return *end <= list->bytes_used;
}

const uint8_t* TREC_Entry(const TaggedRecordList* list, uint32_t index) {
    if (!list || !list->first || index >= list->count) return nullptr;
    uint64_t at = 0, end = 0;
    // With data sizes 4 and 10, the records start at 0 and 12 and a third would start at 30.
    for (uint32_t i = 0;; ++i, at = end) {
        if (!record_at(list, at, &end)) return nullptr;
        if (i == index) return list->first + at;
    }
}

int TREC_Get(const TaggedRecordList* list, uint32_t index, uint32_t* id, uint32_t* flags, uint32_t* size,
             const uint8_t** data) {
    const uint8_t* rec = TREC_Entry(list, index);
    if (!rec) return 0;
    uint32_t w = LE_Get32(rec);
    // Bit 15 goes into neither the id nor the flags.
    if (id) *id = w & 0x7FFF;
    if (flags) *flags = w >> 16;
    if (size) *size = LE_Get32(rec + 4);
    if (data) *data = rec + TREC_RECORD_HEAD;
    return 1;
}

const uint8_t* TREC_Find(uint32_t id, const TaggedRecordList* list) {
    if (!list || !list->first) return nullptr;
    uint64_t at = 0, end = 0;
    for (uint32_t i = 0; i < list->count && record_at(list, at, &end); ++i, at = end) {
        if ((LE_Get32(list->first + at) & 0x7FFF) == id) return list->first + at + TREC_RECORD_HEAD;
    }
    return nullptr;
}
