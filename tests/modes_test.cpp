// The display-mode choice: which report modes fill which slot, the marks of
// the options screen, the defaults forced by a machine's modes, the request
// built for each slot, and the slot choice's fatal ends.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "foundation/modes.h"
#include "engine/platform/memory.h"
#include "foundation/decomp.h"
#include "foundation/options.h"
#include "tests/support/io_env.h"
#include "tests/support/mode_reports.h"

namespace {

// The flags a report mode must have to be offered a slot; the cases below take them away one at a
// time. MF_ABSOLUTE_HEIGHT is not among them, and a mode qualifies without it.
constexpr uint32_t kQualifying = MF_FULL_SCREEN | MF_VV | MF_SV | MF_ABSOLUTE_WIDTH | MF_ABSOLUTE_DEPTH;

ModeRequest Mode(uint32_t width, uint32_t height, uint32_t flags, uint32_t free_texture = 0) {
    ModeRequest m{};
    m.width = width;
    m.height = height;
    m.depth = 16;
    // A recognisable value, so that a test can see it was copied from the report mode into the
    // slot. The free texture memory defaults to 0, which is enough for a software mode but not for
    // a hardware one.
    m.min_texture_memory = 0x1234;
    m.texture_free = free_texture;
    m.flags = flags;
    return m;
}

class Modes : public ::testing::Test {
protected:
    // The slots, marks and options are globals that outlive a test. Tests with several cases also
    // call this by hand, so that a mode kept in one case cannot compete in the next.
    void SetUp() override {
        std::memset(mode_slots, 0, sizeof mode_slots);
        std::memset(mode_avail_lores, 0, sizeof mode_avail_lores);
        std::memset(mode_avail_hires, 0, sizeof mode_avail_hires);
        prefs_head = {};
        game_options = {};
    }
};

TEST(PickBetterMode, ZBufferAndBilinearBeatZBufferWhichBeatsNeither) {
    struct Case {
        const char* what;
        uint8_t present, z, bilinear;  // kept
        uint32_t cand_z, cand_bilinear;
        uint32_t changed;
        uint8_t z_after, bilinear_after;
    };
    // A Z buffer counts before bilinear filtering. A candidate with both wins even over an equal,
    // one with Z alone wins only where the kept mode has no Z, and one without Z cannot displace a
    // mode that has it. Thus kept (Z 0, bilinear 1) against candidate (1, 0) ends as (1, 0).
    const Case cases[] = {
        {"empty slot takes anything", 0, 0, 0, 0, 0, 1, 0, 0},
        {"both over Z only", 1, 1, 0, 1, 1, 1, 1, 1},
        {"both over both: the later wins", 1, 1, 1, 1, 1, 1, 1, 1},
        {"Z only keeps the first Z only", 1, 1, 0, 1, 0, 0, 1, 0},
        {"Z only does not beat both", 1, 1, 1, 1, 0, 0, 1, 1},
        {"Z only over neither", 1, 0, 1, 1, 0, 1, 1, 0},
        {"without Z, bilinear stays", 1, 0, 1, 0, 0, 0, 0, 1},
        {"without Z, the later plain one replaces a plain one", 1, 0, 0, 0, 0, 1, 0, 0},
        {"without Z, bilinear replaces a plain one", 1, 0, 0, 0, 1, 1, 0, 1},
        {"bilinear alone does not beat Z", 1, 1, 0, 0, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        uint8_t present = c.present, z = c.z, bilinear = c.bilinear;
        // The starting 7 is neither possible answer, so a path that forgets to write the result
        // fails. The other three values go in as the kept mode and come out as the winner.
        uint32_t changed = 7;
        pick_better_mode(c.cand_z, c.cand_bilinear, &present, &z, &bilinear, &changed);
        EXPECT_EQ(changed, c.changed) << c.what;
        EXPECT_EQ(present, 1) << c.what;
        EXPECT_EQ(z, c.z_after) << c.what;
        EXPECT_EQ(bilinear, c.bilinear_after) << c.what;
    }
}

TEST_F(Modes, ModesQualifyByTheirFlagsTextureMemoryAndSize) {
    struct Case {
        const char* what;
        ModeRequest mode;
        int slot;  // -1: none
    };
    // Even slots are software and odd ones hardware; 0 and 1 are for 320-wide modes, 2 and 3 for
    // at least 640 x 400. Sizes between fall in no slot, as 400 x 300 does. Hardware modes also
    // need 0x1ec000 bytes, or 2,015,232, of free texture memory, and exactly that much is enough.
    const Case cases[] = {
        {"software 320 x 200", Mode(320, 200, kQualifying), 0},
        {"hardware 320 x 240", Mode(320, 240, kQualifying | MF_HW_SW, 0x1ec000), 1},
        {"software 640 x 400", Mode(640, 400, kQualifying), 2},
        {"hardware 800 x 600", Mode(800, 600, kQualifying | MF_HW_SW, 0x200000), 3},
        {"without ABSOLUTE_HEIGHT still", Mode(640, 480, kQualifying & ~0u), 2},
        {"no full screen", Mode(640, 400, kQualifying & ~MF_FULL_SCREEN), -1},
        {"no VV", Mode(640, 400, kQualifying & ~MF_VV), -1},
        {"no SV", Mode(640, 400, kQualifying & ~MF_SV), -1},
        {"no absolute width", Mode(640, 400, kQualifying & ~MF_ABSOLUTE_WIDTH), -1},
        {"no absolute depth", Mode(640, 400, kQualifying & ~MF_ABSOLUTE_DEPTH), -1},
        {"hardware one byte short of texture memory", Mode(640, 400, kQualifying | MF_HW_SW, 0x1ec000 - 1), -1},
        {"320 wide but too short for 320 x 200", Mode(320, 180, kQualifying), -1},
        {"512 x 384 is smaller than 640 x 400", Mode(512, 384, kQualifying), -1},
        {"640 x 350", Mode(640, 350, kQualifying), -1},
        {"hardware 400 x 300", Mode(400, 300, kQualifying | MF_HW_SW, 0x400000), -1},
    };
    for (const Case& c : cases) {
        SetUp();
        offer_report_mode(c.mode);
        // All the slots are looked at, so a mode that lands in the right slot and in a second one
        // fails too.
        for (int s = 0; s < MODE_SLOTS; ++s) EXPECT_EQ(mode_slots[s].present, s == c.slot ? 1u : 0u) << c.what << " slot " << s;
        if (c.slot >= 0) {
            const ModeSlot& s = mode_slots[c.slot];
            EXPECT_EQ(s.width, c.mode.width) << c.what;
            EXPECT_EQ(s.height, c.mode.height) << c.what;
            EXPECT_EQ(s.depth, 16u) << c.what;
            EXPECT_EQ(s.min_texture_memory, 0x1234u) << c.what;
            EXPECT_EQ(s.hw_sw, c.slot % 2 ? 1u : 0u) << c.what;
            // Each marks array starts with the hardware entries, and the software ones begin at
            // index 3. Slot 2, for example, is checked at mode_avail_hires[3] and slot 1 at
            // mode_avail_lores[0].
            const uint8_t* marks = (c.slot < 2 ? mode_avail_lores : mode_avail_hires) + (c.slot % 2 ? 0 : 3);
            EXPECT_EQ(marks[0], 1) << c.what;
        }
    }
}

TEST_F(Modes, TheBetterModeOfAClassEndsInItsSlotWithItsFlags) {
    offer_report_mode(Mode(640, 400, kQualifying | MF_Z_BUFFER | MF_DITHER));
    offer_report_mode(Mode(800, 600, kQualifying | MF_Z_BUFFER | MF_BILINEAR_FILTER | MF_PRIMARY));
    // Size plays no part between modes of one class: this is the largest of the three, yet it
    // loses to the 800 x 600 mode because it lacks bilinear filtering.
    offer_report_mode(Mode(1024, 768, kQualifying | MF_Z_BUFFER));  // Z only: no better
    const ModeSlot& s = mode_slots[2];
    EXPECT_EQ(s.width, 800u);
    EXPECT_EQ(s.z_buffer, 1u);
    EXPECT_EQ(s.bilinear_filter, 1u);
    EXPECT_EQ(s.primary, 1u);
    // The first mode had dithering and the winner has not, so a zero here shows that the slot's
    // flags are replaced as a whole and not merged.
    EXPECT_EQ(s.dither, 0u);
    EXPECT_EQ(mode_avail_hires[3], 1);
    EXPECT_EQ(mode_avail_hires[4], 1);
    EXPECT_EQ(mode_avail_hires[5], 1);
    EXPECT_EQ(mode_avail_hires[0], 0) << "no hardware mode was offered";

    // In the reverse order the first (with both) stays until another with both comes.
    SetUp();
    offer_report_mode(Mode(800, 600, kQualifying | MF_Z_BUFFER | MF_BILINEAR_FILTER));
    offer_report_mode(Mode(640, 400, kQualifying | MF_Z_BUFFER));
    EXPECT_EQ(mode_slots[2].width, 800u);
    // Between two modes with both features the later one wins, even though it is smaller than the
    // 800 x 600 mode it replaces.
    offer_report_mode(Mode(640, 480, kQualifying | MF_Z_BUFFER | MF_BILINEAR_FILTER | MF_RGBA_SHADING | MF_DOUBLE_BUFFER));
    EXPECT_EQ(mode_slots[2].width, 640u);
    EXPECT_EQ(mode_slots[2].height, 480u);
    EXPECT_EQ(mode_slots[2].rgba_shading, 1u);
    EXPECT_EQ(mode_slots[2].double_buffer, 1u);
}

TEST_F(Modes, DefaultsFollowTheModesTheMachineHas) {
    struct Case {
        const char* what;
        int slots[4];
        uint8_t hi_res_after, screen_mode_after, hardware_after;
    };
    // Two independent rules are at work. Without slots 0 and 1 high resolution goes to 1 and
    // ScreenMode to 1; without slots 1 and 3 the hardware option goes to 0. In {0, 1, 1, 0} slot 1
    // satisfies both rules, so nothing changes.
    const Case cases[] = {
        {"only software modes", {1, 0, 1, 0}, 0, 2, 0},
        {"no 320-wide mode", {0, 0, 1, 1}, 1, 1, 1},
        {"everything", {1, 1, 1, 1}, 0, 2, 1},
        {"nothing", {0, 0, 0, 0}, 1, 1, 0},
        {"hardware only narrow", {0, 1, 1, 0}, 0, 2, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        for (int s = 0; s < 4; ++s) mode_slots[s].present = uint32_t(c.slots[s]);
        // Each option starts at the opposite of its forced value, so a change made by the defaults
        // is visible and so is one wrongly left out.
        game_options.hi_res = 0;
        game_options.ScreenMode = 2;
        prefs_head.hardware_3d = 1;
        set_video_defaults();
        EXPECT_EQ(game_options.hi_res, c.hi_res_after) << c.what;
        EXPECT_EQ(game_options.ScreenMode, c.screen_mode_after) << c.what;
        EXPECT_EQ(prefs_head.hardware_3d, c.hardware_after) << c.what;
    }
}

TEST_F(Modes, RequestsCarryTheSlotAndTheOptions) {
    mode_slots[1] = {1, 1, 0, 1, 1, 1, 0, 1, 320, 240, 16, 9};
    mode_slots[2] = {1, 0, 1, 0, 0, 0, 1, 0, 640, 480, 16, 9};
    // The mask does not depend on the slot: the full-screen option alone adds a flag to it. Flags
    // such as MF_DOUBLE_BUFFER, MF_ABSOLUTE_HEIGHT and MF_DITHER can be in the request without
    // being in the mask.
    const uint32_t base_mask = MF_Z_BUFFER | MF_PRIMARY | MF_HW_SW | MF_ABSOLUTE_WIDTH | MF_ABSOLUTE_DEPTH |
                               MF_BILINEAR_FILTER | MF_AUX_BACKGROUND;
    const uint32_t always = MF_ABSOLUTE_WIDTH | MF_ABSOLUTE_HEIGHT | MF_ABSOLUTE_DEPTH | MF_DOUBLE_BUFFER | MF_AUX_BACKGROUND;
    struct Case {
        int slot;
        uint8_t full_screen, copies;
        uint32_t flags, mask;
        uint32_t width, height;
    };
    // The lowest bit of copies decides MF_AUX_BACKGROUND_SYSTEM: 1 and 3 set it, 0 and 2 do not.
    // The last two cases differ in nothing else.
    const Case cases[] = {
        {1, 1, 0, always | MF_FULL_SCREEN | MF_Z_BUFFER | MF_PRIMARY | MF_HW_SW | MF_BILINEAR_FILTER, base_mask | MF_FULL_SCREEN, 320, 240},
        {1, 0, 1, always | MF_Z_BUFFER | MF_PRIMARY | MF_HW_SW | MF_BILINEAR_FILTER | MF_AUX_BACKGROUND_SYSTEM, base_mask, 320, 240},
        {2, 1, 3, always | MF_FULL_SCREEN | MF_RGBA_SHADING | MF_DITHER | MF_AUX_BACKGROUND_SYSTEM, base_mask | MF_FULL_SCREEN, 640, 480},
        {2, 1, 2, always | MF_FULL_SCREEN | MF_RGBA_SHADING | MF_DITHER, base_mask | MF_FULL_SCREEN, 640, 480},
    };
    for (const Case& c : cases) {
        game_options.full_screen = c.full_screen;
        prefs_head.copies = c.copies;
        ModeRequest r;
        // The request and the mask start as junk, so a field that build_mode_request leaves
        // unwritten cannot pass as the zero expected below.
        std::memset(&r, 0xAB, sizeof r);
        uint32_t mask = 0xFFFFFFFF;
        build_mode_request(c.slot, &r, &mask);
        EXPECT_EQ(r.flags, c.flags) << "slot " << c.slot << std::hex << " got " << r.flags;
        EXPECT_EQ(mask, c.mask) << "slot " << c.slot;
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(r.depth, 16u);
        // The minimum comes from the constant and not from what the report gave for the slot.
        EXPECT_EQ(r.min_texture_memory, MIN_TEXTURE_MEMORY);
        EXPECT_EQ(r.texture_total, 0u);
        EXPECT_EQ(r.texture_free, 0u);
        EXPECT_EQ(r.ratings[0], 0.0f);
        EXPECT_EQ(r.flags & (MF_SYSTEM_MEMORY | MF_AUX_DEPTH), 0u);
    }
}

TEST_F(Modes, AChosenSlotThatIsAbsentEndsTheGame) {
    // In this style GoogleTest starts the test program afresh for each child process instead of
    // running on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* text = "Video hardware info files are incorrect.  Run scandisk then re-run installer.";
    struct Case {
        const char* what;
        uint8_t state, hi_res, hardware;
        int present;  // the one slot present, -1 none
    };
    // Outside the front end the slot follows from both options, as 2 * hi_res + hardware, and no
    // other is tried. High resolution with hardware therefore ends the game even though slot 2 is
    // present, while the front end would have taken that slot.
    const Case cases[] = {
        {"front end without slot 2", PS_FRONT_END, 1, 0, 0},
        {"front end, hardware wanted, neither 3 nor 2", PS_FRONT_END, 1, 1, 1},
        {"low-resolution match without slot 0", PS_HUMAN_BATS, 0, 0, 2},
        {"high-resolution hardware match without slot 3", PS_TWO_HUMANS, 1, 1, 2},
        {"nothing at all", PS_HUMAN_FIELDS, 1, 0, -1},
    };
    for (const Case& c : cases) {
        // The state is set inside the statement, so it changes the child process alone and the
        // cases need no reset between them. If create_game_display returned, the exit with 0 would
        // not match the expected 255 and the case would fail.
        EXPECT_EXIT(
            {
                program_state = c.state;
                game_options.hi_res = c.hi_res;
                prefs_head.hardware_3d = c.hardware;
                if (c.present >= 0) mode_slots[c.present].present = 1;
                create_game_display();
                std::exit(0);
            },
            testing::ExitedWithCode(255), text)
            << c.what;
    }
}

}  // namespace

namespace {

using modereports::kSurveyed;
using modereports::WriteReport;

// Reports read as the game reads "vid.INI", through a decompression buffer of a given size.
class ModeReports : public Modes {
protected:
    void SetUp() override {
        Modes::SetUp();
        const TagWord mem[] = {0x1000301, 4u << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        path_ = dir_.path() + "/vid.INI";
        // Room for the report table and the reading space of 64 modes, so that a full report fits
        // unless a test chooses a smaller buffer.
        UseBuffer(MODE_REPORT_SIZE + 64 * MODE_REPORT_READ_PER_MODE);
    }
    void TearDown() override {
        // The globals point into a vector that dies with the fixture, so they are cleared before
        // it goes.
        decomp_buffer = nullptr;
        decomp_buffer_size = 0;
        MEM_ShutDown();
    }
    void UseBuffer(size_t size) {
        // The buffer is filled before its address is taken, because assign may move the storage.
        // The non-zero filling keeps bytes that were not read from the file from looking like
        // empty fields.
        buffer_.assign(size, 0xEE);
        decomp_buffer = buffer_.data();
        decomp_buffer_size = size;
    }
    void Read(const std::vector<ModeRequest>& modes) {
        ASSERT_TRUE(WriteReport(path_, modes));
        ReadAgain();
    }
    void ReadAgain() {
        // The base class's version is named on purpose: it clears slots and options, whereas this
        // class's own would set the memory manager up again and put the default buffer back.
        // Options a test needs must therefore be set after the read.
        Modes::SetUp();
        read_mode_report(path_.c_str());
    }
    // Each key of a report is its own profile write, each made durable: in memory they are quick.
    ioenv::TempDir dir_{std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string()};
    std::string path_;
    std::vector<uint8_t> buffer_;
};

TEST_F(ModeReports, ReportsFillTheSlotsAndTheDefaultsFollow) {
    // Only software modes: the hardware option goes off.
    Read({modereports::Mode(320, 200), modereports::Mode(640, 400)});
    prefs_head.hardware_3d = 1;
    set_video_defaults();
    EXPECT_EQ(prefs_head.hardware_3d, 0);
    // A slot's mark is 0 or 1, so a sum of 2 means that both are filled.
    EXPECT_EQ(mode_slots[0].present + mode_slots[2].present, 2u);

    // No 320-wide mode: high resolution is forced.
    Read({modereports::Mode(640, 480), modereports::Mode(800, 600, kSurveyed | MF_HW_SW, 0x400000)});
    game_options.hi_res = 0;
    game_options.ScreenMode = 2;
    prefs_head.hardware_3d = 1;
    set_video_defaults();
    EXPECT_EQ(game_options.hi_res, 1);
    EXPECT_EQ(game_options.ScreenMode, 1);
    EXPECT_EQ(prefs_head.hardware_3d, 1);
    EXPECT_EQ(mode_slots[3].width, 800u);
    EXPECT_EQ(mode_avail_hires[0], 1) << "the options screen sees the hardware mode";

    // A missing report reads as no mode.
    Modes::SetUp();
    read_mode_report((dir_.path() + "/none.INI").c_str());
    for (const ModeSlot& s : mode_slots) EXPECT_EQ(s.present, 0u);
}

TEST_F(ModeReports, HardwareModesNeedTheirTextureMemory) {
    // The two reads sit on either side of the limit: one byte less leaves the slot empty, and the
    // exact amount fills it.
    Read({modereports::Mode(640, 400, kSurveyed | MF_HW_SW, 0x1ec000 - 1)});
    EXPECT_EQ(mode_slots[3].present, 0u);
    Read({modereports::Mode(640, 400, kSurveyed | MF_HW_SW, 0x1ec000)});
    EXPECT_EQ(mode_slots[3].present, 1u);
}

TEST_F(ModeReports, TheFrontEndTakesSlotTwoWhenTheHardwareSlotIsAbsent) {
    Read({modereports::Mode(640, 400)});
    program_state = PS_FRONT_END;
    prefs_head.hardware_3d = 1;
    // High-resolution hardware would be slot 3. The report has one software mode, so the front end
    // falls back to slot 2 instead of ending the game.
    EXPECT_EQ(choose_display_slot(), 2);
}

TEST_F(ModeReports, ASixtyFourModeReportIsReadWholeAndASmallBufferReadsFewer) {
    // Only the last mode has both a Z buffer and bilinear filtering, so it ends in the slot.
    std::vector<ModeRequest> modes;
    // The widths run from 640 to 702, and among modes without Z the later one replaces the
    // earlier. A report cut short by one mode would thus leave 702 in the slot instead of 1024.
    for (int i = 0; i < 63; ++i) modes.push_back(modereports::Mode(640 + i, 400, kSurveyed & ~MF_Z_BUFFER));
    modes.push_back(modereports::Mode(1024, 768, kSurveyed | MF_BILINEAR_FILTER));
    Read(modes);
    EXPECT_EQ(mode_slots[2].width, 1024u);

    // The 131 bytes over are too few for an eleventh mode, so the count is rounded down to ten.
    // Those are modes 0 to 9, and the last of them is 649 wide.
    UseBuffer(MODE_REPORT_SIZE + 10 * MODE_REPORT_READ_PER_MODE + 131);
    ReadAgain();
    EXPECT_EQ(mode_slots[2].width, 640u + 9) << "ten modes fit the buffer; the last of those without Z wins";

    UseBuffer(MODE_REPORT_SIZE - 1);
    ReadAgain();
    EXPECT_EQ(mode_slots[2].present, 0u) << "a buffer below the table's size reads no mode";
}

}  // namespace
