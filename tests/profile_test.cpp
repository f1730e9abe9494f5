// Profile (INI) files: lookups, lists, integers and edits that keep the rest.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "sysapi/win_profile.h"
#include "tests/support/io_env.h"

namespace {

// CRLF line ends, comments, blank lines, odd spacing, no line end at the end.
const char kReport[] =
    "; written by the probe\r\n"
    "[MODE_FILE]\r\n"
    "VERSION = 3 \r\n"
    "DATA_SIZE=-12\r\n"
    "\r\n"
    "  [ Mode_0 ]  \r\n"
    "Width=640\r\n"
    "float_RATING=  \"1.5\"  \r\n"
    "quoted='a b'\r\n"
    "half=\"x\r\n"
    ";Height=1\r\n"
    "junk line\r\n"
    "empty=\r\n"
    "Tail=12abc";

// Each test works inside its own temporary folder with kReport stored as vid.INI. The tests mostly
// ask for vid.ini or VID.ini, so a lookup has to find the file regardless of case even where the
// file system tells the names apart.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        Put("vid.INI", kReport);
    }
    // Binary mode keeps the CR LF pairs as given. The stream is a temporary, so the file is closed
    // and complete when Put returns.
    static void Put(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
    // Returns the raw bytes, line ends included, so that edits can be compared exactly.
    static std::string Get(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Names that start with a dot are left out, among them the folder itself and its parent. A set
    // makes the result independent of the order in which readdir returns entries.
    std::set<std::string> Entries(const std::string& dir = ".") {
        std::set<std::string> names;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] != '.') names.insert(e->d_name);
        }
        closedir(d);
        return names;
    }
    // Reads through the function under test and also checks its result: the length without the
    // NUL, or 0 for a buffer of size 0. The initial text shows whether the buffer was written at
    // all. size must not exceed the 80 bytes of buf.
    std::string Str(const char* section, const char* key, const char* def = "?", DWORD size = 80) {
        char buf[80] = "untouched";
        DWORD n = GetPrivateProfileStringA(section, key, def, buf, size, ".\\VID.ini");
        EXPECT_EQ(n, size ? std::strlen(buf) : 0u);
        return buf;
    }
    ioenv::TempDir dir_;
};

TEST_F(ProfileTest, StringsAreFoundWithoutRegardToCaseAndTrimmed) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"mode_file", "version", "3"},
        {"MODE_0", "WIDTH", "640"},
        {"Mode_0", "float_rating", "1.5"},  // blanks, then matching quotes, stripped
        {"Mode_0", "quoted", "a b"},
        {"Mode_0", "half", "\"x"},          // an unmatched quote stays
        {"Mode_0", "empty", ""},
        {"Mode_0", "Tail", "12abc"},        // last line without a line end
        {"Mode_0", "Height", "?"},          // commented out
        {"Mode_0", "junk line", "?"},
        {"Mode_0", "VERSION", "?"},         // belongs to another section
        {"Mode_1", "Width", "?"},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(c.section, c.key), c.value) << c.section << "/" << c.key;
}

TEST_F(ProfileTest, DefaultsAndTruncation) {
    EXPECT_EQ(Str("Mode_0", "none", "dflt  \t "), "dflt");  // trailing blanks of a default go
    // A null default counts as an empty string.
    EXPECT_EQ(Str("Mode_0", "none", nullptr), "");
    // Just the trailing blanks of a default are dropped; the leading ones stay.
    EXPECT_EQ(Str("Mode_0", "none", "  lead"), "  lead");
    // A value too long for the buffer: cut, terminated, size - 1 returned.
    EXPECT_EQ(Str("Mode_0", "Tail", nullptr, 4), "12a");
    // One byte has room for the NUL and nothing else.
    EXPECT_EQ(Str("Mode_0", "Tail", nullptr, 1), "");
    // A default is cut like a value: size 5 leaves four characters and the NUL.
    EXPECT_EQ(Str("Mode_0", "none", "defaults", 5), "defa");
    EXPECT_EQ(Str("MODE_FILE", "VERSION", "?", 0), "untouched");  // a zero-size buffer is left alone
    char buf[8] = "keep";
    // A missing file is not an error but gives the default, and the 4 is its length.
    EXPECT_EQ(GetPrivateProfileStringA("a", "b", "dflt", buf, sizeof buf, ".\\missing.ini"), 4u);
    EXPECT_STREQ(buf, "dflt");
}

TEST_F(ProfileTest, NullSectionOrKeyListsNames) {
    char buf[64];
    // The fill makes bytes that the call did not write visible in the comparisons.
    std::memset(buf, 'z', sizeof buf);
    // The length is given because the text contains NULs: 10 bytes for MODE_FILE and its NUL, 7
    // for Mode_0 and its NUL, and 1 that closes the list. The call returns 17, leaving out that
    // closing NUL.
    const std::string sections("MODE_FILE\0Mode_0\0\0", 18);
    ASSERT_EQ(GetPrivateProfileStringA(nullptr, "ignored", "d", buf, sizeof buf, "vid.ini"), 17u);
    EXPECT_EQ(std::string(buf, 18), sections);

    // Names keep the spelling and order of the file, and the comment and the line without an
    // equals sign are not listed. Six names with their NULs take 42 bytes, and the closing NUL
    // makes 43.
    const std::string keys("Width\0float_RATING\0quoted\0half\0empty\0Tail\0\0", 43);
    ASSERT_EQ(GetPrivateProfileStringA("mode_0", nullptr, "d", buf, sizeof buf, "vid.ini"), 42u);
    EXPECT_EQ(std::string(buf, 43), keys);

    // Exactly enough room, then one byte short: the last name is cut and two NULs end the list.
    ASSERT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "d", buf, 18, "vid.ini"), 17u);
    EXPECT_EQ(std::string(buf, 18), sections);
    std::memset(buf, 'z', sizeof buf);
    // A cut list returns size - 2: 15 bytes of names, then two NULs. The z after them shows that
    // nothing was written past the 17 bytes.
    ASSERT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "d", buf, 17, "vid.ini"), 15u);
    EXPECT_EQ(std::string(buf, 18), std::string("MODE_FILE\0Mode_\0\0z", 18));
    // Two bytes hold just the two NULs of an empty list.
    ASSERT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "d", buf, 2, "vid.ini"), 0u);
    EXPECT_EQ(std::string(buf, 2), std::string("\0\0", 2));

    // No such section, or no file: an empty list.
    std::memset(buf, 'z', sizeof buf);
    // The default "d" is not used when names are listed.
    EXPECT_EQ(GetPrivateProfileStringA("nothing", nullptr, "d", buf, sizeof buf, "vid.ini"), 0u);
    EXPECT_EQ(std::string(buf, 2), std::string("\0\0", 2));
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "d", buf, sizeof buf, "missing.ini"), 0u);
}

TEST_F(ProfileTest, IntegersReadALeadingDecimalNumber) {
    Put("n.ini", "[n]\nplain=42\nneg=-12\nplus=+7\ntail=12abc\nword=abc\nempty=\nquoted=\"5\"\nspaced = 9 \n");
    struct Case {
        const char* key;
        int value;
    };
    // A key that is present but empty gives the default -1, like an absent one, whereas text with
    // no leading number gives 0. Quotes and blanks are stripped before the number is read.
    const Case cases[] = {{"plain", 42}, {"neg", -12}, {"plus", 7},     {"tail", 12},  {"word", 0},
                          {"empty", -1}, {"quoted", 5}, {"spaced", 9}, {"absent", -1}};
    for (const Case& c : cases) {
        // The function returns an unsigned value, so the cast brings -12 and -1 back.
        EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("N", c.key, -1, ".\\N.INI")), c.value) << c.key;
    }
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("x", "plain", 77, "missing.ini")), 77);
}

TEST_F(ProfileTest, WritesKeepEveryOtherLine) {
    // The four writes take different paths: a replaced line, a key added to a section in the
    // middle, a key added to the last section, and a new section.
    ASSERT_TRUE(WritePrivateProfileStringA("mode_file", "version", "4", "vid.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("MODE_FILE", "DURATION", "250", "vid.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("MODE_0", "HEIGHT", "400", "vid.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("MODE_1", "WIDTH", "320", "vid.ini"));
    // The replaced line takes the caller's spelling and loses its old spacing. DURATION goes
    // before the blank line that ends its section. Tail had no line end, so it gets one before
    // HEIGHT follows, and the new lines use the file's CR LF.
    EXPECT_EQ(Get("vid.INI"),
              "; written by the probe\r\n"
              "[MODE_FILE]\r\n"
              "version=4\r\n"
              "DATA_SIZE=-12\r\n"
              "DURATION=250\r\n"
              "\r\n"
              "  [ Mode_0 ]  \r\n"
              "Width=640\r\n"
              "float_RATING=  \"1.5\"  \r\n"
              "quoted='a b'\r\n"
              "half=\"x\r\n"
              ";Height=1\r\n"
              "junk line\r\n"
              "empty=\r\n"
              "Tail=12abc\r\n"
              "HEIGHT=400\r\n"
              "[MODE_1]\r\n"
              "WIDTH=320\r\n");
    EXPECT_EQ(Entries(), (std::set<std::string>{"vid.INI"}));  // no new file, no temporary left
    EXPECT_EQ(Str("Mode_1", "width"), "320");
}

TEST_F(ProfileTest, NullValueDeletesTheKeyNullKeyTheSection) {
    ASSERT_TRUE(WritePrivateProfileStringA("Mode_0", "QUOTED", nullptr, "vid.ini"));
    // Deleting a key that is not there succeeds and changes nothing.
    ASSERT_TRUE(WritePrivateProfileStringA("Mode_0", "no such key", nullptr, "vid.ini"));
    // The header, its keys and the blank line after them go, but the comment above the header
    // stays because it is not part of the section.
    ASSERT_TRUE(WritePrivateProfileStringA("mode_file", nullptr, nullptr, "vid.ini"));
    EXPECT_EQ(Get("vid.INI"),
              "; written by the probe\r\n"
              "  [ Mode_0 ]  \r\n"
              "Width=640\r\n"
              "float_RATING=  \"1.5\"  \r\n"
              "half=\"x\r\n"
              ";Height=1\r\n"
              "junk line\r\n"
              "empty=\r\n"
              "Tail=12abc");
    // Deleting from a file that does not exist creates nothing.
    ASSERT_TRUE(WritePrivateProfileStringA("a", nullptr, nullptr, "other.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("a", "b", nullptr, "other.ini"));
    EXPECT_EQ(Entries(), (std::set<std::string>{"vid.INI"}));
}

TEST_F(ProfileTest, NewFilesFoldersAndLinks) {
    mkdir("Saves", 0755);
    // The backslash separates folders, and "saves" finds the existing Saves. A new file gets plain
    // LF line ends, unlike the CR LF of the report.
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "v", "saves\\New.ini"));
    EXPECT_EQ(Get("Saves/New.ini"), "[s]\nk=v\n");
    // A missing folder is not created, so the write fails.
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", "nofolder\\x.ini"));

    // The file keeps its mode; through a link the target changes and the link stays.
    chmod("Saves/New.ini", 0600);
    ASSERT_EQ(symlink("Saves/New.ini", "link.ini"), 0);
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k2", "w", "link.ini"));
    struct stat st;
    // lstat looks at the link itself, whereas the stat below follows it to the file. Replacing the
    // link with a regular file would fail here.
    ASSERT_EQ(lstat("link.ini", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat("Saves/New.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Get("Saves/New.ini"), "[s]\nk=v\nk2=w\n");
    EXPECT_EQ(Entries("Saves"), (std::set<std::string>{"New.ini"}));
}

TEST_F(ProfileTest, TextThatWouldChangeTheFilesStructureIsRefused) {
    // Written as it is, this value would end its line and start a section named Evil. In the next
    // calls, an equals sign in a key, a bracket in a section name and a line end in a key would
    // also be read back as something else.
    EXPECT_FALSE(WritePrivateProfileStringA("Mode_0", "Width", "1\n[Evil]", "vid.ini"));
    EXPECT_FALSE(WritePrivateProfileStringA("Mode_0", "a=b", "1", "vid.ini"));
    EXPECT_FALSE(WritePrivateProfileStringA("Mode]x", "a", "1", "vid.ini"));
    EXPECT_FALSE(WritePrivateProfileStringA("Mode_0", "a\r", "1", "vid.ini"));
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "a", "1", "vid.ini"));
    // The five refused writes leave the file byte for byte as it was.
    EXPECT_EQ(Get("vid.INI"), kReport);
}

TEST_F(ProfileTest, ChangesByOthersAreSeenAtOnce) {
    // This first read gives an implementation that remembers files the chance to do so, which the
    // change below then puts to the test.
    EXPECT_EQ(Str("mode_0", "width"), "640");
    // Same size, same file, within the same clock tick: only the bytes differ.
    Put("vid.INI", std::string(kReport).replace(std::string(kReport).find("640"), 3, "320"));
    // Size and time stamp may be the same as before, so they are not enough to tell that the file
    // changed.
    EXPECT_EQ(Str("mode_0", "width"), "320");
    ASSERT_TRUE(WritePrivateProfileStringA("Mode_0", "Width", "512", "vid.ini"));
    Put("vid.INI", "[Mode_0]\nWidth=1\n");
    EXPECT_EQ(Str("mode_0", "width"), "1");
    // The edit has to start from what is on disk now. Starting from the text of the write above
    // would bring back Width=512 and the old sections.
    ASSERT_TRUE(WritePrivateProfileStringA("Mode_0", "Depth", "8", "vid.ini"));
    EXPECT_EQ(Get("vid.INI"), "[Mode_0]\nWidth=1\nDepth=8\n");
}

TEST_F(ProfileTest, AFileThatCannotBeReadIsNeverReplaced) {
    // A folder with the file's name exists but cannot be read as a file. That must not be taken
    // for a missing file, which a write would create.
    ASSERT_EQ(mkdir("odd.ini", 0755), 0);
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", "odd.ini"));
    struct stat st;
    ASSERT_EQ(stat("odd.ini", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Reading it gives the default, just as for a missing file.
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("s", "k", 3, "odd.ini")), 3);
}

TEST_F(ProfileTest, ManySectionsRoundTrip) {
    for (int m = 0; m < 8; ++m) {
        std::string section = "MODE_" + std::to_string(m);
        for (int k = 0; k < 30; ++k) {
            // The values run from -29 to 700 and no two are equal, so a key stored in or read from
            // the wrong section shows up.
            std::string key = "KEY_" + std::to_string(k), value = std::to_string(m * 100 - k);
            // 240 separate edits of one file, the first of which creates it.
            ASSERT_TRUE(WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), "out.ini"));
        }
    }
    for (int m = 0; m < 8; ++m) {
        std::string section = "mode_" + std::to_string(m);
        for (int k = 0; k < 30; ++k) {
            std::string key = "key_" + std::to_string(k);
            // Section, key and file name are spelled in a different case than when written. The
            // default 12345 lies outside the stored values, so a missing key cannot pass.
            EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA(section.c_str(), key.c_str(), 12345, "OUT.INI")),
                      m * 100 - k);
        }
    }
}

}  // namespace
