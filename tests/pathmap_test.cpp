// Windows-style names mapped onto the host file system.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "sysapi/pathmap.h"
#include "tests/support/io_env.h"

namespace {

// Lays out a small tree of mixed-case names in a temporary directory, makes it the working
// directory and compares what MapPath returns for names with other case and backslashes. Dup and
// dup must be able to exist side by side, so the tests need a case-sensitive file system.
class MapPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Parents come before children, as mkdir makes one level at a time.
        for (const char* d : {"/Saves", "/Data", "/Data/Sub", "/Dup", "/dup"}) mkdir((root_ + d).c_str(), 0755);
        for (const char* f : {"/vid.INI", "/Saves/Season.1", "/Data/Sub/File.TXT"}) std::ofstream(root_ + f) << "x";
        ASSERT_EQ(chdir(root_.c_str()), 0);
    }
    ioenv::TempDir dir_;
    // Initialised from dir_, so it must stay declared after it.
    const std::string root_ = dir_.path();
};

TEST_F(MapPathTest, ComponentsTakeTheirRealSpelling) {
    struct Case {
        const char* name;
        const char* mapped;
    };
    // For dUp neither spelling is exact, and D (68) sorts before d (100), which gives Dup.
    const Case cases[] = {
        {".\\VID.ini", "./vid.INI"},
        {"saves\\season.1", "Saves/Season.1"},
        {"DATA/sub\\file.txt", "Data/Sub/File.TXT"},
        {"data\\sub\\..\\SUB\\.\\file.txt", "Data/Sub/../Sub/./File.TXT"},
        {"saves\\", "Saves/"},
        // The first missing component and all after it stay as given.
        {"SAVES\\season.2", "Saves/season.2"},
        {"data\\Missing\\SUB\\file.txt", "Data/Missing/SUB/file.txt"},
        // An exact match wins; otherwise the first of several in byte order.
        {"dup", "dup"},
        {"DUP", "Dup"},
        {"dUp", "Dup"},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(sysapi::MapPath(c.name, out)) << c.name;
        EXPECT_EQ(out, c.mapped) << c.name;
    }
}

TEST_F(MapPathTest, AbsoluteNamesAndEmptyNames) {
    std::string out;
    ASSERT_TRUE(sysapi::MapPath((root_ + "\\SAVES\\SEASON.1").c_str(), out));
    EXPECT_EQ(out, root_ + "/Saves/Season.1");
    EXPECT_FALSE(sysapi::MapPath("", out));
    EXPECT_FALSE(sysapi::MapPath(nullptr, out));
}

}  // namespace
