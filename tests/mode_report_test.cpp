// The mode report: its binary table and its profile text, both ways.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/le.h"
#include "engine/platform/memory.h"
#include "engine/render/mode_report.h"
#include "sysapi/win_profile.h"

namespace {

class ModeReportTest : public ::testing::Test {
protected:
    // Gives each test a fresh folder, so no profile file is carried from one to the next.
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 1u << 20, 0};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        // Every profile write is synced: a memory file system keeps that cheap.
        char shm[] = "/dev/shm/qmmrXXXXXX";
        // Arrays and not string literals, because mkdtemp writes the chosen name over the X's.
        char tmp[] = "/tmp/qmmrXXXXXX";
        char* tmpl = access("/dev/shm", W_OK) == 0 ? shm : tmp;
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/vid.INI";
    }
    void TearDown() override {
        MEM_ShutDown();
        ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
    // Reads the file's own characters, past the profile calls, so order and layout can be compared
    // too.
    std::string Text() const {
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Key(const char* section, const char* key) const {
        char out[80];
        GetPrivateProfileStringA(section, key, "<none>", out, sizeof out, path_.c_str());
        return out;
    }
    std::string dir_, path_;
};

// The ratings step by 0.25, which a float holds exactly, so the tests can compare them with ==.
// The used memory depends on the width: 640 gives 65536 + 640 = 66176.
ModeRecord Record(uint32_t width, uint32_t height, uint32_t flags, float base) {
    ModeRecord r{};
    r.mode.width = width;
    r.mode.height = height;
    r.mode.depth = 16;
    r.mode.min_texture_memory = 2000000;
    r.mode.texture_total = 4194304;
    r.mode.texture_free = 2076672;
    r.mode.flags = flags;
    for (int k = 0; k < 5; ++k) r.mode.ratings[k] = base + 0.25f * static_cast<float>(k);
    r.used_texture_memory = 65536 + width;
    return r;
}

// data_size is the size of the whole table whatever the count is, and unused records stay zero.
ModeReport Header(uint32_t duration, uint32_t count) {
    ModeReport rep{};
    rep.version = MODE_REPORT_VERSION;
    rep.data_size = MODE_REPORT_SIZE;
    rep.duration = duration;
    rep.count = count;
    return rep;
}

// A full table of distinct records whose ratings survive six decimals.
ModeReport FullReport() {
    ModeReport rep = Header(20, MODE_REPORT_RECORDS);
    // The product spreads different bits over the 18 flags from record to record, so a flag read
    // into the wrong bit or record shows up.
    for (uint32_t i = 0; i < MODE_REPORT_RECORDS; ++i)
        rep.records[i] = Record(320 + i, 200 + 2 * i, (i * 0x9E37u) & 0x3FFFF, 10.0f + static_cast<float>(i));
    return rep;
}

// Compares the records behind the count as well, so two reports are the same only if their unused
// parts match, byte for byte.
bool Same(const ModeReport& a, const ModeReport& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ModeReportBinary, FieldsLieAtTheirOffsetsLittleEndian) {
    ModeReport rep = Header(50, 2);
    // Record 0 stays zero and record 1 is filled, which also checks the distance from one record
    // to the next.
    rep.records[1] = Record(640, 400, 0x3C7F1, 23.5f);
    std::vector<uint8_t> bytes(MODE_REPORT_SIZE);
    MR_Encode(&rep, bytes.data());
    // The second word is 0x0D10 = 3344, that is 16 for the header and 64 records of 52.
    const uint8_t head[16] = {1, 0, 0, 0, 0x10, 0x0D, 0, 0, 50, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data(), head, 16), 0);
    const uint8_t* r1 = bytes.data() + 16 + 52;
    EXPECT_EQ(LE_Get32(r1 + 0), 640u);
    EXPECT_EQ(LE_Get32(r1 + 4), 400u);
    EXPECT_EQ(LE_Get32(r1 + 8), 16u);
    EXPECT_EQ(LE_Get32(r1 + 12), 2000000u);
    EXPECT_EQ(LE_Get32(r1 + 16), 4194304u);
    EXPECT_EQ(LE_Get32(r1 + 20), 2076672u);
    EXPECT_EQ(LE_Get32(r1 + 24), 0x3C7F1u);
    EXPECT_EQ(LE_Get32(r1 + 28), 0x41BC0000u);  // 23.5
    // Ratings lie in index order from offset 28, so index 2 is at 36 and holds 23.5 + 2 * 0.25 =
    // 24.
    EXPECT_EQ(LE_GetF32(r1 + 36), 24.0f);        // the dither rating before the bilinear one
    EXPECT_EQ(LE_GetF32(r1 + 40), 24.25f);
    EXPECT_EQ(LE_Get32(r1 + 48), 65536u + 640);
    for (size_t i = 16; i < 16 + 52; ++i) ASSERT_EQ(bytes[i], 0) << i;
    for (size_t i = 16 + 2 * 52; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;

    ModeReport back;
    // Filled with junk first, so each byte that decoding fails to set, unused records included,
    // breaks the comparison.
    std::memset(&back, 0xAB, sizeof back);
    MR_Decode(bytes.data(), &back);
    EXPECT_TRUE(Same(back, rep));
}

TEST(ModeReportBinary, AFullTableRoundTripsAndADamagedCountIsBounded) {
    const ModeReport rep = FullReport();
    std::vector<uint8_t> bytes(MODE_REPORT_SIZE);
    MR_Encode(&rep, bytes.data());
    ModeReport back{};
    MR_Decode(bytes.data(), &back);
    EXPECT_TRUE(Same(back, rep));

    for (uint32_t damaged : {65u, 1000u, 0xFFFFFFFFu}) {
        // The count is the fourth header word, at offset 12.
        LE_Put32(bytes.data() + 12, damaged);
        MR_Decode(bytes.data(), &back);
        EXPECT_EQ(back.count, 64u) << damaged;
    }
    ModeReport negative{};
    // As a signed number this is -2, and MR_ValidCount gives 0 for it. MR_Decode above turned
    // 0xFFFFFFFF into 64, so the two do not treat such counts alike.
    negative.count = 0xFFFFFFFEu;
    EXPECT_EQ(MR_ValidCount(&negative), 0u);
}

TEST_F(ModeReportTest, AnEmptySurveyWritesOnlyTheHeaderSection) {
    ModeReport rep = Header(0, 0);
    // The first argument gives the direction: 0 writes the report to the file, 1 reads it back.
    // The result is 1 on success.
    ASSERT_EQ(transfer_mode_file(0, path_.c_str(), &rep), 1);
    EXPECT_EQ(Text(), "[MODE_FILE]\nVERSION=1\nDATA_SIZE=3344\nDURATION=0\nMODE_TABLE_INDEX=0\n");
}

TEST_F(ModeReportTest, RecordsAreWrittenKeyByKeyInTheirOrder) {
    ModeReport rep = Header(50, 1);
    const uint32_t flags = MF_Z_BUFFER | MF_HW_SW | MF_FULL_SCREEN | MF_ABSOLUTE_WIDTH | MF_ABSOLUTE_HEIGHT |
                           MF_ABSOLUTE_DEPTH | MF_AUX_BACKGROUND;
    rep.records[0] = Record(640, 400, flags, 0.0f);
    // The ratings are set by name because the text lists bilinear before dither, while the binary
    // record has them the other way round. Different values make a swap visible.
    rep.records[0].mode.ratings[MR_RATING] = 0.0f;
    rep.records[0].mode.ratings[MR_RENDER_RATING] = 23.5f;
    rep.records[0].mode.ratings[MR_DITHER_RATING] = 10.0f;
    rep.records[0].mode.ratings[MR_BILINEAR_RATING] = 20.0f;
    // A third is cut to 0.333333 in the text and does not come back exactly, so the read-back
    // below leaves this rating out.
    rep.records[0].mode.ratings[MR_AFFINE_RATING] = 1.0f / 3.0f;
    ASSERT_EQ(transfer_mode_file(0, path_.c_str(), &rep), 1);

    std::string want =
        "[MODE_FILE]\nVERSION=1\nDATA_SIZE=3344\nDURATION=50\nMODE_TABLE_INDEX=1\n"
        "[MODE_0]\nWIDTH=640\nHEIGHT=400\nDEPTH=16\nMINIMUM_TEXTURE_MEMORY=2000000\n"
        "TOTAL_TEXTURE_MEMORY=4194304\nFREE_TEXTURE_MEMORY=2076672\nUSED_TEXTURE_MEMORY=66176\n";
    const char* on[] = {"Z_BUFFER", "HW_SW", "FULL_SCREEN", "ABSOLUTE_WIDTH", "ABSOLUTE_HEIGHT", "ABSOLUTE_DEPTH",
                        "AUX_BACKGROUND"};
    // Each flag has its key written, with 0 when clear, in the order of MODE_KEYS; the expected
    // text is built from that same table.
    for (int k = 0; k < MK_FLAG_COUNT; ++k) {
        const char* key = MODE_KEYS[MK_FIRST_FLAG + k];
        bool set = false;
        for (const char* o : on) set = set || std::strcmp(o, key) == 0;
        want += std::string(key) + (set ? "=1\n" : "=0\n");
    }
    want +=
        "float_RATING=0.000000\nfloat_RENDER_RATING=23.500000\nfloat_BILINEAR_RATING=20.000000\n"
        "float_DITHER_RATING=10.000000\nfloat_AFFINE_TEXTURE_RATING=0.333333\n";
    EXPECT_EQ(Text(), want);

    ModeReport back;
    // Junk again: reading has to clear the records behind the count, which the loop at the end
    // checks.
    std::memset(&back, 0x5A, sizeof back);
    ASSERT_EQ(transfer_mode_file(1, path_.c_str(), &back), 1);
    EXPECT_EQ(back.count, 1u);
    EXPECT_EQ(back.records[0].mode.flags, flags);
    EXPECT_EQ(back.records[0].mode.ratings[MR_DITHER_RATING], 10.0f);
    EXPECT_EQ(back.records[0].mode.ratings[MR_BILINEAR_RATING], 20.0f);
    EXPECT_EQ(back.records[0].used_texture_memory, 66176u);
    const ModeRecord zero{};
    for (uint32_t i = 1; i < MODE_REPORT_RECORDS; ++i)
        ASSERT_EQ(std::memcmp(&back.records[i], &zero, sizeof zero), 0) << i;
}

TEST_F(ModeReportTest, AFullTableRoundTripsThroughTheText) {
    ModeReport rep = FullReport();
    // The values survive the text because they are multiples of 0.25 and six decimals hold those
    // exactly.
    ASSERT_EQ(transfer_mode_file(0, path_.c_str(), &rep), 1);
    ModeReport back{};
    ASSERT_EQ(transfer_mode_file(1, path_.c_str(), &back), 1);
    EXPECT_TRUE(Same(back, rep));

    // The game's reader, with a buffer that holds all of them.
    std::vector<uint64_t> block((MODE_REPORT_SIZE + 64 * MODE_REPORT_READ_PER_MODE) / 8 + 1);
    // The block is made of 64-bit words so that the report laid over it is aligned. Its size
    // allows 3344 bytes and 132 more for each of the 64 modes.
    ModeReport* image = reinterpret_cast<ModeReport*>(block.data());
    ASSERT_EQ(mode_report_io(1, path_.c_str(), image, static_cast<uint32_t>(block.size() * 8)), 1);
    EXPECT_TRUE(Same(*image, rep));
}

TEST_F(ModeReportTest, ReadingTakesAnyNonzeroFlagAndMissingKeysAsZero) {
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before it is read.
    std::ofstream(path_) << "[MODE_FILE]\nVERSION=1\nMODE_TABLE_INDEX=2\n"
                            "[MODE_0]\nWIDTH=320\nDITHER=2\nVV=-1\nSV=0\nfloat_RATING=1.5\n"
                            "[MODE_1]\nHEIGHT=400\nfloat_DITHER_RATING=7.25\n";
    ModeReport back{};
    ASSERT_EQ(transfer_mode_file(1, path_.c_str(), &back), 1);
    EXPECT_EQ(back.version, 1u);
    // A missing DATA_SIZE reads as 0 and does not stop the read.
    EXPECT_EQ(back.data_size, 0u);
    EXPECT_EQ(back.count, 2u);
    EXPECT_EQ(back.records[0].mode.width, 320u);
    // DITHER=2 and VV=-1 both count as set and SV=0 does not; flags whose keys are missing stay
    // clear.
    EXPECT_EQ(back.records[0].mode.flags, MF_DITHER | MF_VV);
    EXPECT_EQ(back.records[0].mode.ratings[MR_RATING], 1.5f);
    EXPECT_EQ(back.records[1].mode.height, 400u);
    EXPECT_EQ(back.records[1].mode.ratings[MR_DITHER_RATING], 7.25f);
    EXPECT_EQ(back.records[1].mode.flags, 0u);

    // No file: all zeros.
    std::memset(&back, 0x77, sizeof back);
    // A missing file still returns 1, so a caller learns of it from the zeros, not from the
    // result.
    ASSERT_EQ(transfer_mode_file(1, (dir_ + "/none.INI").c_str(), &back), 1);
    EXPECT_TRUE(Same(back, ModeReport{}));
}

TEST_F(ModeReportTest, ASecondShorterRunLeavesTheOldSectionsBehindTheCount) {
    ModeReport rep = FullReport();
    rep.count = 5;
    ASSERT_EQ(transfer_mode_file(0, path_.c_str(), &rep), 1);
    rep.count = 2;
    rep.records[0].mode.width = 999;
    // Writing replaces the keys of the sections it covers and removes no others, so MODE_2 to
    // MODE_4 remain from the first run.
    ASSERT_EQ(transfer_mode_file(0, path_.c_str(), &rep), 1);
    EXPECT_EQ(Key("MODE_FILE", "MODE_TABLE_INDEX"), "2");
    EXPECT_EQ(Key("MODE_0", "WIDTH"), "999");
    // 320 + 4, still there from the longer run.
    EXPECT_EQ(Key("MODE_4", "WIDTH"), "324");
    ModeReport back{};
    ASSERT_EQ(transfer_mode_file(1, path_.c_str(), &back), 1);
    EXPECT_EQ(back.count, 2u);
    EXPECT_EQ(back.records[0].mode.width, 999u);
    // The section MODE_2 is in the file, but reading stops at the count and leaves the record
    // zero.
    EXPECT_EQ(back.records[2].mode.width, 0u);
}

TEST_F(ModeReportTest, CountsAreBoundedByTheTableAndTheBuffer) {
    ModeReport rep = FullReport();
    ASSERT_EQ(transfer_mode_file(0, path_.c_str(), &rep), 1);
    // A damaged header claims more than the table holds.
    ASSERT_TRUE(WritePrivateProfileStringA("MODE_FILE", "MODE_TABLE_INDEX", "500", path_.c_str()));
    // A real 65th section, so that a reader trusting the 500 would find something to read there.
    ASSERT_TRUE(WritePrivateProfileStringA("MODE_64", "WIDTH", "1", path_.c_str()));
    ModeReport back{};
    ASSERT_EQ(transfer_mode_file(1, path_.c_str(), &back), 1);
    EXPECT_EQ(back.count, 64u);
    EXPECT_TRUE(Same(back, rep));

    // The game's buffer: the header size, then 132 bytes a mode.
    std::vector<uint64_t> block(1024);
    ModeReport* image = reinterpret_cast<ModeReport*>(block.data());
    // The modes that fit are (size - 3344) / 132, rounded down: 131 bytes extra give none, 132
    // give one, and 8192 gives 4848 / 132, which is 36.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 0}, {16, 0}, {MODE_REPORT_SIZE - 1, 0}, {MODE_REPORT_SIZE, 0}, {MODE_REPORT_SIZE + 131, 0},
        {MODE_REPORT_SIZE + 132, 1}, {MODE_REPORT_SIZE + 3 * 132 + 5, 3}, {8192, 36}};
    for (auto [size, modes] : cases) {
        std::memset(block.data(), 0xEE, block.size() * 8);
        ASSERT_EQ(mode_report_io(1, path_.c_str(), image, size), 1) << size;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block.data());
        // Nothing may be written past the size that was passed in; the 0xEE fill shows any byte
        // that was.
        for (size_t i = size; i < block.size() * 8; ++i) ASSERT_EQ(bytes[i], 0xEE) << size << " at " << i;
        // Below this size the buffer cannot hold a header, so there is no count to look at.
        if (size < MODE_REPORT_HEAD) continue;
        EXPECT_EQ(image->count, modes) << size;
        // A buffer with room for the header but not for the whole table gets a zeroed header, and
        // the call still returns 1.
        EXPECT_EQ(image->version, size >= MODE_REPORT_SIZE ? 1u : 0u) << size;
        if (size >= MODE_REPORT_SIZE && modes > 0) {
            EXPECT_EQ(image->records[modes - 1].mode.width, rep.records[modes - 1].mode.width);
            EXPECT_EQ(image->records[modes].mode.width, 0u);
        }
    }
    // Negative counts read as none.
    ASSERT_TRUE(WritePrivateProfileStringA("MODE_FILE", "MODE_TABLE_INDEX", "-3", path_.c_str()));
    ASSERT_EQ(transfer_mode_file(1, path_.c_str(), &back), 1);
    EXPECT_EQ(back.count, 0u);
}

TEST_F(ModeReportTest, AReportNotWhollyWrittenIsSaid) {
    ModeReport rep = FullReport();
    rep.count = 3;
    // Profile writing does not create folders, so the missing one makes the write fail, and the
    // result is 0.
    EXPECT_EQ(transfer_mode_file(0, (dir_ + "/missing/vid.INI").c_str(), &rep), 0);
    const std::string long_name = dir_ + "/" + std::string(40, 'n');  // too long for a block name
    EXPECT_EQ(transfer_mode_file(0, long_name.c_str(), &rep), 0);
    // A name too long fails on reading too, unlike a missing file, which reads as zeros and
    // returns 1.
    EXPECT_EQ(transfer_mode_file(1, long_name.c_str(), &rep), 0);
    EXPECT_NE(access(dir_.c_str(), F_OK), -1);
    // A count beyond the table writes the table and says so in the header.
    rep.count = 70;
    ASSERT_EQ(transfer_mode_file(0, path_.c_str(), &rep), 1);
    // The header gets the bounded count, 64 and not 70, so it agrees with the sections in the
    // file.
    EXPECT_EQ(Key("MODE_FILE", "MODE_TABLE_INDEX"), "64");
    EXPECT_EQ(Key("MODE_64", "WIDTH"), "<none>");
}

// A bare name lands in the current folder.
TEST_F(ModeReportTest, BareNamesAreInTheCurrentFolder) {
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    ModeReport rep = FullReport();
    rep.count = 1;
    const int written = transfer_mode_file(0, "vid.INI", &rep);
    // Goes back before the result is checked, so that neither the teardown, which deletes the
    // folder, nor a later test runs inside it.
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(written, 1);
    // Key uses the full path, so finding the value proves that the file landed in the test's
    // folder.
    EXPECT_EQ(Key("MODE_0", "WIDTH"), "320");
}

}  // namespace
