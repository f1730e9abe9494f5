// The preferences file: what each length of file restores, the fix-ups of
// every load, a save on a fresh game folder and a save that cannot be kept,
// and the controller binding of the start-up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <iterator>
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
    // The blocks lie end to end at bytes 0, 88 and 143, and 88 + 55 + 160 gives 303 bytes. If a
    // block changes size, these numbers and the file lengths used in the tests change with it.
    std::vector<uint8_t> bytes(PREFS_FILE_SIZE);
    std::memcpy(bytes.data(), &head, 88);
    std::memcpy(bytes.data() + 88, &options, 55);
    std::memcpy(bytes.data() + 143, &book, 160);
    return bytes;
}

// Each test works in its own folder with an empty saves folder and zeroed blocks, so values found
// after a load do not come from an earlier test.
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

    // Blocks whose every option byte holds an allowed value other than its
    // default, with eight sound summaries and a marked record book.
    static void MarkedBlocks(PrefsHead& head, GameOptions& options, RecordBook& book) {
        // Works on the global blocks, because option_byte_address points into them, and copies the
        // result out afterwards. The globals are left marked.
        set_default_options();
        for (const OptionByte& rule : option_bytes) *option_byte_address(rule) = OtherAllowed(rule);
        for (int i = 0; i < SAVE_SLOTS; ++i)
            prefs_head.slots[i] = {uint8_t(i), uint8_t(20 + i), 3, 31, 0x21, 0x21, 0x21, 0x21, 0x21};
        head = prefs_head;
        options = game_options;
        std::memset(&book, 0x33, sizeof book);
    }
    // Gives the lowest allowed value that is not the default. A rule that allows nothing else gets
    // its default back, so for such a byte the marked value and the default are the same.
    static uint8_t OtherAllowed(const OptionByte& rule) {
        for (int v = 0; v < 256; ++v)
            if (v != rule.default_value && option_value_allowed(rule, uint8_t(v))) return uint8_t(v);
        return rule.default_value;
    }
};

// For each length the test writes a file, upsets a few globals and loads. It then expects either
// all three blocks or the full defaults.
TEST_F(Preferences, EachLengthOfFileRestoresWhatItHolds) {
    PrefsHead head;
    GameOptions options;
    RecordBook book;
    MarkedBlocks(head, options, book);
    const std::vector<uint8_t> whole = FileImage(head, options, book);

    // How the lengths fall: 302 bytes still give the record book 159, so the load stands. With 88
    // the options get nothing, with 100 they get 12 but the book gets none, and with 143 the book
    // again gets none, so these end in defaults.
    struct Case {
        size_t size;
        bool restored;  // else the defaults
    };
    // A read that gets at least one byte counts as done, one that gets none ends the load.
    for (const Case c : {Case{303, true}, Case{302, true}, Case{400, true}, Case{0, false}, Case{1, false},
                         Case{88, false}, Case{100, false}, Case{143, false}}) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> bytes = whole;
        // Cuts the image short or, for 400, fills it up with 0x77, which the load must not take
        // into any block.
        bytes.resize(c.size, 0x77);
        ioenv::WriteFile(PrefsPath(), bytes);
        game_options.practice_pitch = 0;
        // These two are not in the file. Every load sets them back, whether the file was usable or
        // not.
        menu_player = 2;
        roster_side = 1;
        load_prefs();
        if (c.restored) {
            EXPECT_EQ(std::memcmp(&prefs_head, &head, sizeof head), 0);
            EXPECT_EQ(std::memcmp(&game_options, &options, sizeof options), 0);
            // Leaves out the last byte, which the file of 302 bytes does not hold.
            EXPECT_EQ(std::memcmp(&record_book, &book, sizeof book - 1), 0);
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

// The file ends ten bytes into the record book. Bytes 0 to 9 come from the file as 0x33, and from
// byte 10 on the old 0x44 must remain.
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
    EXPECT_EQ(game_options.team1, options.team1);
}

TEST_F(Preferences, MissingFileGivesEveryDefault) {
    load_prefs();
    const PrefsHead& p = prefs_head;
    for (const SaveSlotSummary& s : p.slots) {
        EXPECT_EQ(s.team1, SLOT_EMPTY);
        EXPECT_EQ(s.inning_half, 0);
    }
    // The 16 bytes after the slot summaries: eight summaries of 9 bytes fill 0 to 71, and these
    // run from 72 to 87.
    const uint8_t head_tail[] = {1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1};
    EXPECT_EQ(std::memcmp(&p.unused72, head_tail, sizeof head_tail), 0);
    // The whole options block in file order. It is compared byte by byte, so adding or moving an
    // option means changing this list as well.
    const uint8_t options[55] = {29, 28, 0, 10, 1, 2, 4, 0, 0, 0, 4, 2, 2, 1, 13, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0,
                                 6,  12, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0,
                                 2,  2,  1};
    EXPECT_EQ(std::memcmp(&game_options, options, 55), 0) << "full_screen 1 from the fix-up";
}

// Pitches 1 to 9 are kept and 13 stands for varied. Anything else, such as 0, 10 or 255, is loaded
// as 13.
TEST_F(Preferences, PracticePitchOutsideThePitchesBecomesVaried) {
    const std::pair<uint8_t, uint8_t> cases[] = {{0, 13}, {1, 1}, {4, 4}, {9, 9}, {10, 13}, {12, 13}, {13, 13}, {255, 13}};
    for (auto [stored, loaded] : cases) {
        set_default_options();
        game_options.practice_pitch = stored;
        ASSERT_EQ(save_prefs(), 0);
        // A value that no case expects, so the result must have come from the load.
        game_options.practice_pitch = 77;
        load_prefs();
        EXPECT_EQ(game_options.practice_pitch, loaded) << int(stored);
    }
}

// For each rule, one byte of a sound file is replaced by the first value the rule refuses. The
// load must repair that byte and change no other.
TEST_F(Preferences, EachByteOutsideItsValuesTakesItsDefaultAndLeavesTheRest) {
    PrefsHead head;
    GameOptions options;
    RecordBook book;
    MarkedBlocks(head, options, book);
    int checked = 0;
    for (const OptionByte& rule : option_bytes) {
        if (rule.block == OptionBlock::Game && rule.offset == offsetof(GameOptions, full_screen)) continue;  // always 1
        for (int v = 0; v < 256; ++v) {
            if (option_value_allowed(rule, uint8_t(v))) continue;
            SCOPED_TRACE(testing::Message() << (rule.block == OptionBlock::Head ? "head " : "options ")
                                            << int(rule.offset) << " = " << v);
            // The load of the previous pass has changed the globals, so the marked blocks are put
            // back before the next byte is spoiled.
            prefs_head = head, game_options = options, record_book = book;
            *option_byte_address(rule) = uint8_t(v);
            ioenv::WriteFile(PrefsPath(), FileImage(prefs_head, game_options, record_book));
            load_prefs();
            EXPECT_EQ(*option_byte_address(rule), rule.default_value);
            *option_byte_address(rule) = OtherAllowed(rule);
            // The repaired byte has just been given its marked value again, so the blocks match in
            // full only if nothing else was touched.
            EXPECT_EQ(std::memcmp(&prefs_head, &head, sizeof head), 0);
            EXPECT_EQ(std::memcmp(&game_options, &options, sizeof options), 0);
            ++checked;
            break;  // the first value outside is enough for each byte
        }
    }
    // Guards against a loop that passes because it tested next to nothing, for instance if the
    // rules came to accept every value.
    EXPECT_GT(checked, 50);
    // The bytes that matter most, by name: a screen mode of 0, a team id past the all-stars.
    prefs_head = head, game_options = options;
    game_options.ScreenMode = 0, game_options.team1 = 30, game_options.park_team = -3;
    // 0x85 is partner 5 with bit 7 set. It must come through whole, so the range check has to look
    // at the low bits alone.
    game_options.season_length = 3, game_options.choose_team_step = 5, game_options.trade_partner = 0x85;
    ioenv::WriteFile(PrefsPath(), FileImage(prefs_head, game_options, record_book));
    load_prefs();
    EXPECT_EQ(game_options.ScreenMode, 1);
    EXPECT_EQ(game_options.team1, 29);
    EXPECT_EQ(game_options.park_team, 12);
    EXPECT_EQ(game_options.season_length, 4);
    EXPECT_EQ(game_options.choose_team_step, 0);
    EXPECT_EQ(game_options.trade_partner, 0x85) << "bit 7 is the trade screens' flag";
}

TEST(OptionTable, EveryByteOfBothBlocksHasOneRuleInOrderAndItsDefaultIsAllowed) {
    for (int i = 0; i < OPTION_BYTE_COUNT; ++i) {
        const OptionByte& r = option_bytes[i];
        // The table covers the head from HEAD_OPTION_FIRST to byte 87 and then the options from
        // byte 0. Rule number 88 - HEAD_OPTION_FIRST is therefore the first of the options block.
        const bool head = i < 88 - HEAD_OPTION_FIRST;
        EXPECT_EQ(r.block == OptionBlock::Head, head) << i;
        EXPECT_EQ(r.offset, head ? HEAD_OPTION_FIRST + i : i - (88 - HEAD_OPTION_FIRST)) << i;
        EXPECT_TRUE(option_value_allowed(r, r.default_value)) << i;
        // Going from a rule to its address and back must give the same entry, so no two rules may
        // share a byte.
        EXPECT_EQ(find_option_byte(option_byte_address(r)), &r);
    }
    // The slot summaries lie before the first rule in the head and are checked by
    // slot_summary_valid instead.
    EXPECT_EQ(find_option_byte(&prefs_head.slots[0].day), nullptr);
}

// A summary begins with two teams, a month counted from April as 0 and a day. One bad field
// empties the whole slot, not just that field.
TEST_F(Preferences, ASummaryThatCannotBeReadsAsEmpty) {
    struct Case {
        SaveSlotSummary summary;
        bool kept;
    };
    const Case cases[] = {
        {{3, 17, 4, 21, 40, 38, 255, 255, 7}, true},
        {{127, 0xFF, 0, 1, 0, 0, 0, 0, 0}, true},
        {{29, 28, 6, 31, 0, 0, 0, 0, 0}, true},   // October the 31st
        {{2, 3, 3, 31, 0, 0, 0, 0, 0}, true},     // July the 31st
        {{2, 3, 0, 31, 0, 0, 0, 0, 0}, false},    // April has 30 days
        {{2, 3, 5, 31, 0, 0, 0, 0, 0}, false},    // and September
        {{2, 3, 1, 0, 0, 0, 0, 0, 0}, false},
        {{2, 3, 1, 32, 0, 0, 0, 0, 0}, false},
        {{2, 3, 7, 1, 0, 0, 0, 0, 0}, false},
        {{30, 3, 1, 1, 0, 0, 0, 0, 0}, false},
        {{2, 200, 1, 1, 0, 0, 0, 0, 0}, false},
        {{0xFF, 9, 9, 9, 9, 9, 9, 9, 9}, true},   // an empty slot stands as it is
    };
    const SaveSlotSummary empty{0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    const size_t count = std::size(cases);
    // There are more cases than save slots, so they go through the file eight at a time; the
    // second round fills its unused slots with empty summaries.
    for (size_t first = 0; first < count; first += SAVE_SLOTS) {
        set_default_options();
        for (size_t i = 0; i < SAVE_SLOTS; ++i)
            prefs_head.slots[i] = first + i < count ? cases[first + i].summary : empty;
        ioenv::WriteFile(PrefsPath(), FileImage(prefs_head, game_options, record_book));
        // Wipes the summaries from memory, so that what is compared below was read from the file.
        set_default_options();
        load_prefs();
        for (size_t i = 0; i < SAVE_SLOTS && first + i < count; ++i) {
            const Case& c = cases[first + i];
            const SaveSlotSummary& want = c.kept ? c.summary : empty;
            EXPECT_EQ(std::memcmp(&prefs_head.slots[i], &want, sizeof want), 0) << "case " << first + i;
        }
    }
    // The same cases again, asked of the check directly without a file between.
    for (const Case& c : cases) EXPECT_EQ(slot_summary_valid(c.summary), c.kept ? 1 : 0);
}

// The file is compared with the image built from the blocks in memory, and the blocks are then
// loaded back over the defaults.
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
    // Slot 2 starts at byte 2 * 9 = 18 with its first team, and its ninth and last field is byte
    // 26.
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

// Three ways for a save to fail: in the writing, in putting the file in its place, and for want of
// a folder. Each must return 1, and the first must leave the old file as it was.
TEST_F(Preferences, ASaveThatCannotBeKeptReportsFailureAndLeavesTheOldFile) {
    set_default_options();
    ASSERT_EQ(save_prefs(), 0);
    const std::vector<uint8_t> before = ioenv::ReadFile(PrefsPath());

    // Every write fails after the first 100 bytes.
    static size_t written;
    // The counter is static because the hook is a lambda without captures. It keeps its value if
    // the test is run again in the same process, so it is set here.
    written = 0;
    AIO_SetWriteHook([](int fd, const void* b, size_t n) -> ssize_t {
        // A write that would pass 100 bytes in total is refused whole. The file needs 303, so the
        // save cannot complete however it divides its writes.
        if (written + n > 100) return -1;
        written += n;
        return ::write(fd, b, n);
    });
    game_options.team1 = 3;
    EXPECT_EQ(save_prefs(), 1);
    // Taken off before anything else is written, since the hook would go on refusing writes.
    AIO_SetWriteHook(nullptr);
    EXPECT_EQ(ioenv::ReadFile(PrefsPath()), before);

    // Every write complete, but the file cannot replace what stands at its name.
    std::filesystem::remove(PrefsPath());
    // A folder with something in it now stands at the file's name, so the finished file cannot be
    // moved there.
    std::filesystem::create_directories(PrefsPath() + "/in_the_way");
    EXPECT_EQ(save_prefs(), 1) << "a failed close is a failed save";

    // No folder to save into.
    std::filesystem::remove_all(root_ + "saves");
    EXPECT_EQ(save_prefs(), 1);
}

// Indexes 8 and -1 lie just outside the array on either side and must write nothing, while 7, the
// last slot, is still accepted.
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
    // Brings up the windows but not the input, which each test starts itself through Start.
    void SetUp() override {
        Preferences::SetUp();
        const TagWord none[] = {TAG_END};
        ASSERT_EQ(HOST_SetUpWindows(none), ENG_OK);
    }
    // Takes things down in the opposite order: input first, then the joysticks and windows, and
    // the game folder last.
    void TearDown() override {
        input_shutdown();
        INP_ShutDown();
        sysapi_test::DetachAllJoysticks();
        HOST_ShutDownWindows();
        sysapi_test::DestroyAllWindows();
        Preferences::TearDown();
    }
    // Kept apart from SetUp so that a test can plug in its joysticks first.
    void Start() {
        ASSERT_EQ(INP_SetUp(nullptr), ENG_OK);
        init_controller();
    }
    static int Owner(int port) { return controller_ports[port].owner; }
};

// The stored kinds are wishes, and the binding fits them to what is plugged in. With only a
// keyboard player one gets it and player two has none; with a four-button pad player one takes the
// pad and the keyboard falls to player two.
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
        // The kinds have to be in the file, because init_defaults loads the preferences and would
        // replace values set only in memory.
        ASSERT_EQ(save_prefs(), 0);
        init_defaults();
        EXPECT_EQ(game_options.controller_kind_1, c.want1);
        EXPECT_EQ(game_options.controller_kind_2, c.want2);
        // Unplugs everything so the next case starts without the sticks of this one. TearDown
        // makes the same calls again after the last case, so they must bear being repeated.
        input_shutdown();
        INP_ShutDown();
        sysapi_test::DetachAllJoysticks();
    }
}

// Saves and sets values that differ from the start state, so each check shows that init_defaults
// wrote the value itself. Commentary, hi_res and the program state are set after the load,
// whatever the file says.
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
    // The block runs in the child process, so the emptied ports do not reach the test program
    // itself. The exit with 0 is met only if init_defaults returns, and it then fails the test
    // because 255 is expected.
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
