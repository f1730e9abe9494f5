// The fatal-error exit: the shut-down, the box, the window and the exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "engine/platform/dl.h"
#include "engine/platform/host.h"
#include "engine/platform/input.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "foundation/fatal.h"
#include "league/players.h"
#include "tests/support/app_hooks.h"

namespace {

// An atexit handler takes no arguments, so the window to check is handed over through this global.
HWND g_watched;

// The line goes to stderr, where the death tests match it. It shows both that the process ended
// through a normal exit, which runs handlers, and whether the window had been destroyed by then.
void ReportAtExit() {
    const bool kept = g_watched && IsWindow(g_watched);
    std::fprintf(stderr, "%s, exit handlers ran\n", kept ? "window kept" : "window gone");
    if (kept) DestroyWindow(g_watched);  // what the process leaves is the test's own
}

// Runs `body` as the game's main inside WinMain, with the engine modules set up
// and main_window set; `body` is expected to end the process.
void RunAsGame(const std::function<void()>& body) {
    testapp::main_fn = [body](int, char**) {
        const TagWord mem[] = {0x1000301, 8u << 20, TAG_END};
        // The set-ups run left to right and stop at the first non-zero result. Code 98 is none of
        // the codes expected below, so a failed set-up cannot pass for a fatal exit.
        if (MEM_SetUp(mem) || HOST_SetUp(nullptr) || IO_SetUp(nullptr) || DL_SetUp(nullptr) || INP_SetUp(nullptr))
            std::exit(98);
        main_window = HOST_GetWindow();
        g_watched = main_window;
        std::atexit(ReportAtExit);
        body();
        return 0;
    };
    // WinMain takes a writable char pointer, which a string literal cannot supply.
    char cmdline[] = "";
    WinMain(nullptr, nullptr, cmdline, SW_SHOW);
    std::exit(99);  // not reached: the game's main never returns
}

class FatalError : public ::testing::Test {
protected:
    // In this style the child process runs the test binary afresh, so engine state left in the
    // parent does not reach it.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FatalError, ExitsWithItsCodeAndShowsTheBoxOnlyForANonZeroCode) {
    struct Case {
        int32_t code;
        int exit_code;
        const char* stderr_text;
    };
    // The exit status keeps only the low eight bits, so -1 arrives as 255. The anchors make each
    // pattern cover the whole of stderr, so the row for code 0 also proves that no box text was
    // printed.
    const Case cases[] = {
        {0, 0, "^window gone, exit handlers ran\n$"},
        {-1, 255, "^Quillmark '97: Something broke\nwindow gone, exit handlers ran\n$"},
        {3, 3, "^Quillmark '97: Something broke\nwindow gone, exit handlers ran\n$"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(RunAsGame([&] { fatal_error("Something broke", c.code); }),
                    testing::ExitedWithCode(c.exit_code), c.stderr_text)
            << "code " << c.code;
    }
}

TEST_F(FatalError, ATextInTheHeapsIsShownAfterTheMemorySystemShutDown) {
    EXPECT_EXIT(RunAsGame([] {
                    player_names_buffer = static_cast<char*>(MEM_Alloc(16, 0));
                    // The message sits in an engine heap block, not a literal, so it prints intact
                    // only if fatal_error does not rely on that block once the heaps are gone.
                    char* text = static_cast<char*>(MEM_Alloc(64, 0));
                    std::strcpy(text, "MEM_Alloc failed in add_actor");
                    fatal_error(text, -1);
                }),
                testing::ExitedWithCode(255), "Quillmark '97: MEM_Alloc failed in add_actor\n");
}

DlChunkType g_failing_type;

TEST_F(FatalError, ACallDuringTheShutDownEndsTheProcessAtOnceWithItsCode) {
    // A module whose shut-down fails fatally: the first call's box and window are never reached.
    EXPECT_EXIT(RunAsGame([] {
                    g_failing_type.id = 7;
                    g_failing_type.name = "failing";
                    // This runs inside the outer fatal_error, so the call re-enters it. Code 7
                    // wins over -1, no box text appears, and the window is still there for
                    // ReportAtExit to destroy.
                    g_failing_type.OnShutDown = [](DlChunkType*) { fatal_error("inner", 7); };
                    DL_RegisterType(&g_failing_type);
                    fatal_error("outer", -1);
                }),
                testing::ExitedWithCode(7), "^window kept, exit handlers ran\n$");
}

TEST_F(FatalError, BeforeAnyModuleOrWindowExistsItStillShowsTheTextAndExits) {
    // Called without RunAsGame, so no exit handler is registered and the box text is all that
    // stderr holds.
    EXPECT_EXIT(fatal_error("MEM_SetUp failed on init", -1), testing::ExitedWithCode(255),
                "^Quillmark '97: MEM_SetUp failed on init\n$");
}

TEST(PlayerNames, FreeingForgetsTheBlockAndIsSafeTwice) {
    const TagWord mem[] = {0x1000301, 1u << 20, TAG_END};
    ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
    // Taken before the allocation, so equality afterwards shows the whole block was returned.
    const size_t before = MEM_GetFree(0);
    player_names_buffer = static_cast<char*>(MEM_Alloc(4000, 0));
    ASSERT_NE(player_names_buffer, nullptr);
    free_player_names();
    EXPECT_EQ(player_names_buffer, nullptr);
    EXPECT_EQ(MEM_GetFree(0), before);
    free_player_names();
    MEM_ShutDown();
}

}  // namespace
