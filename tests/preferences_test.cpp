// The preferences file: what each length of file restores, the fix-ups of
// every load, a save on a fresh game folder and a save that cannot be kept,
// and the controller binding of the start-up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "engine/platform/host.h"
#include "engine/platform/input.h"
#include "foundation/fatal.h"
#include "foundation/pc_input.h"
#include "frontend/derby.h"
#include "frontend/pictures.h"
#include "frontend/preferences.h"
#include "league/record_book.h"
#include "match/game_frame.h"
#include "sysapi/sysapi_input_test.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/host_fixture.h"

namespace {

// The three blocks as one file image.
std::vector<uint8_t> FileImage(const PrefsHead& head, const GameOptions& options, const RecordBook& book) {
    std::vector<uint8_t> bytes(PREFS_FILE_SIZE);
    std::memcpy(bytes.data(), &head, 88);
    std::memcpy(bytes.data() + 88, &options, 55);
    std::memcpy(bytes.data() + 143, &book, 160);
    return bytes;
}

class Preferences : public testenv::HostFolderTest {
protected:
    void SetUp() override {
        HostFolderTest::SetUp();
        std::filesystem::create_directories(root_ + "saves");
        prefs_head = {};
        game_options = {};
        record_book = {};
    }
    std::string PrefsPath() const { return root_ + "saves/prefs"; }

    // A file whose every byte is different from the defaults.
    static void MarkedBlocks(PrefsHead& head, GameOptions& options, RecordBook& book) {
        std::memset(&head, 0x21, sizeof head);
        std::memset(&options, 0x05, sizeof options);
        std::memset(&book, 0x33, sizeof book);
    }
};

TEST_F(Preferences, EachLengthOfFileRestoresWhatItHolds) {
    PrefsHead head;
    GameOptions options;
    RecordBook book;
    MarkedBlocks(head, options, book);
    const std::vector<uint8_t> whole = FileImage(head, options, book);

    struct Case {
        size_t size;
        bool restored;  // else the defaults
    };
    for (const Case c : {Case{303, true}, Case{400, true}, Case{88, false}, Case{0, false}, Case{143, false}}) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> bytes = whole;
        bytes.resize(c.size, 0x77);
        ioenv::WriteFile(PrefsPath(), bytes);
        game_options.practice_pitch = 0;
        menu_player = 2;
        roster_side = 1;
        load_prefs();
        if (c.restored) {
            EXPECT_EQ(std::memcmp(&prefs_head, &head, sizeof head), 0);
            EXPECT_EQ(std::memcmp(&record_book, &book, sizeof book), 0);
            EXPECT_EQ(game_options.team1, 5);
            EXPECT_EQ(game_options.wind, 5);
        } else {
            EXPECT_EQ(prefs_head.slots[0].team1, SLOT_EMPTY) << "defaults";
            EXPECT_EQ(prefs_head.textured_field, 1);
            EXPECT_EQ(game_options.team1, 29);
            EXPECT_EQ(game_options.controller_kind_1, KIND_FOUR_BUTTON);
            EXPECT_EQ(record_book.ranked[0].player, 0xFFFF) << "the record book was reset";
        }
        EXPECT_EQ(game_options.full_screen, 1);
        EXPECT_EQ(menu_player, 1);
        EXPECT_EQ(roster_side, 0);
    }
}

TEST_F(Preferences, AShortLastBlockKeepsTheRestOfIt) {
    PrefsHead head;
    GameOptions options;
    RecordBook book;
    MarkedBlocks(head, options, book);
    std::vector<uint8_t> bytes = FileImage(head, options, book);
    bytes.resize(143 + 10);
    ioenv::WriteFile(PrefsPath(), bytes);
    std::memset(&record_book, 0x44, sizeof record_book);
    load_prefs();
    const auto* b = reinterpret_cast<const uint8_t*>(&record_book);
    EXPECT_EQ(b[9], 0x33);
    EXPECT_EQ(b[10], 0x44);
    EXPECT_EQ(game_options.team1, 5);
}

TEST_F(Preferences, MissingFileGivesEveryDefault) {
    load_prefs();
    const PrefsHead& p = prefs_head;
    for (const SaveSlotSummary& s : p.slots) {
        EXPECT_EQ(s.team1, SLOT_EMPTY);
        EXPECT_EQ(s.inning_half, 0);
    }
    const uint8_t head_tail[] = {1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1};
    EXPECT_EQ(std::memcmp(&p.unused72, head_tail, sizeof head_tail), 0);
    const uint8_t options[55] = {29, 28, 0, 10, 1, 2, 4, 0, 0, 0, 4, 2, 2, 1, 13, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0,
                                 6,  12, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0,
                                 2,  2,  1};
    EXPECT_EQ(std::memcmp(&game_options, options, 55), 0) << "full_screen 1 from the fix-up";
}

TEST_F(Preferences, PracticePitchOutsideThePitchesBecomesVaried) {
    const std::pair<uint8_t, uint8_t> cases[] = {{0, 13}, {1, 1}, {4, 4}, {9, 9}, {10, 13}, {12, 13}, {13, 13}, {255, 13}};
    for (auto [stored, loaded] : cases) {
        set_default_options();
        game_options.practice_pitch = stored;
        ASSERT_EQ(save_prefs(), 0);
        game_options.practice_pitch = 77;
        load_prefs();
        EXPECT_EQ(game_options.practice_pitch, loaded) << int(stored);
    }
}

TEST_F(Preferences, ASaveOnAFreshFolderCreatesTheFileAndRoundTrips) {
    ASSERT_FALSE(std::filesystem::exists(PrefsPath()));
    set_default_options();
    set_slot_summary(2, 3, 17, 4, 21, 40, 38, 255, 255, 7);
    game_options.sfx_volume = 3;
    record_book.most_rbi = 9;
    ASSERT_EQ(save_prefs(), 0);
    const std::vector<uint8_t> file = ioenv::ReadFile(PrefsPath());
    ASSERT_EQ(file.size(), PREFS_FILE_SIZE);
    EXPECT_EQ(file, FileImage(prefs_head, game_options, record_book));
    EXPECT_EQ(file[18], 3);
    EXPECT_EQ(file[26], 7);

    const PrefsHead head = prefs_head;
    const RecordBook book = record_book;
    set_default_options();
    load_prefs();
    EXPECT_EQ(std::memcmp(&prefs_head, &head, sizeof head), 0);
    EXPECT_EQ(std::memcmp(&record_book, &book, sizeof book), 0);
    EXPECT_EQ(game_options.sfx_volume, 3);
}

TEST_F(Preferences, ASaveThatCannotBeKeptReportsFailureAndLeavesTheOldFile) {
    set_default_options();
    ASSERT_EQ(save_prefs(), 0);
    const std::vector<uint8_t> before = ioenv::ReadFile(PrefsPath());

    // Every write fails after the first 100 bytes.
    static size_t written;
    written = 0;
    AIO_SetWriteHook([](int fd, const void* b, size_t n) -> ssize_t {
        if (written + n > 100) return -1;
        written += n;
        return ::write(fd, b, n);
    });
    game_options.team1 = 3;
    EXPECT_EQ(save_prefs(), 1);
    AIO_SetWriteHook(nullptr);
    EXPECT_EQ(ioenv::ReadFile(PrefsPath()), before);

    // Every write complete, but the file cannot replace what stands at its name.
    std::filesystem::remove(PrefsPath());
    std::filesystem::create_directories(PrefsPath() + "/in_the_way");
    EXPECT_EQ(save_prefs(), 1) << "a failed close is a failed save";

    // No folder to save into.
    std::filesystem::remove_all(root_ + "saves");
    EXPECT_EQ(save_prefs(), 1);
}

TEST_F(Preferences, SlotSummariesOutsideTheEightAreIgnored) {
    clear_slot_summaries();
    set_slot_summary(8, 1, 2, 3, 4, 5, 6, 7, 8, 9);
    set_slot_summary(-1, 1, 2, 3, 4, 5, 6, 7, 8, 9);
    for (const SaveSlotSummary& s : prefs_head.slots) EXPECT_EQ(s.team1, SLOT_EMPTY);
    set_slot_summary(7, 1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(prefs_head.slots[7].inning_half, 9);
}

// init_defaults with the controllers of the machine: the keyboard always, sticks as plugged.
class Defaults : public Preferences {
protected:
    void SetUp() override {
        Preferences::SetUp();
        const TagWord none[] = {TAG_END};
        ASSERT_EQ(HOST_SetUpWindows(none), ENG_OK);
    }
    void TearDown() override {
        input_shutdown();
        INP_ShutDown();
        sysapi_test::DetachAllJoysticks();
        HOST_ShutDownWindows();
        sysapi_test::DestroyAllWindows();
        Preferences::TearDown();
    }
    void Start() {
        ASSERT_EQ(INP_SetUp(nullptr), ENG_OK);
        init_controller();
    }
    static int Owner(int port) { return controller_ports[port].owner; }
};

TEST_F(Defaults, ControllersFallToThePlayersByKind) {
    struct Case {
        const char* what;
        int sticks_buttons[2];  // 0: none
        uint8_t kind1, kind2;   // stored
        uint8_t want1, want2;   // after the binding
    };
    const Case cases[] = {
        {"keyboard only", {0, 0}, 2, 4, KIND_KEYBOARD, KIND_NONE},
        {"four-button pad and keyboard", {4, 0}, 2, 4, KIND_FOUR_BUTTON, KIND_KEYBOARD},
        {"a lone six-button pad goes to player two", {6, 0}, 2, 4, KIND_KEYBOARD, KIND_SIX_BUTTON},
        {"two pads", {4, 2}, 2, 3, KIND_FOUR_BUTTON, KIND_TWO_BUTTON},
        {"player one's kind missing, keyboard taken by two", {2, 0}, 1, 4, KIND_KEYBOARD, KIND_TWO_BUTTON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int b : c.sticks_buttons) {
            if (b) {
                ASSERT_GE(sysapi_test::AttachJoystick("Pad", 2, b, 0), 0);
            }
        }
        Start();
        set_default_options();
        game_options.controller_kind_1 = c.kind1;
        game_options.controller_kind_2 = c.kind2;
        ASSERT_EQ(save_prefs(), 0);
        init_defaults();
        EXPECT_EQ(game_options.controller_kind_1, c.want1);
        EXPECT_EQ(game_options.controller_kind_2, c.want2);
        input_shutdown();
        INP_ShutDown();
        sysapi_test::DetachAllJoysticks();
    }
}

TEST_F(Defaults, InitDefaultsSetsTheStartState) {
    Start();
    set_default_options();
    prefs_head.commentary = 1;
    game_options.hi_res = 0;
    game_options.program_state = PS_PAUSE;
    ASSERT_EQ(save_prefs(), 0);
    std::strcpy(bkgnd_name, "pix\\qkmow.pcx");
    physics_step = {3, 9, 3, 9};
    cursor_x = cursor_y = 1;
    init_defaults();
    EXPECT_EQ(bkgnd_name[0], '\0');
    EXPECT_EQ(program_state, PS_FRONT_END);
    EXPECT_EQ(prefs_head.commentary, 0);
    EXPECT_EQ(game_options.hi_res, 1);
    EXPECT_EQ(cursor_x, 320);
    EXPECT_EQ(cursor_y, 200);
    EXPECT_EQ(derby_players, 2);
    EXPECT_EQ(derby_players_remembered, 2);
    EXPECT_EQ(derby_rounds, 1);
    EXPECT_EQ(derby_innings, 1);
    EXPECT_EQ(derby_outs, 3);
    EXPECT_EQ(physics_step.ticks, 1);
    EXPECT_EQ(physics_step.fraction, 0);
}

TEST_F(Defaults, NoControllerAtAllEndsTheGame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Start();
            for (ControllerPort& p : controller_ports) p.device = nullptr;
            init_defaults();
            std::exit(0);
        },
        testing::ExitedWithCode(255), "You need a controller connected to the machine!");
}

}  // namespace
