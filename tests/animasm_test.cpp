// The animation assembler: what it writes for a script, and each kind of script it refuses.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "onfield/animfile.h"
#include "tools/animasm/animassembler.h"

namespace {

// Feeds the animation assembler a full script source in which a test replaces only the lines it
// cares about, then checks either the pairs and printed text or the error message. The source has
// a line for each animation number, because the assembler refuses a source with one missing. These
// poses give the two sets different layouts on purpose: catch6 starts at pose 35 in dflda (5 x 7
// run poses) but at 30 in oflda (5 x 6), and has six frames in one and four in the other, which
// the refusal cases rely on.
constexpr const char* kPoses = R"(
key stand 0 0 0 0 0 0 0 0 0
set dflda 0
block run 5 7
0-6 hold stand
block catch6 5 6
0-5 hold stand
set oflda 0
block run 5 6
0-5 hold stand
block catch6 5 4
0-3 hold stand
)";

// Every animation a one-frame loop, with some lines replaced.
std::string Source(const std::map<int, std::string>& lines) {
    std::string s;
    for (int i = 0; i < ANIM_SCRIPTS; ++i) {
        const auto it = lines.find(i);
        s += std::to_string(i) + ": " + (it != lines.end() ? it->second : "set sico 1:0 back 1") + "\n";
    }
    return s;
}

// The pose table is parsed afresh on each call, and error serves both steps. EXPECT_TRUE is used
// because a gtest ASSERT cannot return from a function that gives back a value.
bool Assemble(const std::map<int, std::string>& lines, std::vector<animasm::Script>& out, std::string& error) {
    animasm::PoseTable poses;
    EXPECT_TRUE(animasm::ParsePoseTable(kPoses, poses, error)) << error;
    return animasm::Assemble(Source(lines), poses, out, error);
}

TEST(Animasm, AssemblesPairsPoseNamesAndSharedScripts) {
    std::vector<animasm::Script> s;
    std::string error;
    ASSERT_TRUE(Assemble({{5, "in dflda opcode 10 groups 7 loop 2:run.0 loop-end post 9 3:run.6 post-both 4 "
                              "return 2 mark back 5"},
                          {6, "same 5"},
                          {7, "in dflda groups 6 1:catch6.2 goto 5"},
                          {8, "set 30 1:run.1 stop"}},
                         s, error))
        << error;
    // One pair for each word or frame of script 5, in the order written. The leading "in dflda"
    // makes none: it only says which set the pose names are looked up in, so run.6 becomes pose 6.
    const std::vector<std::pair<int, int>> want = {{249, 10}, {248, 7}, {245, 0}, {2, 0},   {244, 0},  {242, 9},
                                                   {3, 6},    {247, 4}, {246, 2}, {254, 0}, {253, 5}};
    // The loop below indexes by the wanted list, so a wrong length has to end the test here.
    ASSERT_EQ(s[5].pairs.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(s[5].pairs[i].a, want[i].first) << i;
        EXPECT_EQ(s[5].pairs[i].b, want[i].second) << i;
    }
    EXPECT_EQ(s[7].pairs[1].b, 35 + 2);  // catch6 follows the 5 x 7 run poses
    EXPECT_EQ(s[8].pairs[0].a, ANIM_SET);
    EXPECT_EQ(s[8].pairs[0].b, 30);
    EXPECT_EQ(s[6].same_as, 5);
    const std::string table = animasm::EmitTable(s, "test");
    // Script 0 is an unreplaced line, which makes three pairs: the set, the frame and the jump
    // back.
    EXPECT_NE(table.find("{0, 3},  // 0"), std::string::npos);
    EXPECT_NE(table.find("// 6"), std::string::npos);
    const std::string listing = animasm::EmitListing(s);
    EXPECT_NE(listing.find("post 9@2"), std::string::npos) << listing;
    EXPECT_NE(listing.find("6: the pairs of 5"), std::string::npos);
}

TEST(Animasm, RefusesWhatThePlayerCannotPlay) {
    struct Case {
        std::map<int, std::string> lines;
        const char* error;
    };
    // Jumps count pairs from the jump itself. In "set sico 1:0 back 3" the jump is pair 2, so 3
    // leads to -1 and is refused, while "set sico post 5 back 1" lands on the post and would turn
    // for ever without showing a frame. The same cycle is also found across two scripts joined by
    // goto.
    const Case cases[] = {
        {{{3, "set sico pair 241 0 1:0 back 1"}}, "241 is no command"},
        {{{3, "set sico pair 243 0 1:0 back 1"}}, "243 is no command"},
        {{{3, "set sico pair 250 0 1:0 back 1"}}, "250 is no command"},
        {{{3, "set sico 1:0 goto 131"}}, "goto 131 is past animation 130"},
        {{{3, "set sico 1:0 back 3"}}, "back 3 goes past pair 0"},
        {{{3, "set sico 241:0 back 1"}}, "a frame of 241 ticks"},
        {{{3, "set sico post 5 back 1"}}, "animation 3): a cycle without a frame pair"},
        {{{3, "goto 4"}, {4, "post 1 goto 3"}}, "a cycle without a frame pair"},
        {{{3, "in dflda oflda groups 6 1:catch6.5 back 1"}}, "pose \"catch6.5\" is missing from set oflda"},
        {{{3, "in dflda oflda 1:catch6.1 back 1"}}, "is a different pose number in set oflda"},
        {{{3, "in dflda groups 4 1:catch6.1 back 1"}}, "has 6 frames a view group in set dflda, the script 4"},
        {{{3, "in dflda 1:jump.0 back 1"}}, "pose \"jump.0\" is missing from set dflda"},
        {{{3, "in walk 1:9 back 1"}}, "pose 9 is past the frames of set walk"},
        {{{3, "1:0 back 1"}}, "plays in no sprite set"},
        {{{3, "in nowhere 1:0 back 1"}}, "no sprite set \"nowhere\""},
        {{{3, "set sico 1:0"}}, "does not end with stop, back or goto"},
        {{{3, "set sico 1:0 stop 1:0"}}, "pairs after the script's end"},
        {{{3, "same 4"}, {4, "same 3"}}, "form a ring"},
    };
    for (const Case& c : cases) {
        std::vector<animasm::Script> s;
        std::string error;
        EXPECT_FALSE(Assemble(c.lines, s, error)) << c.error;
        // Only a part of the message is compared, so the assembler may put the place of the error
        // around it.
        EXPECT_NE(error.find(c.error), std::string::npos) << "wanted \"" << c.error << "\", got \"" << error << "\"";
    }
    std::vector<animasm::Script> s;
    std::string error;
    animasm::PoseTable poses;
    // The empty pose table is enough here, since these lines give their poses as numbers.
    EXPECT_FALSE(animasm::Assemble("0: set sico 1:0 back 1\n", poses, s, error));
    EXPECT_NE(error.find("animation 1 is missing"), std::string::npos) << error;
    EXPECT_FALSE(animasm::Assemble(Source({}) + "3: set sico 1:0 back 1\n", poses, s, error));
    EXPECT_NE(error.find("animation 3 is given twice"), std::string::npos) << error;
}

}  // namespace
