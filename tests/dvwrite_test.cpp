// The .dv writer's layout and its description reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/le.h"
#include "tools/dvwrite/dvwriter.h"

namespace {

// The layout checked here is a 20-byte header, then 8 bytes per item (the stored word, then the
// memory word), then the data. Sizes are rounded up to 8: 3 bytes become 8, 9 become 16 and 4
// become 8. With three items the data starts at 20 + 24 = 44, so b's bytes start at 52.
TEST(DvWrite, ContainerPadsItemsAndKeepsTheirFlags) {
    dvw::Item a;
    a.bytes = {1, 2, 3};
    a.mem_flags = 2;
    dvw::Item b;
    b.bytes = std::vector<uint8_t>(9, 7);
    b.alone = true;
    dvw::Item gap;
    gap.bytes = std::vector<uint8_t>(4, 0);
    gap.type = 0;
    std::vector<uint8_t> out;
    std::string err;
    ASSERT_TRUE(dvw::WriteContainer(42, {a, b, gap}, out, err)) << err;
    EXPECT_EQ(LE_Get32(&out[4]), 42u);
    EXPECT_EQ(LE_Get32(&out[12]), 3u);
    const uint8_t* table = &out[20];
    EXPECT_EQ(LE_Get32(table), DV_MakeItem(8, 0, 1, 8, 0, 2).stored);
    EXPECT_EQ(LE_Get32(table + 4), DV_MakeItem(8, 0, 1, 8, 0, 2).memory);
    EXPECT_EQ(LE_Get32(table + 12), DV_MakeItem(16, 0, 1, 16, 1, 0).memory);  // placement bit 21
    EXPECT_EQ(LE_Get32(table + 16), DV_MakeItem(8, 0, 0, 0, 0, 0).stored);   // a gap has no memory
    ASSERT_EQ(out.size(), 20u + 24 + 8 + 16 + 8);
    EXPECT_EQ(out[44 + 2], 3);
    EXPECT_EQ(out[44 + 3], 0);
    EXPECT_EQ(out[52], 7);

    // File numbers 0 and 4096 lie just outside the accepted range, and a container must hold at
    // least one item.
    EXPECT_FALSE(dvw::WriteContainer(0, {a}, out, err));
    EXPECT_FALSE(dvw::WriteContainer(4096, {a}, out, err));
    EXPECT_FALSE(dvw::WriteContainer(1, {}, out, err));
    dvw::Item huge;
    // One byte more than the size field can express, so the writer has to refuse it rather than
    // let the size spill into the other bits.
    huge.bytes.resize(DVI_SIZE_MASK + 1);
    EXPECT_FALSE(dvw::WriteContainer(1, {huge}, out, err));
}

// The item lays out as follows: u8 at 0, padding up to 4, the offset at 4, the span at 8, and body
// at 12. The record head takes 8 bytes and its data 2 + 4 + 4, so the float sits unaligned at 30
// and tail is at 34.
TEST(DvWrite, DescriptionItemsFillOffsetsSpansAndRecords) {
    const char* text = R"(
file 9
item it heap 3 alone
  u8 1
  align 4
  offset body     # forward reference
  span body tail
  label body
  rec 5 0x8001
    u16 0xBEEF
    i32 -2
    text "a\"b"
  endrec
  f32 0.5
  label tail
end
object root 1 data it
object leaf 6 anon info 9 size 3
child root leaf
)";
    dvw::Database db;
    std::string err;
    ASSERT_TRUE(dvw::ParseDescription(text, db, err)) << err;
    EXPECT_EQ(db.FileNumber(), 9u);
    std::vector<uint8_t> out;
    ASSERT_TRUE(db.Build(out, err)) << err;
    EXPECT_EQ(LE_Get32(&out[12]), 2u);
    // Item 0, the object table, is stored in front of the described item, so its size has to be
    // read before that item can be found. With two items the data starts at 20 + 2 * 8 = 36.
    const uint32_t t0_size = LE_Get32(&out[20]) & DVI_SIZE_MASK;
    EXPECT_EQ(LE_Get32(&out[32]), DV_MakeItem(40, 0, 1, 40, 1, 3).memory);  // 34 bytes padded
    const uint8_t* it = &out[36 + t0_size];
    EXPECT_EQ(it[0], 1);
    EXPECT_EQ(LE_Get32(it + 4), 12u);  // offset of body
    EXPECT_EQ(LE_Get32(it + 8), 8u + 2 + 4 + 4 + 4);  // body to tail: record head, data, float
    EXPECT_EQ(LE_Get32(it + 12), 5u | 0x8001u << 16);
    EXPECT_EQ(LE_Get32(it + 16), 10u);  // u16, i32 and "a\"b" with its NUL
    EXPECT_EQ(LE_Get16(it + 20), 0xBEEF);
    EXPECT_EQ(static_cast<int32_t>(LE_Get32(it + 22)), -2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(it + 26)), "a\"b");
    EXPECT_EQ(LE_GetF32(it + 30), 0.5f);

    // Item 0: two objects; only root is named.
    const uint8_t* t0 = &out[36];
    EXPECT_EQ(LE_Get32(t0 + 4), 2u);
    // Object records start 8 bytes into item 0 and are 28 bytes long.
    const uint8_t* root = t0 + 8;
    const uint8_t* leaf = root + 28;
    EXPECT_EQ(LE_Get32(root + 12), DL_MakeHandle(9, 1));
    EXPECT_EQ(LE_Get32(root + 20), 34u);  // the unpadded data
    EXPECT_EQ(LE_Get16(leaf + 2), 9);
    // leaf has no data item, so its handle is 0, while its size is still the 3 given in the
    // description.
    EXPECT_EQ(LE_Get32(leaf + 12), 0u);
    EXPECT_EQ(LE_Get32(leaf + 20), 3u);
    const uint8_t* names = leaf + 28 + 4;
    EXPECT_EQ(LE_Get32(names), 1u);
    EXPECT_EQ(LE_Get32(names + 4), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(names + 20)), "root");
    // The word at 8 of an object record is an offset from the start of item 0, not from the record
    // itself.
    const uint8_t* run = t0 + LE_Get32(root + 8);
    EXPECT_EQ(LE_Get32(run), 1u);
    EXPECT_EQ(LE_Get32(run + 8), 0u);
}

TEST(DvWrite, DescriptionErrorsNameTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"object a 1\n", "no file number"},
        {"file 1\nfile 2\n", "line 2"},
        {"file 0\n", "line 1"},
        {"file 1\nitem x\n u32 1\n", "not ended"},
        {"file 1\nitem x\n u8 256\nend\n", "line 3"},
        {"file 1\nitem x\n offset nowhere\nend\n", "no label nowhere"},
        {"file 1\nitem x\n rec 1\nend\n", "record not ended"},
        {"file 1\nobject a 30\n", "line 2"},
        {"file 1\nobject a 1 data none\n", "no item none"},
        {"file 1\nobject a 1\nchild a b\n", "no object b"},
        {"file 1\nbogus\n", "unknown line"},
        {"file 1\nitem x\n text \"open\nend\n", "unterminated"},
    };
    for (auto [text, want] : cases) {
        dvw::Database db;
        std::string err;
        EXPECT_FALSE(dvw::ParseDescription(text, db, err)) << text;
        EXPECT_NE(err.find(want), std::string::npos) << text << " -> " << err;
    }
    // Names that the engine could not tell apart.
    dvw::Database db;
    std::string err;
    // Parsing accepts both objects and the clash shows up in Build. Object b is stored under the
    // name "A", which equals "a" once case is ignored, and both are of class 1.
    ASSERT_TRUE(dvw::ParseDescription("file 1\nobject a 1\nobject b 1 name \"A\"\n", db, err)) << err;
    std::vector<uint8_t> out;
    EXPECT_FALSE(db.Build(out, err));
    EXPECT_NE(err.find("two objects of class 1"), std::string::npos) << err;
}

}  // namespace
