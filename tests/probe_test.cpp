// modeprobe's frame: its options and defaults, the usage, the request and
// mask they make, and the runs the main refuses.
#include "tools/modeprobe/probe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/memory.h"
#include "tests/support/probe_env.h"
#include "tools/dvwrite/scene.h"

namespace {

// Holds one ProbeOptions that Parse fills again and again within a test. The words and the argv
// array are members so that they outlive the parse call, and any pointer the parser keeps into
// them stays valid while a test checks the names.
class ProbeOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 1u << 20, 0};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
    }
    void TearDown() override {
        // The argument object goes before the memory system shuts down. A test that never parsed
        // passes the null that options{} starts with.
        HOST_ArgsDestroy(options.args);
        MEM_ShutDown();
    }
    // May be called many times in one test. It releases the arguments of the previous parse first
    // and nulls the pointer, so a parse that stores nothing cannot leave a stale one for TearDown
    // to destroy again. The other fields are left as they were, so the parser itself has to put
    // the defaults back.
    int Parse(std::vector<std::string> words) {
        HOST_ArgsDestroy(options.args);
        options.args = nullptr;
        words_ = std::move(words);
        // An empty string takes the place of the program name, so {"-x"} is passed as argc 2 with
        // argv "", "-x" and a closing null.
        words_.insert(words_.begin(), "");
        argv_.clear();
        // The pointers are taken after the insert, because inserting may move the strings. words_
        // then stays unchanged until the next Parse.
        for (std::string& w : words_) argv_.push_back(w.data());
        // The null follows the argc words, as in the argv of a C main, and is not counted in argc.
        argv_.push_back(nullptr);
        return parse_probe_options(&options, static_cast<int>(words_.size()), argv_.data());
    }
    ProbeOptions options{};
    std::vector<std::string> words_;
    std::vector<char*> argv_;
};

TEST_F(ProbeOptionsTest, DefaultsAndTheCommandLinesOfTheExamples) {
    // With no words, argc is 1 and the fields checked below come from the defaults.
    ASSERT_EQ(Parse({}), 1);
    EXPECT_EQ(options.width, 512u);
    EXPECT_EQ(options.height, 384u);
    EXPECT_EQ(options.depth, 16u);
    EXPECT_EQ(options.min_texture_memory, 2000000u);
    EXPECT_EQ(options.eye[2], 500.0f);
    EXPECT_EQ(options.direction[2], -1.0f);
    EXPECT_EQ(options.axis[1], 1.0f);
    EXPECT_STREQ(options.binary_name, "Output.BIN");
    EXPECT_STREQ(options.text_name, "Output.INI");
    EXPECT_EQ(options.database_name, nullptr);
    EXPECT_EQ(options.benchmark, 0u);

    // A function per case lets each one check just the fields its words touch. The cases share one
    // options object, so they also show that values do not leak: -wabc leaves a width of 0, and
    // the later +w800 case expects 512 again.
    struct Case {
        std::vector<std::string> argv;
        std::function<void(const ProbeOptions&)> check;
    } cases[] = {
        {{"-x"}, [](const ProbeOptions& o) { EXPECT_EQ(o.exit_on_first, 1u); EXPECT_EQ(o.origin[0], 0.0f); }},
        {{"-x5"}, [](const ProbeOptions& o) { EXPECT_EQ(o.exit_on_first, 1u); EXPECT_EQ(o.origin[0], 5.0f); }},
        {{"-x1.5", "-x2"}, [](const ProbeOptions& o) { EXPECT_EQ(o.origin[0], 1.5f); }},  // the first wins
        {{"-w"}, [](const ProbeOptions& o) { EXPECT_EQ(o.width, 512u); }},
        {{"-wabc"}, [](const ProbeOptions& o) { EXPECT_EQ(o.width, 0u); }},
        {{"-sBZq"}, [](const ProbeOptions& o) { EXPECT_EQ(o.selected, MF_AUX_BACKGROUND | MF_AUX_DEPTH); }},
        {{"-SB"}, [](const ProbeOptions& o) { EXPECT_EQ(probe_required_mask(&o), PROBE_SAVE_FLAGS); }},
        {{"-Swhdazsrpf"},
         [](const ProbeOptions& o) { EXPECT_EQ(o.required, 0x1FFu); }},
        {{"-v"}, [](const ProbeOptions& o) { EXPECT_EQ(o.benchmark, 1u); EXPECT_EQ(o.frames, 0u); }},
        {{"-v0", "db"}, [](const ProbeOptions& o) { EXPECT_EQ(o.benchmark, 1u); EXPECT_STREQ(o.database_name, "db"); }},
        {{"+w800", "db"},
         [](const ProbeOptions& o) { EXPECT_EQ(o.width, 512u); EXPECT_STREQ(o.database_name, "db"); }},
        {{"db", "-w800", "root"},
         [](const ProbeOptions& o) {
             // Options end at the first plain word: "db" becomes the database, -w800 is not read
             // as a width, and the "root" after it is not taken as the root name either.
             EXPECT_STREQ(o.database_name, "db");
             EXPECT_EQ(o.root_name, nullptr);
             EXPECT_EQ(o.width, 512u);
         }},
        {{"-w640", "-h480", "-sfa", "-Sfa", "-v100", "scene", "root"},
         [](const ProbeOptions& o) {
             EXPECT_EQ(o.width, 640u);
             EXPECT_EQ(o.height, 480u);
             EXPECT_EQ(o.benchmark, 1u);
             EXPECT_EQ(o.frames, 100u);
             EXPECT_STREQ(o.database_name, "scene");
             EXPECT_STREQ(o.root_name, "root");
             // The request is built from the letters after -s, the mask further down from those
             // after -S. The request also has the absolute width, height and depth flags, the last
             // even though no -d was given.
             const ModeRequest r = probe_request(&o);
             EXPECT_EQ(r.flags, MF_FULL_SCREEN | MF_HW_SW | MF_ABSOLUTE_WIDTH | MF_ABSOLUTE_HEIGHT | MF_ABSOLUTE_DEPTH);
             EXPECT_EQ(r.width, 640u);
             EXPECT_EQ(r.min_texture_memory, 2000000u);
             EXPECT_EQ(probe_required_mask(&o), MF_FULL_SCREEN | MF_HW_SW | PROBE_SAVE_FLAGS);
         }},
        {{"-i1", "-j2", "-k3", "-I4", "-J5", "-K6", "-X7", "-Y8", "-Z9", "-y10", "-z11", "-t5", "-ocube", "-fa.bin",
          "-Fa.ini", "-O21", "-M", "-C", "-2", "-l", "-d8"},
         [](const ProbeOptions& o) {
             // In the order of got: eye, direction, axis, origin. The tenth value is 0 because the
             // command line has no -x, while -y10 and -z11 fill the two after it.
             const float want[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10, 11};
             const float got[] = {o.eye[0],  o.eye[1],  o.eye[2],  o.direction[0], o.direction[1], o.direction[2],
                                  o.axis[0], o.axis[1], o.axis[2], o.origin[0],    o.origin[1],    o.origin[2]};
             // Small whole numbers are exact in a float, so plain equality is enough.
             for (int i = 0; i < 12; ++i) EXPECT_EQ(got[i], want[i]) << i;
             EXPECT_EQ(o.min_texture_memory, 5u);
             EXPECT_STREQ(o.object_name, "cube");
             EXPECT_STREQ(o.binary_name, "a.bin");
             EXPECT_STREQ(o.text_name, "a.ini");
             EXPECT_STREQ(o.display_order, "21");
             // -M, -C, -2 and -l add 1 apiece.
             EXPECT_EQ(o.multiple_windows + o.object_test + o.sprite_test + o.mirror_y, 4u);
             EXPECT_EQ(o.depth, 8u);
             // Earlier cases switched this on, so a 0 here shows that a parse without -x clears
             // it.
             EXPECT_EQ(o.exit_on_first, 0u);
         }},
    };
    for (const Case& c : cases) {
        // A refused parse ends the test here, since the check would otherwise read options that
        // were not filled in.
        ASSERT_EQ(Parse(c.argv), 1) << c.argv[0];
        // The checks do not know which case they belong to, so the trace adds its first word to
        // their failure messages.
        SCOPED_TRACE(c.argv[0]);
        c.check(options);
    }
    // The longest names the report's buffers hold.
    ASSERT_EQ(Parse({"-f" + std::string(252, 'b'), "-F" + std::string(39, 't')}), 1);
    // "PC:", 252 characters and the NUL make 256 bytes. One character more is refused, as the
    // usage test below shows.
    EXPECT_EQ(std::strlen(options.binary_name), 252u);
    EXPECT_EQ(std::strlen(options.text_name), 39u);
}

// Standard input at its end and standard output captured, for the usage.
class UsageCapture {
public:
    // The usage waits for Enter, and with input from /dev/null such a read ends at once instead of
    // blocking the test. The real descriptor is duplicated first so that Finish can put it back.
    UsageCapture() {
        saved_stdin_ = dup(STDIN_FILENO);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        close(null);
        std::clearerr(stdin);
        ::testing::internal::CaptureStdout();
    }
    // To be called once per object: there is no destructor, so this call alone ends the capture,
    // restores standard input and closes the saved copy.
    std::string Finish() {
        std::string out = ::testing::internal::GetCapturedStdout();
        dup2(saved_stdin_, STDIN_FILENO);
        close(saved_stdin_);
        // The end of file met on /dev/null stays set in the stream until it is cleared, even after
        // the descriptor points to the real input again.
        std::clearerr(stdin);
        return out;
    }

private:
    // An owned duplicate of descriptor 0, open from the constructor until Finish.
    int saved_stdin_;
};

TEST(ProbeUsage, RefusedCommandLinesShowBothPagesAndEndWithMinusOne) {
    ioenv::TempDir dir;
    const std::string too_long_binary = "-f" + std::string(253, 'b');  // "PC:" + it leaves no room for the NUL
    const std::string too_long_text = "-F" + std::string(40, 't');    // it names every settings block
    // Three plain words are one more than the database and the root can take. The two long names
    // exceed by one character the lengths accepted in the options test.
    for (const std::string& args : {std::string("a b c"), too_long_binary, too_long_text}) {
        UsageCapture capture;
        const int code = probeenv::Run(dir.path(), args);
        // The capture ends before the checks, so their messages reach the real output and not the
        // captured text.
        const std::string out = capture.Finish();
        EXPECT_EQ(code, -1) << args;
        // Searching backwards from position 0 can match just the start of the text, so this tests
        // what the output begins with.
        EXPECT_EQ(out.rfind("modeprobe VERSION 1.00 usage:\n\n", 0), 0u) << out;
        EXPECT_NE(out.find("More : Press enter to continue\n        -s[[?]] : Select mode options\n"), std::string::npos);
        EXPECT_NE(out.find("                  ? = p : Primary DD display drvier only\n"), std::string::npos);
        const std::string last = "        -C      : Test out the virtual cursor and markers\nPress enter to continue\n";
        EXPECT_EQ(out.substr(out.size() - last.size()), last);
    }
    EXPECT_FALSE(std::ifstream(dir / "Output.INI").good());  // nothing ran
}

// A database of `models` models of one triangle each.
void WriteModels(const std::string& path, int models) {
    dvw::Database db(3);
    for (int i = 0; i < models; ++i) {
        const std::string name = "m" + std::to_string(i);
        const int32_t m = dvw::AddGroup(db, dvw::kModel, name);
        // Model m0 gets state m0.s and geometry m0.g, linked in that order, so the index keeps the
        // names distinct across models.
        const int32_t s = dvw::AddNode(db, dvw::kState, dvw::StateNodeItem(0), name + ".s");
        db.Link(m, s);
        dvw::PartDesc p;
        p.vertices = {{0, 50, 0, 0, 0, 1, 0, 0}, {50, -50, 0, 0, 0, 1, 0, 0}, {-50, -50, 0, 0, 0, 1, 0, 0}};
        p.triangles = {{0, 1, 2, 0x700}};
        db.Link(s, dvw::AddNode(db, dvw::kGeometry, dvw::GeometryItem({p}), name + ".g"));
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // A failed assertion returns from this helper alone. The file is then not written, and the
    // calling test goes on.
    ASSERT_TRUE(db.Build(bytes, error)) << error;
    ioenv::WriteFile(path, bytes);
}

TEST(ProbeMain, RunsThatCannotStartEndWithMinusOneAndWriteNothing) {
    ioenv::TempDir dir;
    WriteModels(dir / "nine.dv", 9);
    WriteModels(dir / "three.dv", 3);
    // The display order in the fourth entry has nine digits, so it asks for nine windows from a
    // database of just three models.
    const char* refused[] = {
        "nosuch",                       // a database that cannot be opened
        "-M -Sf -sf -v0 three",         // several windows, full screen required and selected
        "-M -v0 nine",                  // more windows than a display has
        "-M -O012012012 -v0 three",     // the same, by the display order
        "-v0 three nosuchroot",         // a root the database lacks
    };
    for (const char* args : refused) EXPECT_EQ(probeenv::Run(dir.path(), args), -1) << args;
    // Checked once after the five runs, which share one folder. None of them passes -f or -F, so a
    // report from any of them would have one of these two default names.
    EXPECT_FALSE(std::ifstream(dir / "Output.INI").good());
    EXPECT_FALSE(std::ifstream(dir / "Output.BIN").good());
}

}  // namespace
