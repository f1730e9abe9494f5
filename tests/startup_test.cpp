// The game's start-up in temporary game folders, run inside WinMain as the
// program runs: each failure of the start-up order with its exact text and
// exit status, the window the hooks ask for, the window-message hooks, and the
// shut-down order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/platform/dl.h"
#include "engine/platform/dv.h"
#include "engine/platform/host.h"
#include "engine/platform/hostfile.h"
#include "engine/platform/inpdrv.h"
#include "engine/platform/input.h"
#include "engine/platform/io.h"
#include "foundation/display.h"
#include "foundation/fatal.h"
#include "foundation/frame.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/sound.h"
#include "foundation/startup.h"
#include "frontend/preferences.h"
#include "league/record_book.h"
#include "sysapi/machine.h"
#include "sysapi/sysapi_test.h"
#include "sysapi/win_kernel.h"
#include "tests/support/app_hooks.h"
#include "tools/dvwrite/dvwriter.h"
#include "tests/support/io_env.h"
#include "tests/support/mode_reports.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Parts of the built game folder copied into a scratch one.
void CopyFromGame(const std::string& folder, std::initializer_list<const char*> parts) {
    const std::string game = testenv::BinaryDir() + "/game/";
    // The paths are joined as plain text, so the folder must end in a slash. Each part keeps its
    // own name there, and a directory is copied with its contents.
    for (const char* p : parts) fs::copy(game + p, folder + p, fs::copy_options::recursive);
}

// Runs `body` as the game's main with the game's own window hook, in `folder`
// as the current folder; `body` is expected to end the process.
[[noreturn]] void RunInFolder(const std::string& folder, const std::function<void()>& body) {
    // The exit codes 96, 97 and 99 belong to the tests' own set-up. They differ from the 0 and 255
    // that the exit tests expect, so a broken set-up can't pass for an ending of the game.
    if (chdir(folder.c_str()) != 0) std::exit(97);
    // Both hooks must be in place before WinMain is called, as it is WinMain that runs them.
    testapp::window_hook = [](WNDCLASSA* wc, HostWindowParams* p) {
        return get_window_params(nullptr, nullptr, nullptr, 0, wc, p);
    };
    // The body is captured by reference, which holds because this function stays on the stack
    // until the process ends.
    testapp::main_fn = [&body](int, char**) {
        body();
        return 0;
    };
    // WinMain takes a pointer to writable characters, so the empty command line is an array and
    // not a literal.
    char cmdline[] = "";
    WinMain(nullptr, nullptr, cmdline, SW_SHOW);
    std::exit(99);  // the game's main never returns
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        // In this style each exit test starts the test program again and repeats the test up to
        // the exit statement. Whatever stands before EXPECT_EXIT therefore runs in the child too,
        // and must bear being run twice.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        folder_ = dir_.path() + "/";
    }
    ioenv::TempDir dir_;
    std::string folder_;
};

// A copy of the real driver with one function replaced. It is a global because AIO_Driver still
// points at it after the lambda that fills it has returned.
IoDriver g_failing_driver;

// Two cases share this text: a folder without vid.INI, and one whose vid.INI offers nothing
// usable. The texts are regular expressions, and the leading ^ demands that nothing was printed
// before the message.
constexpr const char* kNoMode =
    "^Quillmark '97: Video hardware info files are incorrect.  Run scandisk then re-run installer.\n";

// Game folders are written file by file and key by key: in memory when the machine has it.
std::string ScratchParent() {
    return fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
}

// Global so that it outlives the lambda that fills it, since its address is handed to
// SetMachineForTesting.
sysapi::Machine g_machine;

// The report lists 640x400 twice, plain and as a hardware mode with 0x300000 (3,145,728), while
// the card below has 1,048,576 bytes for textures. Both mode slots must be filled and the player's
// preference must stay at 1, yet the display request must come out without the hardware flag: the
// fallback changes what is asked of the display, not what the player chose.
TEST_F(Startup, AHardwareModeShortOfTextureMemoryFallsBackToSoftware) {
    ioenv::TempDir dir(ScratchParent());
    const std::string folder = dir.path() + "/";
    CopyFromGame(folder, {"sfx", "new_spr", "pal"});
    ASSERT_TRUE(modereports::WriteReport(folder + "vid.INI",
                                         {modereports::Mode(640, 400),
                                          modereports::Mode(640, 400, modereports::kSurveyed | MF_HW_SW, 0x300000)},
                                         true));
    // Preferences that ask for hardware rendering.
    set_default_options();
    // Set after the defaults, so that they can't undo it.
    prefs_head.hardware_3d = 1;
    std::vector<uint8_t> prefs(PREFS_FILE_SIZE);
    // The file is three blocks back to back: 88 bytes of head, 55 of options from offset 88, and
    // 160 of record book from offset 143, which is 88 + 55. A change in the size of one block
    // moves the offsets of those after it.
    std::memcpy(prefs.data(), &prefs_head, 88);
    std::memcpy(prefs.data() + 88, &game_options, 55);
    std::memcpy(prefs.data() + 143, &record_book, 160);
    ioenv::WriteFile(folder + "saves/prefs", prefs);
    EXPECT_EXIT(RunInFolder(folder,
                            [] {
                                // A card whose hardware driver has 1 MB for textures.
                                std::string error;
                                // The machine is described and installed in the child, ahead of
                                // init_scrn, so that the start-up meets this card when it chooses
                                // its display.
                                if (!sysapi::ParseMachine("device Card primary 1048576\nmode 640 400 16\n"
                                                          "driver Hardware hal 16 16 1 1 1\n"
                                                          "driver Software hel 16 16 1 0 1\n",
                                                          &g_machine, &error))
                                    std::exit(96);
                                sysapi::SetMachineForTesting(&g_machine);
                                init_scrn();
                                // The exit test compares what the child writes to stderr, so the
                                // state to be checked is printed there.
                                std::fprintf(stderr, "slots %u %u, hardware %u, display %s\n", mode_slots[2].present,
                                             mode_slots[3].present, prefs_head.hardware_3d,
                                             display_request.flags & MF_HW_SW ? "hardware" : "software");
                                // The body has to end the process itself, and status 0 is what the
                                // exit test expects.
                                fatal_error("", 0);
                            }),
                testing::ExitedWithCode(0), "slots 1 1, hardware 1, display software\n");
}

// Each case has two halves: prepare fills a new folder before the exit test, and inject alters
// drivers inside the child. The start-up then has to end with status 255 and the given text. If it
// succeeds instead, the exit with 0 after init_scrn makes the case fail.
TEST_F(Startup, EachFailureOfTheStartUpEndsTheGameWithItsText) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> prepare;  // the folder
        std::function<void()> inject;                     // in the child, before the start-up
        const char* text;
    };
    // The folders also pin down the order of the start-up. With an empty folder, a failing
    // host-file driver or a missing input driver is reported before the missing samples are. With
    // sfx alone, the missing controller is reported before the missing vid.INI.
    const Case cases[] = {
        {"an empty folder", [](const std::string&) {}, [] {}, "^Quillmark '97: Failed to load samples\n"},
        {"the host-file driver cannot be installed", [](const std::string&) {},
         [] {
             // The whole driver is copied first so that SetUp is the one thing that differs, and
             // only then is the game pointed at the copy.
             g_failing_driver = *AIO_Driver;
             g_failing_driver.SetUp = [](IoDriverInstance*) { return ENG_ERR_FAILED; };
             AIO_Driver = &g_failing_driver;
         },
         "^Quillmark '97: The Quillmark \\(tm\\) CD-ROM disk was not found.\n\nPlease insert the disk in the CD-ROM "
         "drive and restart the game.\n"},
        {"no controller", [](const std::string& f) { CopyFromGame(f, {"sfx"}); },
         [] {
             // Static, so that the table is still there when the start-up reads it after this
             // lambda has returned. The null entry ends the table. A mouse by itself does not
             // count as a controller.
             static const InpDriver* const mouse_only[] = {&MS_Driver, nullptr};
             INP_SetDriverTable(mouse_only);
         },
         "^Quillmark '97: You need a controller connected to the machine!\n"},
        {"no input driver at all", [](const std::string&) {},
         [] {
             // The table holds nothing but its end, so the input set-up itself fails, where the
             // mouse-only table gets past it and fails at the search for a controller.
             static const InpDriver* const none[] = {nullptr};
             INP_SetDriverTable(none);
         },
         "^Quillmark '97: INP_SetUp failed\n"},
        {"no vid.INI", [](const std::string& f) { CopyFromGame(f, {"sfx", "new_spr", "pal"}); }, [] {}, kNoMode},
        {"no usable mode in vid.INI",
         [](const std::string& f) {
             // The samples, sprites and palettes are supplied so that the start-up gets as far as
             // choosing a mode.
             CopyFromGame(f, {"sfx", "new_spr", "pal"});
             // The first mode has the right size but lacks MF_SV, and the second is 320x200.
             // Neither may be accepted.
             ASSERT_TRUE(modereports::WriteReport(f + "vid.INI", {modereports::Mode(640, 400, modereports::kSurveyed & ~MF_SV),
                                                                    modereports::Mode(320, 200)}, true));
         },
         [] {}, kNoMode},
        {"the software mode cannot be made",
         [](const std::string& f) {
             CopyFromGame(f, {"sfx", "new_spr", "pal"});
             // This mode passes the choice that the case above fails, so the error comes later,
             // when the display is created, and has a different text.
             ASSERT_TRUE(modereports::WriteReport(f + "vid.INI", {modereports::Mode(1280, 1024)}, true));
         },
         [] {}, "^Quillmark '97: APP_GfxCreate failed to initialize.\n"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that no file left by an earlier one can carry the
        // start-up past its failure.
        ioenv::TempDir dir(ScratchParent());
        const std::string folder = dir.path() + "/";
        c.prepare(folder);
        EXPECT_EXIT(RunInFolder(folder,
                                [&] {
                                    // The altered driver tables stay in the child process, so the
                                    // next case begins with the ordinary ones.
                                    c.inject();
                                    init_scrn();
                                    std::exit(0);
                                }),
                    testing::ExitedWithCode(255), c.text)
            << c.what;
    }
}

// The outer size of 652x433 around a client area of 640x400 leaves 12 pixels of width and 33 of
// height for the frame and title bar. The window is already there when the body starts, so its
// values can be read before any set-up.
TEST_F(Startup, TheWindowIsTheGamesAndClosingItQuits) {
    EXPECT_EXIT(RunInFolder(folder_,
                            [] {
                                HWND w = HOST_GetWindow();
                                const HostWindowParams* p = HOST_GetWindowParams();
                                RECT outer, client;
                                GetWindowRect(w, &outer);
                                GetClientRect(w, &client);
                                std::fprintf(stderr, "%s / %s %x %dx%d %dx%d\n", p->class_name, p->title,
                                             unsigned(p->style), int(outer.right - outer.left),
                                             int(outer.bottom - outer.top), int(client.right), int(client.bottom));
                                const TagWord none[] = {TAG_END};
                                HOST_SetUp(none);
                                doGDKInit();
                                // SendMessageA returns only after the window procedure has handled
                                // the message, so the game has to end with 255 inside this call.
                                // The exit with 0 is reached only if closing the window did not
                                // quit.
                                SendMessageA(w, WM_CLOSE, 0, 0);
                                std::exit(0);
                            }),
                testing::ExitedWithCode(255), "^Quillmark 97 / Quillmark 97 ce0000 652x433 640x400\nQuillmark '97: QUIT \n\n");
}

// Each message is followed by a print of the state it left, so the expected text reads as a trace
// of the hooks in order.
TEST_F(Startup, TheMessageHooksTypeKeysFlipTimingAndHideTheCursorOverTheClient) {
    EXPECT_EXIT(RunInFolder(folder_,
                            [] {
                                HWND w = HOST_GetWindow();
                                const TagWord none[] = {TAG_END};
                                HOST_SetUp(none);
                                doGDKInit();
                                // The lower-case q is stored as Q.
                                SendMessageA(w, WM_CHAR, 'q', 0);
                                std::fprintf(stderr, "typed %c\n", typed_key);
                                // The asterisk is kept as the typed key like any other and also
                                // leaves the timing switch at 1.
                                SendMessageA(w, WM_CHAR, '*', 0);
                                std::fprintf(stderr, "typed %c timing %u\n", typed_key, timing_switch);
                                // Windows keeps a display counter for the cursor and not a simple
                                // on or off, so the later counts are compared with this one and
                                // not with a fixed number.
                                const int shown = sysapi_test::CursorShowCount();
                                POINT inside{10, 10};
                                // WM_NCHITTEST carries screen coordinates, so the client point has
                                // to be converted first.
                                ClientToScreen(w, &inside);
                                SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y));
                                // The repeat is the point of the check: a second hit inside must
                                // not lower the counter again, or one show would no longer bring
                                // the cursor back.
                                SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y));
                                std::fprintf(stderr, "hidden once %d\n", sysapi_test::CursorShowCount() == shown - 1);
                                // Far outside the window, where a single message must restore the
                                // counter to its first value.
                                SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(-5000, -5000));
                                std::fprintf(stderr, "shown again %d\n", sysapi_test::CursorShowCount() == shown);
                                // The expected text ends right after the last printed line, so
                                // this ending with status 0 must not print its message.
                                fatal_error("Thanx for playing Baseball", 0);
                            }),
                testing::ExitedWithCode(0), "^typed Q\ntyped \\* timing 1\nhidden once 1\nshown again 1\n$");
}

TEST_F(Startup, SamplesLoadOnceAndTheFileSystemIsTheCurrentFolder) {
    CopyFromGame(folder_, {"sfx"});
    EXPECT_EXIT(RunInFolder(folder_,
                            [] {
                                // The subsystems are brought up by hand here, memory first,
                                // because init_scrn is not run.
                                const TagWord mem[] = {0x1000201, 0x600000, TAG_END};
                                MEM_SetUp(mem);
                                HOST_SetUp(nullptr);
                                IO_SetUp(nullptr);
                                std::fprintf(stderr, "mount %d\n", InstallBaseballFileSystems() == ENG_OK);
                                load_samples();
                                AudSample* first = sfx_bank[0];
                                load_samples();
                                // The same pointer after the second call shows that nothing was
                                // loaded again. The null test keeps two failed loads from passing
                                // as equal.
                                std::fprintf(stderr, "once %d\n", first && sfx_bank[0] == first);
                                fatal_error("", 0);
                            }),
                testing::ExitedWithCode(0), "^mount 1\nonce 1\n");
}

// The shut-down closes every object database before the data loader goes.
DlChunkType g_watch;
// Global because the shut-down handler captures nothing. It is saved while the database is open,
// so the handler need not touch the database object, which may be gone by then.
DlHandle g_base;

// A watching type is registered with the data loader, and its shut-down handler looks up the file
// of a database that the test left open on purpose. The 0 it must print shows that the file was
// already closed at that moment, though the test itself never closes it.
TEST_F(Startup, NoObjectDatabaseIsOpenWhenTheDataLoaderShutsDown) {
    // A stadium-like database in the game folder.
    dvw::Database d(1);
    dvw::Object root;
    root.name = "park";
    root.class_id = 1;
    d.AddObject(root);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(d.Build(bytes, error)) << error;
    // The folder must exist before the file can be written into it.
    fs::create_directories(folder_ + "sgmesh");
    ioenv::WriteFile(folder_ + "sgmesh/ashg.dv", bytes);
    EXPECT_EXIT(RunInFolder(folder_,
                            [] {
                                const TagWord mem[] = {0x1000201, 0x600000, TAG_END};
                                MEM_SetUp(mem);
                                HOST_SetUp(nullptr);
                                IO_SetUp(nullptr);
                                InstallBaseballFileSystems();
                                DL_SetUp(nullptr);
                                DL_BuildTypeTable();
                                KvInitialize();
                                // The game's path has a backslash and no extension, while the file
                                // was written as sgmesh/ashg.dv. The open has to bridge both
                                // differences.
                                DvDatabase* db = DV_Open("sgmesh\\ashg");
                                if (!db) std::exit(96);
                                g_base = db->file->base;
                                g_watch.id = 99;
                                g_watch.name = "watch";
                                g_watch.OnShutDown = [](DlChunkType*) {
                                    std::fprintf(stderr, "open at DL_ShutDown: %d\n", DL_FindFile(g_base) != nullptr);
                                };
                                DL_RegisterType(&g_watch);
                                // This runs the shut-down in which the handler above prints its
                                // line.
                                fatal_error("", 0);
                            }),
                testing::ExitedWithCode(0), "^open at DL_ShutDown: 0\n$");
}

}  // namespace
