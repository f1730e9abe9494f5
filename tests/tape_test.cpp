// The tape reader: which records a tape applies frame by frame, across blocks
// and at a short end, and how it stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/memory.h"
#include "foundation/pc_input.h"
#include "match/game_frame.h"
#include "match/match_driver.h"
#include "match/tape.h"
#include "tests/support/io_env.h"
#include "tools/taperec/tapewriter.h"

namespace {

// Record k: player one holds k + 1, player two k * 3 + 7; steps run 1.0 to 4.255.
TapeRecord RecordOf(uint32_t k) {
    // one_held differs for each record, so a held word tells which record was applied: record 1
    // holds 2, with 2 step ticks and fraction 1.
    return TapeRecord{k + 1, k ^ 0x55u, k * 3 + 7, k + 9, 1, static_cast<uint16_t>(1 + k % 4),
                      static_cast<uint16_t>(k % 256)};
}

class Tape : public ::testing::Test {
protected:
    void SetUp() override {
        ioenv::Start();
        std::filesystem::create_directories(dir_ / "demos");
        ioenv::MountHost("WAD:", (dir_.path() + "/").c_str(), 2);
        saved_one_ = player_one_pad;
        saved_two_ = player_two_pad;
        player_one_pad = &one_;
        player_two_pad = &two_;
        tape_state = TAPE_NONE;
    }
    void TearDown() override {
        // The tape is closed while the file layer still runs; ioenv::Stop comes last.
        close_tape();
        tape_state = TAPE_NONE;
        player_one_pad = saved_one_;
        player_two_pad = saved_two_;
        reset_sim_steps();
        ioenv::Stop();
    }
    void WriteTape(const char* name, size_t records, size_t extra_bytes = 0) {
        std::vector<TapeRecord> list;
        for (uint32_t k = 0; k < records; ++k) list.push_back(RecordOf(k));
        std::vector<uint8_t> bytes = tape_bytes(list);
        // The tail is made of 0xEE bytes, so a partial record applied by mistake would give a held
        // word that no record here has.
        bytes.resize(bytes.size() + extra_bytes, 0xEE);
        ioenv::WriteFile(dir_ / ("demos/" + std::string(name) + ".tpe"), bytes);
    }
    // Plays the tape to its end: player one's held word of each frame that applied a record.
    std::vector<uint32_t> PlayAll(const char* name) {
        std::vector<uint32_t> applied;
        open_tape(name, 1);
        // The bound keeps a tape that never ends from hanging the test; the longest one here has
        // 2500 records.
        for (int frame = 0; frame < 5000 && tape_state == TAPE_PLAYING; ++frame) {
            // Marks the pad so that a frame which applied nothing can be told from one that did.
            // The records here hold at most 2500, far from the mark.
            one_.current = SENTINEL;
            tape_frame();
            if (one_.current != SENTINEL) applied.push_back(one_.current);
        }
        return applied;
    }
    static constexpr uint32_t SENTINEL = 0xDEADBEEF;
    ioenv::TempDir dir_;
    Pad one_{}, two_{};
    Pad* saved_one_ = nullptr;
    Pad* saved_two_ = nullptr;
};

TEST_F(Tape, RecordsFromOneOnPlayInOrderAndNothingStaleAfterTheEnd) {
    struct Case {
        const char* name;
        size_t records;
        size_t extra_bytes;  // a partial record after them
    };
    // Record 0 is never applied, so n records give n - 1 held words: 10 records give 2 to 10,
    // while "empty" and "short" give none. The extra bytes must add nothing.
    const Case cases[] = {
        {"empty", 0, 0},    {"short", 0, 23}, {"ten", 10, 0},          {"ninenine", 999, 0},
        {"thousand", 1000, 0}, {"long", 2500, 0}, {"partial", 10, 5}, {"blockpart", 1000, 12},
    };
    for (const Case& c : cases) {
        WriteTape(c.name, c.records, c.extra_bytes);
        const std::vector<uint32_t> applied = PlayAll(c.name);
        std::vector<uint32_t> expected;
        for (uint32_t k = 1; k < c.records; ++k) expected.push_back(RecordOf(k).one_held);
        EXPECT_EQ(applied, expected) << c.name;
        EXPECT_EQ(tape_state, TAPE_ENDED) << c.name;
    }
}

TEST_F(Tape, ARecordDrivesBothPadsAndTheStep) {
    WriteTape("both", 3);
    // Three records make two frames of input, from records 1 and 2; the third tape_frame call
    // finds the end.
    open_tape("both", 1);
    tape_frame();
    const TapeRecord r = RecordOf(1);
    EXPECT_EQ(one_.current, r.one_held);
    EXPECT_EQ(one_.pressed, r.one_pressed);
    EXPECT_EQ(two_.current, r.two_held);
    EXPECT_EQ(two_.pressed, r.two_pressed);
    EXPECT_EQ(physics_step.ticks, r.step_ticks);
    EXPECT_EQ(physics_step.fraction, r.step_fraction);
    // Without a second controller player two's words go nowhere.
    player_two_pad = &idle_pad;
    // Copied before the frame, so that a write to the shared idle pad would show.
    const Pad idle = idle_pad;
    tape_frame();
    EXPECT_EQ(one_.current, RecordOf(2).one_held);
    EXPECT_EQ(idle_pad.current, idle.current);
    EXPECT_EQ(idle_pad.pressed, idle.pressed);
    tape_frame();
    EXPECT_EQ(tape_state, TAPE_ENDED);
}

TEST_F(Tape, AnInterruptedTapeClosesAndAppliesNothing) {
    WriteTape("stop", 50);
    open_tape("stop", 1);
    tape_frame();
    // Set from outside between two frames. The next tape_frame closes the tape but keeps this
    // state instead of TAPE_ENDED, and leaves the pad alone.
    tape_state = TAPE_INTERRUPTED;
    one_.current = SENTINEL;
    tape_frame();
    EXPECT_EQ(tape_state, TAPE_INTERRUPTED);
    EXPECT_EQ(one_.current, SENTINEL);
    tape_frame();  // closed: nothing more
    EXPECT_EQ(one_.current, SENTINEL);
    // A new tape opens after it.
    EXPECT_EQ(PlayAll("stop").size(), 49u);
}

TEST_F(Tape, WithoutMemoryForTheBufferNoTapeOpens) {
    WriteTape("mem", 20);
    std::vector<void*> taken;
    // Each pass takes a little over half of the largest free block (516 of 1000 bytes), until no
    // free block reaches half of TAPE_BLOCK_SIZE and the tape's buffer finds no room.
    while (MEM_GetFree(MEMF_LARGEST) >= TAPE_BLOCK_SIZE / 2) {
        void* block = MEM_Alloc(MEM_GetFree(MEMF_LARGEST) / 2 + 16, 0);
        if (!block) break;
        taken.push_back(block);
    }
    tape_state = TAPE_PLAYING;
    open_tape("mem", 1);
    EXPECT_EQ(tape_state, TAPE_ENDED);
    // The memory has to go back first; then the same tape opens and applies 19 of its 20 records.
    for (void* block : taken) MEM_Free(block);
    EXPECT_EQ(PlayAll("mem").size(), 19u);
}

TEST_F(Tape, AMissingTapeEndsTheProgram) {
    // The threadsafe style runs the test program afresh for the child process, so the exit is not
    // tried in a plain fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The message is matched as a regular expression, so four backslashes in the source stand for
    // one in the output.
    EXPECT_EXIT(open_tape("nothere", 1), ::testing::ExitedWithCode(255),
                "Couldn't open WAD:demos\\\\nothere.tpe for reading as tape.");
}

}  // namespace
