// The survey and the benchmark on the stand-in's default machine and on
// described ones: the modes they record, the passes they rate and draw, the
// quit key, several windows, and the report's two files.
#include "tools/modeprobe/mode_survey.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/hostfile.h"
#include "engine/render/image_buffer.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/probe_env.h"
#include "tools/dvwrite/scene.h"

namespace {

constexpr int kEscapeScancode = 41;

// Each test works in a temporary folder of its own, which holds the test model and receives both
// report files. A second run in the same test writes over the files of the first, so a report has
// to be read before the next run if it is still wanted.
class ModeSurveyTest : public ::testing::Test {
protected:
    void SetUp() override { probeenv::WriteTestModel(dir.path()); }
    int Run(const std::string& args) { return probeenv::Run(dir.path(), args); }
    // probe_run with a task that sees every frame of the run.
    int RunWithTask(const std::string& args, std::function<void(uint32_t)> each) {
        // The exit code leaves the callback through this captured variable. The task is built
        // before the command line and probe_run, so it is in place for the first frame, and it is
        // destroyed inside the callback, while the probe's surroundings still stand.
        int code = 0;
        probeenv::WithProbe(dir.path(), [&] {
            probeenv::FrameTask task(std::move(each));
            probeenv::CommandLine line(args);
            code = probe_run(line.argc(), line.argv());
        });
        return code;
    }
    ModeReport Text() { return probeenv::ReadReport(dir / "Output.INI"); }
    ModeReport Binary() {
        const std::vector<uint8_t> bytes = ioenv::ReadFile(dir / "Output.BIN");
        // This check cannot be an ASSERT, because GoogleTest's fatal checks need a function that
        // returns void. A file of another size is therefore not decoded, which keeps MR_Decode off
        // a short buffer, and the caller gets an all-zero report.
        EXPECT_EQ(bytes.size(), MODE_REPORT_SIZE);
        ModeReport r{};
        if (bytes.size() == MODE_REPORT_SIZE) MR_Decode(bytes.data(), &r);
        return r;
    }
    // Keys of each section of the text report.
    std::map<std::string, int> Sections() {
        std::map<std::string, int> keys;
        std::ifstream in(dir / "Output.INI");
        std::string section;
        for (std::string line; std::getline(in, line);) {
            // A header enters its section with a count of 0, so a section without keys still shows
            // in the map. For "[MODE_0]" the bracket closes at index 7, and substr(1, 6) gives
            // "MODE_0". A header met twice would start its count again.
            if (!line.empty() && line[0] == '[') keys[section = line.substr(1, line.find(']') - 1)] = 0;
            else if (line.find('=') != std::string::npos) ++keys[section];
        }
        return keys;
    }
    ioenv::TempDir dir;
};

uint32_t HardwareRecords(const ModeReport& r) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < r.count; ++i) n += (r.records[i].mode.flags & MF_HW_SW) ? 1 : 0;
    return n;
}

TEST_F(ModeSurveyTest, TheSurveyRecordsTheFourModesOfTheDefaultMachine) {
    ASSERT_EQ(Run(""), 0);
    const ModeReport bin = Binary(), text = Text();
    // The comparison covers every byte of the structure, ratings as raw bits included, so a field
    // lost in one form of the report shows here even if no check below names it.
    EXPECT_EQ(std::memcmp(&bin, &text, sizeof bin), 0);
    EXPECT_EQ(bin.version, 1u);
    EXPECT_EQ(bin.data_size, 3344u);
    EXPECT_EQ(bin.duration, 0u);
    ASSERT_EQ(bin.count, 4u);
    const uint32_t widths[] = {320, 320, 640, 640};
    for (uint32_t i = 0; i < 4; ++i) {
        const ModeRecord& r = bin.records[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.mode.width, widths[i]);
        EXPECT_EQ(r.mode.height, widths[i] == 320 ? 200u : 400u);
        EXPECT_EQ(r.mode.depth, 16u);
        // The records come in pairs of one size, software first: 0 and 1 are 320 x 200, 2 and 3
        // are 640 x 400. An odd index is therefore the hardware mode, and the next check expects
        // the texture memory minimum on those records alone.
        EXPECT_EQ((r.mode.flags & MF_HW_SW) != 0, i % 2 == 1);
        EXPECT_EQ(r.mode.min_texture_memory, i % 2 ? 2000000u : 0u);
        const uint32_t wanted = MF_FULL_SCREEN | MF_ABSOLUTE_WIDTH | MF_ABSOLUTE_DEPTH | MF_AUX_BACKGROUND;
        // MF_AUX_DEPTH is in the mask but not in the expected value, so one comparison proves that
        // the four wanted flags are set and that this one is clear.
        EXPECT_EQ(r.mode.flags & (wanted | MF_AUX_DEPTH), wanted);
        for (float rating : r.mode.ratings) EXPECT_EQ(rating, 0.0f);
        EXPECT_EQ(r.used_texture_memory, 0u);
    }
    const std::map<std::string, int> sections = Sections();
    // One section for the file header and one for each of the four records make five.
    EXPECT_EQ(sections.size(), 5u);
    EXPECT_EQ(sections.at("MODE_FILE"), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sections.at("MODE_" + std::to_string(i)), 30);
}

TEST_F(ModeSurveyTest, HardwareShortOfTheTextureMemoryAskedIsLeftOut) {
    // 2 MB of video memory: the frame buffers leave well under 2,000,000 bytes.
    probeenv::Machine machine(
        "device card primary 2097152\nmode 320 200 16\nmode 640 400 16\n"
        "driver hw hal 16 16 1 1 1\ndriver soft hel 16 16 1 0 1\n");
    // A single 320 x 200 buffer at 16 bits takes 128,000 bytes, and 2,097,152 - 128,000 =
    // 1,969,152 is already below the default request. The software driver is not held to it, so
    // the report still has at least one record.
    ASSERT_EQ(Run(""), 0);
    ModeReport r = Text();
    EXPECT_EQ(HardwareRecords(r), 0u);
    EXPECT_GE(r.count, 1u);
    // Asking for 100,000 bytes lets the hardware driver back in on the same machine. The loop then
    // checks that the free memory in each hardware record really meets the lowered request.
    ASSERT_EQ(Run("-t100000"), 0);
    r = Text();
    EXPECT_GE(HardwareRecords(r), 1u);
    for (uint32_t i = 0; i < r.count; ++i)
        if (r.records[i].mode.flags & MF_HW_SW) {
            EXPECT_GE(r.records[i].mode.texture_free, 100000u);
        }
}

TEST_F(ModeSurveyTest, EightBitModesNeverReachTheReport) {
    // The stand-in renders 16-bit only.
    probeenv::Machine machine(
        "device card primary 4194304\nmode 640 480 8\nmode 640 480 16\ndriver soft hel 8,16 16 1 0 0\n");
    // With -Sd the depth of 8 is binding and no mode is left. In the second run, without it, the
    // walk may let the depth go, which is why the records found there lack MF_ABSOLUTE_DEPTH.
    ASSERT_EQ(Run("-w640 -h480 -d8 -Sd -v0 probe"), 0);
    EXPECT_EQ(Text().count, 0u);
    ASSERT_EQ(Run("-w640 -h480 -d8 -v0 probe"), 0);
    const ModeReport r = Text();
    EXPECT_GE(r.count, 1u);
    for (uint32_t i = 0; i < r.count; ++i) EXPECT_FALSE(r.records[i].mode.flags & MF_ABSOLUTE_DEPTH) << i;
}

TEST_F(ModeSurveyTest, WithoutFramesEveryAcceptableModeIsRecordedUnrated) {
    ASSERT_EQ(Run("-v0 probe"), 0);
    const ModeReport r = Text();
    EXPECT_EQ(r.duration, 0u);
    ASSERT_GE(r.count, 4u);
    for (uint32_t i = 0; i < r.count; ++i) {
        const ModeRecord& m = r.records[i];
        for (float rating : m.mode.ratings) EXPECT_EQ(rating, 0.0f);
        EXPECT_EQ(m.used_texture_memory, 0u);
        EXPECT_EQ(m.mode.width, 512u);
        EXPECT_EQ(m.mode.flags & PROBE_SAVE_FLAGS, 0u);  // not selected, and required as asked
        // Each record is compared with all those before it, so a flag combination recorded twice
        // fails and the message gives both indexes.
        for (uint32_t j = 0; j < i; ++j) EXPECT_NE(r.records[j].mode.flags, m.mode.flags) << i << " " << j;
    }
    EXPECT_GE(HardwareRecords(r), 1u);

    // Rated, the same walk measures the same modes once each.
    ASSERT_EQ(Run("-v2 probe"), 0);
    const ModeReport rated = Text();
    // The count has to match before the loop, since the two reports are compared index by index:
    // the rated walk must visit the modes in the same order as the unrated one.
    ASSERT_EQ(rated.count, r.count);
    for (uint32_t i = 0; i < r.count; ++i) {
        EXPECT_EQ(rated.records[i].mode.flags, r.records[i].mode.flags);
        EXPECT_GT(rated.records[i].mode.ratings[MR_RENDER_RATING], 0.0f);
    }
}

TEST_F(ModeSurveyTest, TheFirstSuitableModeIsRatedInItsPassesAndDrawn) {
    uint32_t drawn = 0, frames = 0;
    const int code = RunWithTask("-x -v3 probe", [&](uint32_t) {
        AppGfx* gfx = probe_active_gfx;
        if (!gfx) return;
        // The frame is counted before the checks that can return early. A disabled window, an
        // inactive device, a failed lock or a black centre all leave drawn behind frames, and the
        // last comparison of the test catches each of them.
        ++frames;
        // The window stays enabled and the device active, and the cube covers the middle.
        if (!gfx->windows[0].enabled || IK3d_DeviceCheckActive(gfx->device) != 0) return;
        DxImageLock lock{};
        if (!DX_ImageBufferLock(gfx->buffers.back, &lock)) return;
        const auto* p = static_cast<const uint8_t*>(lock.desc.lpSurface);
        uint16_t centre = 0;
        // Rows are stepped by the surface's pitch, which may exceed the width in bytes, and pixels
        // by 2 bytes. With 640 x 400 and a pitch of 1280 the offset is 1280 * 200 + 2 * 320 =
        // 256,640.
        std::memcpy(&centre, p + lock.desc.lPitch * (lock.desc.dwHeight / 2) + 2 * (lock.desc.dwWidth / 2), 2);
        DX_ImageBufferUnlock(gfx->buffers.back);
        if (centre != 0) ++drawn;
    });
    ASSERT_EQ(code, 0);
    const ModeReport r = Text();
    EXPECT_EQ(r.duration, 3u);
    ASSERT_EQ(r.count, 1u);
    const ModeRecord& m = r.records[0];
    EXPECT_GT(m.mode.ratings[MR_RATING], 0.0f);
    EXPECT_GT(m.mode.ratings[MR_RENDER_RATING], 0.0f);
    EXPECT_GT(m.mode.ratings[MR_AFFINE_RATING], 0.0f);
    EXPECT_EQ(m.mode.ratings[MR_DITHER_RATING] > 0, (m.mode.flags & MF_DITHER) != 0);
    EXPECT_EQ(m.mode.ratings[MR_BILINEAR_RATING] > 0, (m.mode.flags & MF_BILINEAR_FILTER) != 0);
    // Three passes run for any mode, and dithering and bilinear filtering add one each when the
    // mode has them. At -v3 a mode with both gives 5 passes and 15 frames.
    const uint32_t passes = 3 + ((m.mode.flags & MF_DITHER) ? 1 : 0) + ((m.mode.flags & MF_BILINEAR_FILTER) ? 1 : 0);
    EXPECT_EQ(frames, 3 * passes);
    EXPECT_EQ(drawn, frames);
}

TEST_F(ModeSurveyTest, EscapeDuringAPassEndsTheWalk) {
    ioenv::WriteText(dir / "Output.INI", "[MODE_FILE]\nMODE_TABLE_INDEX=7\n");
    // Timed frames 11 to 15 are the third pass (dither) of the first mode.
    uint32_t frame = 0;
    auto escape_in_third_pass = [&frame](uint32_t) {
        // Frames are counted while a probe display exists, and the equality injects the key once,
        // in the second frame of the third pass.
        if (probe_active_gfx && ++frame == 12) sysapi_test::InjectKey(kEscapeScancode, true);
    };
    ASSERT_EQ(RunWithTask("-v5 probe", escape_in_third_pass), 0);
    // The text written beforehand acts as a marker: without -x the interrupted survey leaves it as
    // it was and creates no binary file.
    EXPECT_EQ(ioenv::ReadText(dir / "Output.INI"), "[MODE_FILE]\nMODE_TABLE_INDEX=7\n");
    EXPECT_FALSE(std::ifstream(dir / "Output.BIN").good());

    // With -x the report is written, its rating from the frames the pass ran.
    frame = 0;
    ASSERT_EQ(RunWithTask("-x -v5 probe", escape_in_third_pass), 0);
    const ModeReport r = Text();
    ASSERT_EQ(r.count, 1u);
    const ModeRecord& m = r.records[0];
    // The rating checks below depend on the third pass being the dither pass, so a mode without
    // dithering has to stop the test here. The two zero ratings belong to passes that had not
    // begun when the key arrived.
    ASSERT_TRUE(m.mode.flags & MF_DITHER);
    EXPECT_GT(m.mode.ratings[MR_RENDER_RATING], 0.0f);
    EXPECT_GT(m.mode.ratings[MR_DITHER_RATING], 0.0f);
    EXPECT_EQ(m.mode.ratings[MR_BILINEAR_RATING], 0.0f);
    EXPECT_EQ(m.mode.ratings[MR_AFFINE_RATING], 0.0f);
}

TEST_F(ModeSurveyTest, SeveralWindowsRateEveryWindowedMode) {
    dvw::Database db(5);
    for (const char* name : {"a", "b"}) {
        const int32_t m = dvw::AddGroup(db, dvw::kModel, name);
        db.Link(m, dvw::AddNode(db, dvw::kState, dvw::StateNodeItem(0), std::string(name) + ".s"));
    }
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(db.Build(bytes, error)) << error;
    ioenv::WriteFile(dir / "two.dv", bytes);
    uint32_t windows = 0;
    ASSERT_EQ(RunWithTask("-M -v1 two", [&](uint32_t) {
                  // The highest count seen is kept, because the number of windows can change while
                  // the run opens and closes them.
                  if (probe_active_gfx) windows = std::max(windows, probe_active_gfx->window_count);
              }),
              0);
    EXPECT_EQ(windows, 2u);
    const ModeReport r = Text();
    EXPECT_GE(r.count, 2u);  // the program's own closing of the second window does not quit
    for (uint32_t i = 0; i < r.count; ++i) EXPECT_FALSE(r.records[i].mode.flags & MF_FULL_SCREEN) << i;
    // Full screen required, not selected: windowed all the same.
    ASSERT_EQ(Run("-M -Sf -v0 two"), 0);
    EXPECT_EQ(Text().count, r.count);
}

TEST_F(ModeSurveyTest, AReportNotWhollyWrittenIsSaidAndEndsWithOne) {
    struct Case {
        const char* what;
        std::string args;
        bool disk_full;
        const char* line;
    } cases[] = {
        {"a binary name the host files refuse", "-f" + std::string(100, 'b'), false, "cannot open"},
        {"a full disk under the binary form", "", true, "binary mode report PC:Output.BIN was not wholly written"},
        {"a text report in no folder", "-Fnone/x.ini", false, "mode report none/x.ini was not wholly written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.disk_full) {
            // Every write through the hook fails as on a full disk, so the binary report can be
            // opened but not filled.
            AIO_SetWriteHook([](int, const void*, size_t) -> ssize_t {
                errno = ENOSPC;
                return -1;
            });
        }
        ::testing::internal::CaptureStderr();
        const int code = Run(c.args);
        const std::string err = ::testing::internal::GetCapturedStderr();
        // The hook is process-wide state and comes off right after the run, before the next case
        // writes its own report. Captured output is also fetched in each round, since GoogleTest
        // allows one stderr capture at a time.
        AIO_SetWriteHook(nullptr);
        EXPECT_EQ(code, PROBE_EXIT_REPORT_FAILED);
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
    }
}

TEST(ModeRecords, AddingKeepsOneRecordOfEachModeAndTheTableBound) {
    ModeReport report{};
    ModeRequest m{};
    m.width = 320;
    m.height = 200;
    m.depth = 16;
    m.flags = MF_HW_SW;
    m.ratings[0] = 5.0f;
    EXPECT_EQ(add_mode_record(&m, &report), 1);
    // The same request again answers 0 and adds nothing, while a change of height alone makes it a
    // new mode.
    EXPECT_EQ(add_mode_record(&m, &report), 0);
    m.height = 240;
    EXPECT_EQ(add_mode_record(&m, &report), 1);
    EXPECT_EQ(report.count, 2u);
    EXPECT_EQ(report.records[1].mode.ratings[0], 5.0f);
    // Two records exist already, so the loop starts at 2 and fills the table to its last place
    // with widths 1002, 1003 and so on. The next request is refused for lack of room, with the
    // same answer as a duplicate.
    for (uint32_t i = 2; i < MODE_REPORT_RECORDS; ++i) {
        m.width = 1000 + i;
        ASSERT_EQ(add_mode_record(&m, &report), 1);
    }
    m.width = 5000;
    EXPECT_EQ(add_mode_record(&m, &report), 0);
    EXPECT_EQ(report.count, MODE_REPORT_RECORDS);
}

}  // namespace
