// The game display on described machines: the 400-row view of a 480-row mode,
// the fade table of each pixel format, the flip or copy by program state, the
// fall-backs and fatal ends of creation, the shell surfaces and backgrounds,
// the pixel helpers, the lost-surface watchdog and the loading pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/platform/host.h"
#include "engine/platform/input.h"
#include "engine/render/image_buffer.h"
#include "engine/render/object.h"
#include "foundation/display.h"
#include "foundation/fatal.h"
#include "foundation/frame.h"
#include "foundation/loadscreen.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/pixels.h"
#include "frontend/pictures.h"
#include "frontend/surfaces.h"
#include "match/match_setup.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/game_display.h"
#include "tools/pcxwrite/pcxwriter.h"
#include "tools/toolfiles/toolfiles.h"

namespace {

using gamedisplay::FillRows;
using gamedisplay::PixelOf;
using gamedisplay::WithDisplay;
using gamedisplay::Slot;

// The fixture holds no display of its own: a test hands its body to WithDisplay, with Options
// describing the machine, mode slots and palette, and the body then works on globals such as
// gfx_back and program_state. Checks inside one body build on each other's pixels, so their order
// matters.
class Display : public ::testing::Test {
protected:
    // In this style the child of an EXPECT_EXIT starts the test program afresh and runs the test
    // from its beginning up to that statement, instead of forking midway. Whatever stands ahead of
    // an EXPECT_EXIT must therefore bear being run a second time.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A 640 x 400 picture in two colours: the left half `left`, the rest `right` (8-bit RGB).
void WritePicture(const std::string& path, std::array<uint8_t, 3> left, std::array<uint8_t, 3> right) {
    // The assertions below return from this helper alone, so after a failed write the caller still
    // runs on and fails again at its own pixel checks.
    pcxw::Picture p;
    p.width = 640;
    p.height = 400;
    p.pixels.resize(640 * 400);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) p.pixels[size_t(y) * 640 + x] = x < 320 ? 0 : 1;
    std::copy(left.begin(), left.end(), p.palette.begin());
    // Palette entries are three bytes each, so colour index 1 begins at byte 3.
    std::copy(right.begin(), right.end(), p.palette.begin() + 3);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(pcxw::EncodePcx(p, bytes, error)) << error;
    // The tests pass paths in subfolders such as pix/, which must exist before the file can be
    // written.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(toolfiles::WriteWhole(path, bytes));
}

// The mode's height and the game's height are kept apart: device_info reports 480 rows,
// display_size and the view 400, while the shell surface frame still spans all 480.
TEST_F(Display, A480RowModeShowsA400RowViewWithTheRestBlack) {
    gamedisplay::Options o;
    o.slots = {{2, Slot(640, 480)}};
    WithDisplay(o, [](const std::string&) {
        EXPECT_EQ(device_info.height, 480u);
        EXPECT_EQ(display_size.width, 640u);
        EXPECT_EQ(display_size.height, 400u);
        // White everywhere first, so that black rows below the view can come only from the forced
        // mode set that follows.
        FillRows(gfx_back, 0, 480, 0x7FFF);
        set_video_mode(640, 480, true);
        int32_t x, y, w, h;
        ASSERT_EQ(IK3d_ViewGetRect(&x, &y, &w, &h, gfx_view), 0);
        EXPECT_EQ(h, 400);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(shell_surface_frame.height, 480);
        EXPECT_EQ(shell_surface_frame.decode_height, 480);
        EXPECT_EQ(shell_surface_frame.flags, SPRITE_TARGET16);
        EXPECT_GE(saved_surface_frame.decode_width, 640);
        for (int row : {400, 440, 479})
            for (int col : {0, 320, 639}) EXPECT_EQ(PixelOf(gfx_back, col, row), 0) << col << "," << row;
        // Nothing to do for the same size, unless forced.
        FillRows(gfx_back, 400, 480, 0x1234);
        // Rows 400 to 479 were just marked with 0x1234; the mark at row 450 survives because an
        // unforced call for the current size returns without clearing.
        set_video_mode(640, 480, false);
        EXPECT_EQ(PixelOf(gfx_back, 5, 450), 0x1234);
    });
}

// Both 16-bit layouts are walked through the same checks, with the expected values worked out from
// the channel widths and not from the shifts the game reports.
TEST_F(Display, TheFadeTableHalvesEachChannelOfTheDisplaysFormat) {
    struct Case {
        const char* machine;
        uint32_t shifts[3];
        uint32_t widths[3];  // bits of each channel
    };
    // In 5-6-5, green starts at bit 5 but its shift is 6: the shifts place five-bit values, and a
    // six-bit channel takes them in its upper five bits.
    const Case cases[] = {
        {nullptr, {10, 5, 0}, {5, 5, 5}},
        {"rgb565 1\ndevice Card primary 4194304\nmode 640 400 16\ndriver Software hel 16 16 1 0 1\n", {11, 6, 0}, {5, 6, 5}},
    };
    for (const Case& c : cases) {
        gamedisplay::Options o;
        o.machine = c.machine;
        WithDisplay(o, [&](const std::string&) {
            EXPECT_EQ(red_shift, c.shifts[0]);
            EXPECT_EQ(green_shift, c.shifts[1]);
            EXPECT_EQ(blue_shift, c.shifts[2]);
            ASSERT_NE(fade_table, nullptr);
            // Each channel as stored: its mask's bits.
            const uint32_t starts[3] = {c.widths[2] + c.widths[1], c.widths[2], 0};
            // The values cover full channels, mixed bits and lone low bits. In 5-5-5 bit 15
            // belongs to no channel, so the masks leave it out of the comparison.
            for (uint32_t v : {0xFFFFu, 0x7FFFu, 0x1234u, 0xABCDu, 0x8421u, 0x0001u}) {
                for (int ch = 0; ch < 3; ++ch) {
                    const uint32_t mask = (1u << c.widths[ch]) - 1;
                    const uint32_t in = (v >> starts[ch]) & mask, out = (fade_table[v] >> starts[ch]) & mask;
                    // A 6-bit channel is halved in its top five bits.
                    const uint32_t want = c.widths[ch] == 6 ? ((in >> 1) >> 1) << 1 : in >> 1;
                    EXPECT_EQ(out, want) << std::hex << v << " channel " << ch;
                }
            }
            // Darkening two pixels at once by 1 to 4 levels keeps each channel inside itself.
            for (uint32_t level = 1; level <= 4; ++level) {
                // One 32-bit word holds two pixels. The mask must drop the low bits of each
                // channel before the shift, or they would slide into the channel below, and from
                // the upper pixel into the lower one.
                const uint32_t w = 0xFFFFFFFFu, d = (w & fade_masks[level]) >> level;
                for (int ch = 0; ch < 3; ++ch) {
                    const uint32_t mask = (1u << c.widths[ch]) - 1;
                    const uint32_t low = (d >> starts[ch]) & mask, high = (d >> (16 + starts[ch])) & mask;
                    // At level 2 a five-bit channel goes from 31 to 7, and six-bit green to 7 << 1
                    // = 14.
                    const uint32_t top5 = c.widths[ch] == 6 ? (31u >> level) << 1 : 31u >> level;
                    EXPECT_EQ(low, top5) << "level " << level << " channel " << ch;
                    EXPECT_EQ(high, top5) << "level " << level << " channel " << ch;
                }
            }
        });
    }
}

TEST_F(Display, TheMenuPaletteConvertsIntoDisplayPixelsAndAMissingOneIsBlack) {
    WithDisplay({}, [](const std::string&) {
        ASSERT_NE(menu_palette16, nullptr);
        ASSERT_NE(overlay_palette16, nullptr);
        EXPECT_EQ(menu_palette16[14], 0x7FFF) << "the font colour is white";
        EXPECT_LT(menu_palette16[1], menu_palette16[14]);
    });
    gamedisplay::Options o;
    // Without the palette the table still exists and can be read; its 256 entries are all 0, so
    // drawing with it gives black and not a crash.
    o.menu_palette = false;
    WithDisplay(o, [](const std::string&) {
        for (int i = 0; i < 256; ++i) ASSERT_EQ(menu_palette16[i], 0) << i;
    });
}

TEST_F(Display, FourBitChannelsEndTheGame) {
    EXPECT_EXIT(WithDisplay({}, [](const std::string&) {
                    // The back buffer as a surface of 4-4-4 pixels.
                    DxImageBuffer fake = *gfx_back;
                    DDPIXELFORMAT& f = fake.desc.ddpfPixelFormat;
                    f.dwRBitMask = 0x0F00, f.dwGBitMask = 0x00F0, f.dwBBitMask = 0x000F;
                    gfx_back = &fake;
                    init_fade_tables();
                    // Reached only if the format was accepted. Exit code 0 then fails the expected
                    // 255, and the process ends while gfx_back still points at a live local.
                    std::exit(0);
                }),
                testing::ExitedWithCode(255), "Video card requested textures that weren't 5 or 6 bits per color gun.");
}

TEST_F(Display, MenuScreensPresentByCopyAndMatchesFlip) {
    WithDisplay({}, [](const std::string&) {
        program_state = PS_FRONT_END;
        FillRows(gfx_back, 0, 400, 0x1111);
        present_frame();
        EXPECT_EQ(PixelOf(gfx_front, 10, 10), 0x1111);
        EXPECT_EQ(PixelOf(gfx_back, 10, 10), 0x1111) << "a copy keeps the back buffer";
        // The state number doubles as the fill colour, which ties each presented picture to its
        // round. The last one, PS_PAUSE_LINEUP, stays on the front buffer and is looked for after
        // the flip below.
        for (uint8_t state : {PS_PAUSE, PS_LINEUP, PS_PAUSE_LINEUP}) {
            program_state = state;
            FillRows(gfx_back, 0, 400, state);
            present_frame();
            EXPECT_EQ(PixelOf(gfx_back, 10, 10), state);
            EXPECT_EQ(PixelOf(gfx_front, 10, 10), state);
        }
        program_state = PS_HUMAN_BATS;
        FillRows(gfx_back, 0, 400, 0x2222);
        present_frame();
        EXPECT_EQ(PixelOf(gfx_front, 10, 10), 0x2222) << "flipped to the front";
        EXPECT_EQ(PixelOf(gfx_back, 10, 10), PS_PAUSE_LINEUP) << "the old front is the back now";
        // A menu screen without the full-screen option flips too.
        program_state = PS_FRONT_END;
        game_options.full_screen = 0;
        FillRows(gfx_back, 0, 400, 0x3333);
        present_frame();
        // The back buffer now holds 0x2222, the picture shown before, which proves a flip; a copy
        // would have left 0x3333 there.
        EXPECT_EQ(PixelOf(gfx_back, 10, 10), 0x2222);
        game_options.full_screen = 1;
    });
}

// The card has both a hal and a hel driver, so a failed hardware mode still has a software driver
// to fall back on.
constexpr const char* kHardwareCard =
    "device Card primary 1048576\nmode 640 400 16\n"
    "driver Hardware hal 16 16 1 1 1\ndriver Software hel 16 16 1 0 1\n";

TEST_F(Display, AHardwareModeShortOfTextureMemoryFallsBackToSoftware) {
    gamedisplay::Options o;
    o.machine = kHardwareCard;
    // With the hardware option set, slot 3 is tried first and slot 2 is the fallback. Both ask for
    // the same size, so the flags tell which one was used.
    o.slots = {{2, Slot(640, 400)}, {3, Slot(640, 400, true)}};
    o.hardware = 1;
    WithDisplay(o, [](const std::string&) {
        EXPECT_EQ(display_request.flags & MF_HW_SW, 0u) << "the software mode";
        EXPECT_EQ(device_info.flags & 0x10, 0u);
        EXPECT_NE(gfx_back, nullptr);
    });
}

TEST_F(Display, CreationThatCannotBeMadeEndsTheGame) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, ModeSlot>> slots;
        uint8_t hardware;
    };
    // The 1280 x 1024 slots ask for a size that cannot be created. The cases cover the software
    // slot alone, a hardware slot with nothing to fall back on, and a fallback that fails as well.
    const Case cases[] = {
        {"slot 2 fails", {{2, Slot(1280, 1024)}}, 0},
        {"slot 3 fails and there is no slot 2", {{3, Slot(1280, 1024, true)}}, 1},
        {"slot 3 fails, then slot 2", {{2, Slot(1280, 1024)}, {3, Slot(1280, 1024, true)}}, 1},
    };
    for (const Case& c : cases) {
        gamedisplay::Options o;
        o.slots = c.slots;
        o.hardware = c.hardware;
        // If creation succeeded, the body would leave with code 0 and the case would fail.
        EXPECT_EXIT(WithDisplay(o, [](const std::string&) { std::exit(0); }), testing::ExitedWithCode(255),
                    "APP_GfxCreate failed to initialize.")
            << c.what;
    }
}

TEST_F(Display, ShellSurfaceLocksNestAndAStrayUnlockEndsTheGame) {
    WithDisplay({}, [](const std::string&) {
        lock_shell_surface(SHELL_BACK);
        ASSERT_NE(shell_pixels, nullptr);
        EXPECT_EQ(reinterpret_cast<uint16_t*>(shell_surface_frame.pixels), shell_pixels);
        lock_shell_surface(SHELL_SAVED);
        EXPECT_NE(saved_surface_frame.pixels, nullptr);
        // lock_count is the total over both surfaces, here one lock on each.
        EXPECT_EQ(lock_count, 2);
        unlock_shell_surface(SHELL_SAVED);
        EXPECT_EQ(saved_surface_frame.pixels, nullptr);
        unlock_shell_surface(SHELL_BACK);
        EXPECT_EQ(shell_pixels, nullptr);
        EXPECT_EQ(lock_count, 0);
        // An inner lock and unlock leave the outer drawer its pixels.
        lock_shell_surface(SHELL_BACK);
        // The pointer is kept to show that the nested pair neither moves nor clears shell_pixels;
        // it becomes null only when the outermost lock is released.
        uint16_t* outer = shell_pixels;
        lock_shell_surface(SHELL_BACK);
        unlock_shell_surface(SHELL_BACK);
        EXPECT_EQ(shell_pixels, outer);
        EXPECT_NE(shell_pixels, nullptr);
        unlock_shell_surface(SHELL_BACK);
        EXPECT_EQ(shell_pixels, nullptr);
    });
    // A lock of one surface does not cover an unlock of the other.
    EXPECT_EXIT(WithDisplay({}, [](const std::string&) {
                    lock_shell_surface(SHELL_BACK);
                    // The total is 1 at this point, so lock_count alone could not reject the call:
                    // locks have to be tracked for each surface.
                    unlock_shell_surface(SHELL_SAVED);
                    std::exit(0);
                }),
                testing::ExitedWithCode(255), "Unlock called when no lock was on.");
    EXPECT_EXIT(WithDisplay({}, [](const std::string&) {
                    unlock_shell_surface(SHELL_BACK);
                    std::exit(0);
                }),
                testing::ExitedWithCode(255), "Unlock called when no lock was on.");
}

TEST_F(Display, BackgroundsAreReadOncePerPicture) {
    WithDisplay({}, [](const std::string& folder) {
        // 248 has its top five bits set and the rest clear, so it becomes exactly 31 in a five-bit
        // channel, the value the expected pixels are built from.
        WritePicture(folder + "pix/qkmow.pcx", {248, 0, 0}, {0, 0, 248});
        clear_bkgnd_name();
        pcx_to_bkgnd("pix\\qkmow.pcx", 0);
        const uint16_t red = uint16_t(31 << red_shift), blue = uint16_t(31 << blue_shift);
        EXPECT_EQ(PixelOf(gfx_back, 10, 10), red);
        EXPECT_EQ(PixelOf(gfx_back, 600, 390), blue);
        EXPECT_EQ(PixelOf(gfx_back_save, 600, 390), blue) << "the picture is the clean background";

        // The file is gone, yet the same picture (in any case) is shown from the saved background.
        std::filesystem::remove(folder + "pix/qkmow.pcx");
        // The back buffer is overwritten first, so the red found afterwards must have been copied
        // from gfx_back_save.
        FillRows(gfx_back, 0, 400, 0x0101);
        show_bkgnd_pcx("PIX\\QKMOW.PCX", 0);
        EXPECT_EQ(PixelOf(gfx_back, 10, 10), red);

        // Once forgotten it is read again.
        WritePicture(folder + "pix/qkmow.pcx", {0, 248, 0}, {0, 248, 0});
        clear_bkgnd_name();
        pcx_to_bkgnd("pix\\qkmow.pcx", 0);
        EXPECT_EQ(PixelOf(gfx_back, 10, 10), uint16_t(31 << green_shift));
        EXPECT_EQ(bkgnd_needs_load("pix\\qkmow.pcx"), 0);
        // The query has a side effect: when it answers 1 it also stores the new name. A caller
        // that asks and then does not load leaves bkgnd_name naming a picture that is not the
        // saved one.
        EXPECT_EQ(bkgnd_needs_load("pix\\other.pcx"), 1);
        EXPECT_STREQ(bkgnd_name, "pix\\other.pcx");
    });
}

TEST_F(Display, PixelHelpersAndBackgroundCopies) {
    WithDisplay({}, [](const std::string&) {
        fill_screen(0x42);
        EXPECT_EQ(PixelOf(gfx_back, 0, 0), 0x42);
        EXPECT_EQ(PixelOf(gfx_back, 639, 399), 0x42);
        FillRows(gfx_back_save, 0, 400, 0x0777);
        // Position then size: the copy covers columns 100 to 119 and rows 50 to 59, so column 120
        // and row 60 are the first ones left alone.
        blit_clean_to_dirty(100, 50, 20, 10);
        EXPECT_EQ(PixelOf(gfx_back, 100, 50), 0x0777);
        EXPECT_EQ(PixelOf(gfx_back, 119, 59), 0x0777);
        EXPECT_EQ(PixelOf(gfx_back, 120, 59), 0x42);
        EXPECT_EQ(PixelOf(gfx_back, 100, 60), 0x42);
        save_background();
        EXPECT_EQ(PixelOf(gfx_back_save, 0, 0), 0x42);
        FillRows(gfx_back, 0, 400, 0x0555);
        restore_background();
        EXPECT_EQ(PixelOf(gfx_back, 300, 300), 0x42);
        FillRows(gfx_front, 0, 400, 0x0666);
        copy_front_buffer_to_back();
        EXPECT_EQ(PixelOf(gfx_back, 300, 300), 0x0666);

        uint16_t src[4 * 3], dst[6 * 4];
        // Indices 1, 4, 7 and 10 get the key value, and the others 100 plus their index, so a
        // copied pixel tells where it came from.
        for (int i = 0; i < 12; ++i) src[i] = uint16_t(i % 3 == 1 ? KEYED_PIXEL : 100 + i);
        std::fill_n(dst, 24, 7);
        // Each buffer is given with its start column, start row and row width, then the size, 3 x
        // 2. The first source pixel is 1 * 4 + 1 = 5 and lands at 1 * 6 + 2 = 8. Source 7 is
        // keyed, so destination 10 keeps its 7; the second row starts with source 9, value 109.
        copy_rect_keyed(src, 1, 1, 4, dst, 2, 1, 6, 3, 2);
        EXPECT_EQ(dst[1 * 6 + 2], KEYED_PIXEL == src[5] ? 7 : src[5]);
        EXPECT_EQ(dst[1 * 6 + 3], 106);
        EXPECT_EQ(dst[1 * 6 + 4], 7) << "a keyed source pixel leaves the destination";
        EXPECT_EQ(dst[2 * 6 + 2], 109);
        copy_rect(src, 0, 0, 4, dst, 0, 3, 6, 4, 1);
        EXPECT_EQ(dst[3 * 6 + 1], KEYED_PIXEL) << "the plain copy copies every pixel";
    });
}

TEST_F(Display, TheWatchdogWaitsOutAMinimisedWindowAndAsksForARedraw) {
    WithDisplay({}, [](const std::string&) {
        // Input has to be set up first, because the watchdog's wait gets its window messages
        // through the input updates.
        ASSERT_EQ(INP_SetUp(nullptr), ENG_OK);
        redraw_all = 0;
        restore_lost_surfaces(nullptr);
        EXPECT_EQ(redraw_all, 0) << "an active display needs nothing";
        HWND w = main_window;
        ASSERT_TRUE(sysapi_test::InjectWindowEvent(w, sysapi_test::WinEvent::Minimize));
        HOST_PumpMessages();
        EXPECT_NE(IK3d_DeviceCheckActive(gfx_device), 0) << "minimised: rendering is suspended";
        // The restore waits in the queue: the watchdog's input updates pump it.
        ASSERT_TRUE(sysapi_test::InjectWindowEvent(w, sysapi_test::WinEvent::Restore));
        // Nothing has pumped the restore event yet, so this call starts on a suspended display and
        // returns with it active and a redraw requested.
        restore_lost_surfaces(nullptr);
        EXPECT_EQ(IK3d_DeviceCheckActive(gfx_device), 0);
        EXPECT_EQ(redraw_all, 1);
        INP_ShutDown();
    });
}

TEST_F(Display, LoadingPicturesAreReadEveryTimeAndTheTicketNamesTheClubs) {
    WithDisplay({}, [](const std::string& folder) {
        // Each picture is a single colour, white, blue or green, so one pixel is enough to tell
        // which was shown.
        WritePicture(folder + "PIX/LOADING.PCX", {248, 248, 248}, {248, 248, 248});
        WritePicture(folder + "PIX/TIKLOAD.PCX", {0, 0, 248}, {0, 0, 248});
        WritePicture(folder + "PIX/ALSTR.PCX", {0, 248, 0}, {0, 248, 0});
        // Team logos: 8 x 8 squares of colour index team + 16.
        static std::vector<uint8_t> rasters[60];
        // The frames hold bare pointers into the rasters, so both are static and each raster is
        // filled before its address is taken.
        static SpriteImage frames[60];
        for (int t = 0; t < 60; ++t) {
            rasters[t].assign(64, uint8_t(16 + t));
            frames[t] = {};
            frames[t].width = frames[t].height = frames[t].decode_width = frames[t].decode_height = 8;
            frames[t].pixels = rasters[t].data();
            frames[t].pixels_size = 64;
        }
        const SpriteSet saved = sprite_sets[SET_LOGOS];
        sprite_sets[SET_LOGOS].frames = frames;
        sprite_sets[SET_LOGOS].frame_count = 60;

        show_loading_picture(false, false);
        EXPECT_EQ(PixelOf(gfx_front, 10, 10), 0x7FFF);
        std::filesystem::remove(folder + "PIX/LOADING.PCX");
        // The child repeats the test from the start, writing and removing the file itself, and
        // dies on the missing picture. The empty pattern accepts any message.
        EXPECT_EXIT(show_loading_picture(false, false), testing::ExitedWithCode(255), "")
            << "the same picture is read again";

        game_options.team1 = 3;
        game_options.team2 = 17;
        for (uint8_t visitors : {0, 1}) {
            visiting_side = visitors;
            show_loading_picture(true, false);
            // With visiting_side 0 team1 is away: team 3 shows as colour index 19 at the upper
            // left and team 17 as index 33 at the lower right. With 1 they trade places.
            const uint8_t away = visitors ? 17 : 3, home = visitors ? 3 : 17;
            EXPECT_EQ(PixelOf(gfx_front, 126, 106), menu_palette16[16 + away]);
            EXPECT_EQ(PixelOf(gfx_front, 471, 286), menu_palette16[16 + home]);
            EXPECT_EQ(PixelOf(gfx_front, 10, 10), uint16_t(31 << blue_shift));
        }
        show_loading_picture(true, true);
        EXPECT_EQ(PixelOf(gfx_front, 126, 106), uint16_t(31 << green_shift)) << "no team frames on the all-star picture";
        visiting_side = 0;
        // The set is global, so the test's frames are taken out again before the display is torn
        // down.
        sprite_sets[SET_LOGOS] = saved;
    });
}

}  // namespace
