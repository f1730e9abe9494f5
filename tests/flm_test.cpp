// The frame-animation player on files read in the background through the
// host-file driver, written with the animation writer or damaged by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "foundation/flm.h"
#include "foundation/stream.h"
#include "foundation/stream_hold.h"
#include "onfield/play_flow.h"
#include "tests/support/game_files.h"
#include "tools/flmwrite/flmwriter.h"
#include "tools/rlewrite/rlewriter.h"

namespace {

using Picture = flmw::Picture;

// Counts the polls: a task on the main list runs once in every poll.
uint32_t g_polls = 0;
// The speech stream's flags drop to 0 at this poll.
uint32_t g_speech_until = 0;
// The speech test points speech_stream at this object, and the tests change just its flags.
AudioStream g_speech;

// The comparison is "at or after", so with g_speech_until at 0 the flags are cleared on every poll
// and no speech is heard of. With 30 they last until the thirtieth poll.
void CountPoll(Task*) {
    g_polls++;
    if (g_polls >= g_speech_until) g_speech.flags = 0;
}

struct Shown {
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<uint32_t> at_poll;
    ImageData* target = nullptr;
};
// The pixels are copied because later frames are drawn over the same board memory. The poll number
// goes in at the same index as its picture, which lets the tests measure how long a picture
// stayed.
void Record(void* user, ImageData* target) {
    auto* s = static_cast<Shown*>(user);
    s->pictures.emplace_back(board_pixels, board_pixels + sizeof board_pixels);
    s->at_poll.push_back(g_polls);
    s->target = target;
}

class Flm : public testenv::GameFileTest {
protected:
    void SetUp() override {
        GameFileTest::SetUp();
        // The size matters to the damaged-file test, where 4096 bytes of board pixels and a
        // frame's data together must exceed 8192 by one.
        UseDecompBuffer(8192);
        TSK_InitTask(&poll_task_);
        poll_task_.callback = CountPoll;
        TSK_Add(&poll_task_);
        g_polls = 0;
        g_speech_until = 0;
        g_speech.flags = 0;
        std::memset(board_pixels, 0, sizeof board_pixels);
        // Free memory is measured last, so what the set-up itself takes is not counted against the
        // player in TearDown.
        free_at_start_ = MEM_GetFree(0);
    }
    void TearDown() override {
        EXPECT_EQ(stream_hold_count, 0u) << "every hold is ended";
        EXPECT_EQ(MEM_GetFree(0), free_at_start_) << "the frame table is given back";
        speech_stream = nullptr;
        // The task is a member of this fixture and must leave the main list before the fixture is
        // destroyed, or the next poll would run a dead object.
        TSK_Remove(&poll_task_);
        GameFileTest::TearDown();
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) { ioenv::WriteFile(root_ + name, bytes); }
    static std::vector<uint8_t> Encode(const std::vector<Picture>& frames) {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_TRUE(flmw::Encode(frames, out, error)) << error;
        return out;
    }
    Shown Play(const char* name) {
        Shown s;
        // The address of a local is handed over as the callback's user pointer, which works
        // because the call returns after the animation has ended.
        play_flm(name, &s, &board_image, Record, 64, 64, board_pixels);
        return s;
    }
    static Picture Solid(uint8_t c) {
        Picture p;
        p.Fill(c);
        return p;
    }

    Task poll_task_{};
    uint32_t free_at_start_ = 0;
};

TEST_F(Flm, EveryFrameIsShownInTurnAndTheLastStaysForTwentyPolls) {
    // Each picture builds on the one before, so the frames differ by small areas; b appears twice
    // in the file to produce a frame without data.
    Picture a = Solid(5), b = a, c;
    b.Rect(10, 20, 7, 3, 9);
    c = b;
    c.Text(2, 40, "GO!", 200);
    Write("three.flm", Encode({a, b, b, c}));
    const Shown s = Play("three.flm");
    ASSERT_EQ(s.pictures.size(), 4u);
    EXPECT_EQ(s.pictures[0], a.px);
    EXPECT_EQ(s.pictures[1], b.px);
    EXPECT_EQ(s.pictures[2], b.px) << "a frame of size 0 repeats the picture";
    EXPECT_EQ(s.pictures[3], c.px);
    EXPECT_EQ(s.target, &board_image);
    EXPECT_EQ(board_image.pixels, board_pixels);
    // The count runs from the poll at which the last picture was shown, and one extra poll is
    // allowed for the step that notices the end.
    EXPECT_GE(g_polls - s.at_poll.back(), 20u);
    EXPECT_LE(g_polls - s.at_poll.back(), 21u);
}

TEST_F(Flm, OneFrameIsShownThenHeld) {
    Write("one.flm", Encode({Solid(77)}));
    const Shown s = Play("one.flm");
    ASSERT_EQ(s.pictures.size(), 1u);
    EXPECT_EQ(s.pictures[0], Solid(77).px);
    EXPECT_GE(g_polls - s.at_poll[0], 20u);
}

TEST_F(Flm, ALaterFrameOfZerosChangesNothing) {
    // Frame 1 covers a 16 x 16 square with index 0 (transparent): made by hand,
    // since the writer leaves unchanged frames empty.
    const std::vector<uint8_t> one = Encode({Solid(3)});
    // 256 zero bytes are the 16 x 16 pixels of the square, packed as the player expects frame
    // data.
    const std::vector<uint8_t> zeros = rlew::Encode(std::vector<uint8_t>(256, 0));
    FlmHeader h = flm_header_from(one.data());
    h.frame_count = 2;
    // The header takes 8 bytes and each table entry 12. With one frame the data starts at 20; with
    // two, the second entry sits at 20 and the data starts at 32.
    const FlmFrame f0 = flm_frame_from(one.data() + 8);
    // Corners are inclusive, so 8 to 23 covers 16 pixels each way.
    const FlmFrame f1{static_cast<uint16_t>(zeros.size()), 8, 23, 8, 23, 0};
    std::vector<uint8_t> file(8 + 24);
    std::memcpy(file.data(), &h, 8);
    std::memcpy(file.data() + 8, &f0, 12);
    std::memcpy(file.data() + 20, &f1, 12);
    // The first frame's data is taken from behind the old one-entry table, and the zeros must
    // follow it in table order.
    file.insert(file.end(), one.begin() + 20, one.end());
    file.insert(file.end(), zeros.begin(), zeros.end());
    Write("zeros.flm", file);
    const Shown s = Play("zeros.flm");
    ASSERT_EQ(s.pictures.size(), 2u);
    EXPECT_EQ(s.pictures[1], Solid(3).px);
}

TEST_F(Flm, SpeechMakesItWaitAtTheStartAndAtTheEnd) {
    speech_stream = &g_speech;
    g_speech.flags = SF_ACTIVE | SF_PLAYING;
    // The polls are counted from 0 at set-up, so the first picture cannot come before poll 30 if
    // the player waits.
    g_speech_until = 30;
    Write("one.flm", Encode({Solid(8), Solid(9)}));
    const Shown s = Play("one.flm");
    ASSERT_EQ(s.pictures.size(), 2u);
    EXPECT_GE(s.at_poll[0], 30u) << "nothing is read while the speech is active";

    // Speech that starts during the animation holds the end until it stops.
    g_polls = 0;
    g_speech_until = 0;
    g_speech.flags = 0;
    // A static member of a local struct gives the plain function the player takes as a callback,
    // kept inside this test.
    struct Speak {
        static void Shown2(void* user, ImageData* target) {
            Record(user, target);
            g_speech.flags = SF_PLAYING;
            // This runs for both frames, so the second call moves the end of the speech to 60
            // polls after the last picture. That is longer than the usual 20, and the wait can be
            // told from it.
            g_speech_until = g_polls + 60;
        }
    };
    Shown u;
    play_flm("one.flm", &u, &board_image, Speak::Shown2, 64, 64, board_pixels);
    ASSERT_EQ(u.pictures.size(), 2u);
    EXPECT_GE(g_polls - u.at_poll.back(), 59u);
}

TEST_F(Flm, DamagedFilesEndQuietly) {
    Picture a = Solid(4), b = a;
    // The second frame changes the whole board, so it has real data and corners for the cases
    // below to damage.
    b.Rect(0, 0, 64, 64, 6);
    const std::vector<uint8_t> good = Encode({a, b});
    // Every case damages its own copy of the good file, so the faults do not add up.
    auto with = [&](auto change) {
        std::vector<uint8_t> f = good;
        change(f);
        return f;
    };
    // The entry for frame i lies at 8 + 12 * i, so frame 1 is at byte 20, and changes go straight
    // into the file's bytes.
    auto frame = [](std::vector<uint8_t>& f, int i) { return reinterpret_cast<FlmFrame*>(f.data() + 8 + 12 * i); };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t shown;
    };
    // Damage to the header, the table or the first frame shows nothing, while damage to the second
    // still shows the first. The board's last column is 63, so x1 = 64 is one too far. The last
    // case gives 4097 bytes of data, and with 4096 of pixels that makes 8193, one over the buffer.
    const Case cases[] = {
        {"a header cut short", {1, 0, 2}, 0},
        {"no frames", with([](auto& f) { f.resize(8), f[2] = f[3] = 0; }), 0},
        {"a frame table cut short", with([](auto& f) { f.resize(8 + 12 + 5); }), 0},
        {"the last frame's data cut short", with([](auto& f) { f.pop_back(); }), 1},
        {"a rectangle past the board's right edge", with([&](auto& f) { frame(f, 1)->x1 = 64; }), 1},
        {"a rectangle past the board's bottom", with([&](auto& f) { frame(f, 1)->y1 = 70; }), 1},
        {"corners the wrong way round", with([&](auto& f) { frame(f, 1)->x0 = 9, frame(f, 1)->x1 = 3; }), 1},
        {"a first frame larger than the board", with([&](auto& f) { frame(f, 0)->y1 = 64; }), 0},
        {"data and pixels together larger than the buffer",
         with([&](auto& f) { frame(f, 1)->packed_size = static_cast<uint16_t>(8192 - 4096 + 1); }), 1},
    };
    for (const Case& c : cases) {
        Write("bad.flm", c.bytes);
        const Shown s = Play("bad.flm");
        EXPECT_EQ(s.pictures.size(), c.shown) << c.what;
        // The holds are checked after each file, so a hold left behind is reported with the case
        // that caused it.
        EXPECT_EQ(stream_hold_count, 0u) << c.what;
    }
    const Shown none = Play("missing.flm");
    EXPECT_TRUE(none.pictures.empty());
    Shown nothing;
    // The file left from the last case does show its first frame when played normally, so the
    // empty result here comes from the null pixel memory.
    play_flm("bad.flm", &nothing, &board_image, Record, 64, 64, nullptr);
    EXPECT_TRUE(nothing.pictures.empty());
}

TEST_F(Flm, BoardAnimationsRotateExceptAfterAHomeRun) {
    board_animation_index = 0;
    board_situation = 0;
    std::vector<std::string> names;
    for (int i = 0; i < 6; i++) names.push_back(next_video_board_animation());
    // Five names take turns, and the sixth call is back at the first. The dv_b animation is not
    // among them.
    EXPECT_EQ(names, (std::vector<std::string>{"flics\\dv_e.flm", "flics\\dv_f.flm", "flics\\dv_c.flm",
                                               "flics\\dv_d.flm", "flics\\dv_a.flm", "flics\\dv_e.flm"}));
    board_situation = 3;
    EXPECT_STREQ(next_video_board_animation(), "flics\\dv_b.flm");
    // Six calls around five names leave the index at 1, and the home run animation does not move
    // it, so the rotation goes on where it stopped.
    EXPECT_EQ(board_animation_index, 1);
    board_situation = 0;
}

TEST_F(Flm, TheBoardAnimationsOfTheGameFolderPlay) {
    // Each animation goes through the writer, a file and the player, and every picture must come
    // back pixel for pixel.
    for (const flmw::Animation& a : flmw::BoardAnimations()) {
        Write(a.name + ".flm", Encode(a.frames));
        const Shown s = Play((a.name + ".flm").c_str());
        ASSERT_EQ(s.pictures.size(), a.frames.size()) << a.name;
        for (size_t i = 0; i < a.frames.size(); i++) EXPECT_EQ(s.pictures[i], a.frames[i].px) << a.name << " " << i;
    }
}

}  // namespace
