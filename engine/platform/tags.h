// Option lists: a tag, then (tag >> 24) data words; 0 ends; TAG_LINK + address continues elsewhere.
#pragma once
#include "engine/platform/eng_types.h"

constexpr int TAG_MAX_DEPTH = 8;

struct TagIterator {
    const TagWord* read;                    // current read pointer
    const TagWord* start;                   // list start
    uint32_t flags;                         // bit 0 active, bit 1 readable
    const TagWord* saved[TAG_MAX_DEPTH];    // return pointers of open links
    TagWord tag;                            // current tag
    uint32_t depth;                         // open links, 0..8
    uint32_t data_left;                     // data words of the current tag not yet read
    uint32_t tags_read;                     // every word taken as a tag
};

constexpr uint32_t TAG_ACTIVE = 0x1;
constexpr uint32_t TAG_READABLE = 0x2;

int TAG_Start(TagIterator* it, const TagWord* first);
void TAG_Rewind(TagIterator* it);
int TAG_Next(TagIterator* it);
TagWord TAG_Data(TagIterator* it);
void TAG_SkipData(TagIterator* it);
TagWord TAG_ReadWord(TagIterator* it);
inline TagWord TAG_Current(const TagIterator* it) { return it->tag; }
inline uint32_t TAG_DataCount(TagWord tag) { return static_cast<uint32_t>((tag >> 24) & 0xFFu); }
