// The command-line options object: options, positionals and their values.
#include "tools/modeprobe/host_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/memory.h"

namespace {

// Builds argument vectors from word lists and checks how the options object sorts them into
// leading options and the positionals after them, and how it looks them up. The engine's memory is
// set up around each test. The words and the pointer array are members, so what Make passes on
// stays valid until the next Make.
class HostArgsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 1u << 20, 0};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
    }
    void TearDown() override { MEM_ShutDown(); }
    HostArgs* Make(std::vector<std::string> words) {
        // The words are stored before their addresses are taken; moving them afterwards could
        // leave the pointers dangling.
        words_ = std::move(words);
        argv_.clear();
        for (std::string& w : words_) argv_.push_back(w.data());
        // Ends the vector with a null as in a main's argv; the count passed on leaves it out.
        argv_.push_back(nullptr);
        return HOST_ArgsCreate(static_cast<int>(words_.size()), argv_.data());
    }
    std::vector<std::string> words_;
    std::vector<char*> argv_;
};

TEST_F(HostArgsTest, OptionsLeadAndPositionalsFollowUntilTheNextOption) {
    struct Case {
        std::vector<std::string> argv;
        int32_t options, positionals;
    } cases[] = {
        {{}, 0, 0},
        {{""}, 0, 0},
        {{"", "-a", "+b", "db", "root"}, 2, 2},
        {{"", "db", "-w800", "root"}, 0, 1},
        {{"", "-w", "db", "-x", "more"}, 1, 1},
        {{"", "", "x"}, 0, 2},
    };
    for (const Case& c : cases) {
        HostArgs* a = Make(c.argv);
        ASSERT_NE(a, nullptr);
        // Entry 0 is skipped. In "db -w800 root" the leading db rules out options and -w800 ends
        // the positionals, giving 0 and 1. An empty word counts as a positional.
        EXPECT_EQ(a->option_count, c.options) << c.argv.size();
        EXPECT_EQ(a->positional_count, c.positionals) << c.argv.size();
        // Holds without positionals too: an empty vector gives 1.
        EXPECT_EQ(a->first_positional, 1 + c.options);
        HOST_ArgsDestroy(a);
    }
}

TEST_F(HostArgsTest, OptionsAreFoundByTheirFirstTwoCharacters) {
    HostArgs* a = Make({"", "-w640", "-w800", "+h", "-", "db", "root", "-d8"});
    // Of two options with the same letters, the first one wins.
    EXPECT_STREQ(HOST_ArgsFindOption('-', 'w', a), "-w640");
    EXPECT_STREQ(HOST_ArgsOptionValue(HOST_ArgsFindOption('-', 'w', a)), "640");
    EXPECT_STREQ(HOST_ArgsFindOption('+', 'h', a), "+h");
    // Nothing follows the two characters, so the value is null rather than an empty string.
    EXPECT_EQ(HOST_ArgsOptionValue(HOST_ArgsFindOption('+', 'h', a)), nullptr);
    EXPECT_EQ(HOST_ArgsFindOption('-', 'h', a), nullptr);
    EXPECT_EQ(HOST_ArgsFindOption('-', 'd', a), nullptr);  // after the positionals
    EXPECT_EQ(HOST_ArgsOptionValue("-"), nullptr);
    EXPECT_EQ(HOST_ArgsOptionValue(nullptr), nullptr);
    // The lone "-" still counts as an option, so db is positional 0.
    EXPECT_STREQ(HOST_ArgsPositional(0, a), "db");
    EXPECT_STREQ(HOST_ArgsPositional(1, a), "root");
    EXPECT_EQ(HOST_ArgsPositional(2, a), nullptr);
    EXPECT_EQ(HOST_ArgsPositional(-1, a), nullptr);
    EXPECT_EQ(HOST_ArgsPositional(0, nullptr), nullptr);
    EXPECT_EQ(HOST_ArgsFindOption('-', 'w', nullptr), nullptr);
    HOST_ArgsDestroy(a);
    HOST_ArgsDestroy(nullptr);
}

}  // namespace
