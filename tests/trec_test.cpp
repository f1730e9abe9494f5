// Tagged record lists read in place from object data.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/platform/le.h"
#include "engine/platform/trec.h"

namespace {

// A record of object data: a flags word, the list header at byte 4, then the
// records right after it.
struct Rec {
    uint32_t word0;
    std::vector<uint8_t> data;
};

std::vector<uint8_t> make_record(const std::vector<Rec>& recs, int count_delta = 0, int used_delta = 0) {
    std::vector<uint8_t> out(16, 0);
    for (const Rec& r : recs) {
        size_t at = out.size();
        out.resize(at + 8 + r.data.size());
        LE_Put32(&out[at], r.word0);
        LE_Put32(&out[at + 4], static_cast<uint32_t>(r.data.size()));
        if (!r.data.empty()) std::memcpy(&out[at + 8], r.data.data(), r.data.size());
    }
    LE_Put32(&out[4], static_cast<uint32_t>(recs.size() + count_delta));
    LE_Put32(&out[8], static_cast<uint32_t>(out.size() - 16 + used_delta));
    LE_Put32(&out[12], recs.empty() ? 0 : 16);
    return out;
}

TaggedRecordList view(const std::vector<uint8_t>& rec) {
    TaggedRecordList l;
    EXPECT_TRUE(TREC_View(&l, rec.data(), rec.size(), 4));
    return l;
}

TEST(Trec, RecordsFollowBackToBackAndReportTheirFields) {
    auto rec = make_record({{0x00050001, {1, 2, 3}}, {0xABCD8002, {9, 8, 7, 6, 5}}, {3, {}}});
    TaggedRecordList l = view(rec);
    ASSERT_EQ(l.count, 3u);
    EXPECT_EQ(TREC_Entry(&l, 0), l.first);
    EXPECT_EQ(TREC_Entry(&l, 1), l.first + 11);  // 8 + 3
    EXPECT_EQ(TREC_Entry(&l, 2), l.first + 24);  // 11 + 8 + 5

    uint32_t id, flags, size;
    const uint8_t* data;
    ASSERT_EQ(TREC_Get(&l, 1, &id, &flags, &size, &data), 1);
    EXPECT_EQ(id, 2u);  // bit 15 is not part of the id
    EXPECT_EQ(flags, 0xABCDu);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(data[0], 9);
    ASSERT_EQ(TREC_Get(&l, 2, &id, &flags, &size, &data), 1);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(TREC_Get(&l, 3, &id, &flags, &size, &data), 0);
    EXPECT_EQ(TREC_Entry(&l, 3), nullptr);

    EXPECT_EQ(TREC_Find(2, &l), l.first + 11 + 8);
    EXPECT_EQ(TREC_Find(0x8002, &l), nullptr);
    EXPECT_EQ(TREC_Find(4, &l), nullptr);
}

TEST(Trec, FindReturnsTheFirstOfTwoEqualIds) {
    auto rec = make_record({{7, {1}}, {0x10007, {2}}});
    TaggedRecordList l = view(rec);
    const uint8_t* d = TREC_Find(7, &l);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(*d, 1);
}

TEST(Trec, EmptyListsGiveNothing) {
    auto rec = make_record({});
    TaggedRecordList l = view(rec);
    EXPECT_EQ(l.first, nullptr);
    EXPECT_EQ(TREC_Entry(&l, 0), nullptr);
    EXPECT_EQ(TREC_Find(0, &l), nullptr);
    EXPECT_EQ(TREC_Get(&l, 0, nullptr, nullptr, nullptr, nullptr), 0);
    TaggedRecordList none{2, 100, nullptr};  // a count but no buffer
    EXPECT_EQ(TREC_Entry(&none, 0), nullptr);
    EXPECT_EQ(TREC_Find(0, &none), nullptr);
}

TEST(Trec, RecordsPastTheBytesUsedAreNotReached) {
    // The count claims a third record and the bytes used cut the second short.
    auto rec = make_record({{1, {1, 2, 3, 4}}, {2, {5, 6, 7, 8}}}, +1, -1);
    TaggedRecordList l = view(rec);
    EXPECT_NE(TREC_Entry(&l, 0), nullptr);
    EXPECT_EQ(TREC_Entry(&l, 1), nullptr);
    EXPECT_EQ(TREC_Entry(&l, 2), nullptr);
    EXPECT_EQ(TREC_Find(2, &l), nullptr);

    // A record size near 2^32 must not wrap around.
    auto huge = make_record({{1, {}}, {2, {}}});
    LE_Put32(&huge[16 + 4], 0xFFFFFFF8u);
    TaggedRecordList h = view(huge);
    EXPECT_EQ(TREC_Entry(&h, 1), nullptr);
    EXPECT_EQ(TREC_Find(2, &h), nullptr);
}

TEST(Trec, ViewRefusesHeadersAndRecordsOutsideTheRecord) {
    auto rec = make_record({{1, {1, 2}}});
    TaggedRecordList l;
    struct Case {
        size_t size;
        size_t header;
        uint32_t used;
        uint32_t offset;
    } cases[] = {
        {rec.size(), rec.size() - 11, 10, 16},      // header cut short
        {rec.size(), rec.size() + 4, 10, 16},       // header past the end
        {rec.size(), 4, 11, 16},                    // records one byte too long
        {rec.size(), 4, 10, 0xFFFFFFF0u},           // offset past the end
        {rec.size(), 4, 0xFFFFFFFFu, 16},           // bytes used wrap
    };
    for (const Case& c : cases) {
        auto r = rec;
        if (c.header + 12 <= r.size()) {
            LE_Put32(&r[c.header + 4], c.used);
            LE_Put32(&r[c.header + 8], c.offset);
        }
        EXPECT_FALSE(TREC_View(&l, r.data(), c.size, c.header)) << c.header << " " << c.used << " " << c.offset;
        EXPECT_EQ(l.first, nullptr);
        EXPECT_EQ(l.count, 0u);
    }
}

}  // namespace
