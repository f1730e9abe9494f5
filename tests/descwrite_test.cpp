// The club description file: the repository's source makes a sound file of 30
// lines, and the validator names each fault of a line or of the file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/test_env.h"
#include "tools/descwrite/descwriter.h"

namespace {

// Feeds text to the two functions of the description writer: file_image turns source text into the
// file's bytes, and check_file returns a list of messages, empty for a sound file. Lines builds n
// equal lines ended by CR LF, from which the tests make whole files or all but the last line.
std::string Lines(int n, const std::string& text = "A club") {
    std::string s;
    for (int i = 0; i < n; ++i) s += text + "\r\n";
    return s;
}

TEST(DescWrite, TheSourceMakesThirtySoundLines) {
    // Binary mode keeps the source's own line ends as they are.
    std::ifstream in(testenv::SourceDir() + "/data/teams/teamdesc.txt", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string image = descwrite::file_image(source);
    EXPECT_TRUE(descwrite::check_file(image).empty());
    EXPECT_EQ(image.substr(image.size() - 2), "\r\n");
}

TEST(DescWrite, EachFaultIsNamed) {
    struct Case {
        std::string bytes;
        const char* problem;  // a part of the first message, or null for none
    };
    const std::string word64(64, 'w');
    // Where a line is at fault, 29 good ones come before it, so the first message must be about
    // the thirtieth. A word of 63 letters passes and one of 64 does not.
    const Case cases[] = {
        {Lines(30), nullptr},
        {Lines(30, "The *Kestrels* fly"), nullptr},
        {Lines(30, std::string(63, 'w')), nullptr},
        {Lines(29), "29 lines"},
        {Lines(31), "31 lines"},
        {Lines(29) + "A club", "not ended by CR LF"},
        {Lines(29) + "A club\n", "not ended by CR LF"},
        {Lines(29) + "\r\n", "no description"},
        {Lines(29) + "Two  blanks\r\n", "two blanks"},
        {Lines(29) + " Leading\r\n", "start or end"},
        {Lines(29) + "A \"quote\"\r\n", "printable"},
        {Lines(29) + "Tab\there\r\n", "printable"},
        {Lines(29) + word64 + "\r\n", "longer than 63"},
    };
    for (const Case& c : cases) {
        const auto problems = descwrite::check_file(c.bytes);
        if (!c.problem) {
            EXPECT_TRUE(problems.empty()) << problems.front();
        } else {
            // Stops the test on an empty list, because front() below needs an entry.
            ASSERT_FALSE(problems.empty()) << c.problem;
            EXPECT_NE(problems.front().find(c.problem), std::string::npos) << problems.front();
        }
    }
}

TEST(DescWrite, TheImageDropsCommentsAndBlankLinesAndEndsEachLineWithCrLf) {
    // The first line's CR LF is not doubled, and the last line gets one it did not have.
    EXPECT_EQ(descwrite::file_image("# note\nOne club\r\n\nTwo clubs"), "One club\r\nTwo clubs\r\n");
}

}  // namespace
