// Settings blocks on INI files through the profile functions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/memory.h"
#include "engine/platform/settings.h"

namespace {

// Follows settings blocks from key names through slots to an INI file and back. A key's name gives
// its type, its index gives its slot, and the section name ties the block to its part of the file.
// Each test has its own memory set-up and temporary folder, so a block is usable only between
// SetUp and TearDown.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 1u << 20, 0};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        char tmpl[] = "/tmp/qminiXXXXXX";
        // mkdtemp fills in the X's within the array itself, which is why the name is a writable
        // array and is copied to dir_ only afterwards.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        MEM_ShutDown();
        ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
    // A file that cannot be opened yields an empty string, so it shows up as missing text in the
    // caller's checks.
    std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir_;
};

// The last two keys differ in case for a reason: "Floaty" is an integer, while "floating" begins
// with "float" and is one.
const char* const kKeys[] = {"Width", "floatGamma", "doubleRatio", "Floaty", "floating"};

// The prefix is compared with its case and must be complete; what follows it does not matter.
TEST_F(SettingsTest, KeyTypesFollowTheNamesBeginning) {
    const std::pair<const char*, int> cases[] = {
        {"float", INI_FLOAT},   {"floatScale", INI_FLOAT}, {"floating", INI_FLOAT}, {"double", INI_DOUBLE},
        {"doubleX", INI_DOUBLE}, {"Float", INI_INT},       {"flo", INI_INT},        {"Double", INI_INT},
        {"xfloat", INI_INT},    {"", INI_INT},
    };
    for (auto [key, type] : cases) EXPECT_EQ(INI_KeyType(key), type) << key;
}

TEST_F(SettingsTest, SaveWritesTypedTextAndLoadReadsItBack) {
    SettingsBlock* b = INI_New(5, kKeys, "MODE_0", "vid");
    ASSERT_NE(b, nullptr);
    INI_SetInt(-640, 0, b);
    INI_SetFloat(0.5f, 1, b);
    INI_SetDouble(1.0 / 3.0, 2, b);
    INI_SetInt(7, 3, b);
    INI_SetFloat(2.25f, 4, b);
    const std::string path = dir_ + "/vid.INI";
    EXPECT_EQ(INI_Save(path.c_str(), b), 1);
    const std::string text = Read(path);
    for (const char* line : {"[MODE_0]", "Width=-640", "floatGamma=0.500000", "doubleRatio=0.333333", "Floaty=7",
                             "floating=2.250000"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    }

    // The section is spelled in lower case here but saved as MODE_0, so loading has to match
    // section names without regard to case.
    SettingsBlock* r = INI_New(5, kKeys, "mode_0", "vid");
    ASSERT_NE(r, nullptr);
    // A value that is not in the file, to show that loading replaces what the slot held.
    INI_SetDouble(99.0, 2, r);
    INI_Load(path.c_str(), r);
    EXPECT_EQ(INI_GetInt(0, r), -640);
    EXPECT_EQ(INI_GetLong(0, r), -640);
    EXPECT_EQ(INI_GetFloat(1, r), 0.5f);
    EXPECT_DOUBLE_EQ(INI_GetDouble(2, r), 0.333333);  // six decimals survive
    EXPECT_EQ(INI_GetInt(3, r), 7);
    EXPECT_EQ(INI_GetFloat(4, r), 2.25f);

    // Setting an integer over a double clears the slot's second word.
    INI_SetInt(1, 2, r);
    // Slot 2 held the double 0.333333, whose upper word is not zero; comparing the whole slot with
    // 1 would fail if that word stayed.
    EXPECT_EQ(r->slots[2], 1u);

    // A file or section that is not there reads as zeros.
    INI_SetSection("MODE_9", r);
    INI_Load(path.c_str(), r);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r->slots[i], 0u) << i;
    // The previous load left zeros everywhere, so a non-zero value is needed before the missing
    // file can be seen to clear it.
    INI_SetInt(3, 0, r);
    INI_Load((dir_ + "/missing.ini").c_str(), r);
    EXPECT_EQ(INI_GetInt(0, r), 0);
    INI_Free(r);
    INI_Free(b);
    INI_Free(nullptr);
}

TEST_F(SettingsTest, NamesThatDoNotFitAreRefused) {
    // The limits include the terminating NUL: 79 characters fill an 80-byte section name and 39 a
    // 40-byte block name, and one more is refused.
    const std::string s79(79, 's'), s80(80, 's'), b39(39, 'b'), b40(40, 'b');
    SettingsBlock* b = INI_New(1, kKeys, s79.c_str(), b39.c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(INI_GetSection(b), s79);
    EXPECT_STREQ(b->block_name, b39.c_str());
    EXPECT_EQ(INI_SetSection(s80.c_str(), b), 0);
    // A refused name leaves the old one whole, not cut short.
    EXPECT_EQ(INI_GetSection(b), s79);
    EXPECT_EQ(INI_SetSection("MODE_FILE", b), 1);
    EXPECT_STREQ(INI_GetSection(b), "MODE_FILE");
    EXPECT_STREQ(INI_GetKeyName(0, b), "Width");
    // The block was made with one key, so index 1 is out of range although kKeys goes on.
    EXPECT_EQ(INI_GetKeyName(1, b), nullptr);
    INI_SetInt(5, 1, b);  // past the keys: ignored
    EXPECT_EQ(INI_GetInt(1, b), 0);
    INI_Free(b);
    EXPECT_EQ(INI_New(1, kKeys, s80.c_str(), "x"), nullptr);
    EXPECT_EQ(INI_New(1, kKeys, "x", b40.c_str()), nullptr);
    EXPECT_EQ(INI_New(0, kKeys, "x", "x"), nullptr);
}

TEST_F(SettingsTest, BareNamesAreInTheCurrentFolder) {
    char path[INI_PATH_MAX];
    const std::pair<const char*, const char*> cases[] = {
        {"vid.INI", ".\\vid.INI"},
        {"C:vid.INI", "C:vid.INI"},
        {"saves\\prefs", "saves\\prefs"},
        {"/tmp/x.ini", "/tmp/x.ini"},
    };
    for (auto [in, out] : cases) {
        ASSERT_TRUE(INI_MakePath(in, path, sizeof path)) << in;
        EXPECT_STREQ(path, out);
    }
    // The prefix takes 2 bytes and the NUL 1, so the total is INI_PATH_MAX + 1.
    const std::string long_name(INI_PATH_MAX - 2, 'n');  // with ".\\" and the NUL, one byte too many
    EXPECT_FALSE(INI_MakePath(long_name.c_str(), path, sizeof path));

    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The working folder belongs to the whole process. It is restored before the final checks, and
    // what lies between uses no fatal assertion that could return early.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    SettingsBlock* b = INI_New(1, kKeys, "S", "b");
    INI_SetInt(12, 0, b);
    EXPECT_EQ(INI_Save("bare.ini", b), 1);
    EXPECT_EQ(INI_Save(long_name.c_str(), b), 0);  // does not fit: nothing is written
    EXPECT_EQ(INI_Save("no_such_folder/x.ini", b), 0);  // a write that fails
    // Cleared so that the 12 read below can only come from the file, which is found although its
    // name is given in capitals.
    INI_SetInt(0, 0, b);
    INI_Load("BARE.INI", b);
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(INI_GetInt(0, b), 12);
    EXPECT_NE(Read(dir_ + "/bare.ini").find("Width=12"), std::string::npos);
    INI_Free(b);
}

}  // namespace
