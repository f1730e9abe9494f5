// The pitching help: the pages over a pitch from the pitcher's choice to the
// accuracy reading, and the help count of a season game running out.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "foundation/options.h"
#include "match/help.h"
#include "match/layout.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "tests/support/test_fonts.h"

namespace {

// Feeds scripted game events to pitching_help_update one frame at a time and checks which help
// page is up after each. Frame is the single step: post, update, swap the event lists. Pitch
// chains such steps into a whole pitch and returns the page changes. Progress lives in the
// motion's action and byte70 and in the render's visible flag, while the remaining count sits in
// the global options and carries over from one pitch to the next.
class PitchingHelp : public ::testing::Test {
protected:
    void SetUp() override {
        game_options = {};
        game_mode = GM_SEASON;
        game_options.ScreenMode = 1;
        game_options.pitcher_skill_1 = 1;  // ROOKIE: window 16 to 22
        game_options.pitching_help_count = 3;
        reset_cameras();
        // Preset 1 is a view in which the help shows; a later test switches to preset 0 to see it
        // hide.
        const CameraView& p = camera_presets[1];
        camera_set(p.x, p.y, p.z, p.pitch, 0, p.yaw, 0, p.roll, 0, p.fov, 0);
        reset_event_lists();
        // Comes after ScreenMode is set, because the box size depends on the mode.
        measure_help_pages();
        buffer_.assign(size_t(4) * 1024, 0);
        render_.buffer = buffer_.data();
        render_.buffer_size = uint32_t(buffer_.size());
        motion_.action = HELP_WAITING;
    }
    // One frame with these events; the page when one is shown after it.
    int Frame(std::initializer_list<GameEvent> events) {
        for (GameEvent e : events) post_event_now(e);
        pitching_help_update(&actor_);
        // The swap ends the frame, so it has to follow the update that reads the posted events.
        swap_event_lists();
        return render_.visible ? motion_.byte70 : -1;
    }
    // The pages shown over one pitch, in turn.
    std::vector<int> Pitch(uint8_t power, uint8_t accuracy) {
        const std::vector<std::vector<GameEvent>> script = {{76}, {77}, {99}, {74}, {100}, {}, {101}};
        std::vector<int> pages;
        auto note = [&pages](int page) {
            // Hidden frames and repeats are dropped, but a page that comes back later is listed
            // again, like the closing 0.
            if (page >= 0 && (pages.empty() || pages.back() != page)) pages.push_back(page);
        };
        for (size_t f = 0; f < script.size(); ++f) {
            // Power is set just before event 100 and accuracy just before event 101, so each
            // reading is in place when its event arrives.
            if (f == 4) game_options.pitch_power = power;
            if (f == 6) game_options.pitch_accuracy = accuracy;
            std::vector<GameEvent> events = script[f];
            // Posted here because a vector cannot be passed as Frame's initializer_list.
            for (GameEvent e : events) post_event_now(e);
            note(Frame({}));
        }
        // Idle frames let the last pages run out by themselves; the box must be hidden by the end.
        for (int f = 0; f < 400; ++f) note(Frame({}));
        EXPECT_EQ(render_.visible, 0);
        return pages;
    }
    std::vector<uint8_t> buffer_;
    ActorRender render_{};
    ActorMotion motion_{};
    // Both links point back at the actor itself, so it forms a list of one.
    Actor actor_{&actor_, &actor_, nullptr, &render_, nullptr, &motion_};
};

TEST_F(PitchingHelp, PagesOverTwoPitchesAndTheCountRunningOut) {
    // After page 4 the power picks the page: 50 gives 5, 75 gives 6, 90 gives 7. The accuracy
    // picks the next one: 19 is inside 16 to 22 and gives 9, while 30 and 10 are outside and give
    // 8.
    EXPECT_EQ(Pitch(75, 19), (std::vector<int>{0, 1, 2, 3, 4, 6, 9, 0}));
    EXPECT_EQ(game_options.pitching_help_count, 2);
    EXPECT_EQ(Pitch(50, 30), (std::vector<int>{0, 1, 2, 3, 4, 5, 8, 0}));
    EXPECT_EQ(game_options.pitching_help_count, 1);
    EXPECT_EQ(Pitch(90, 10), (std::vector<int>{0, 1, 2, 3, 4, 7, 8, 0}));
    EXPECT_EQ(game_options.pitching_help_count, 0);
    // The fourth pitch: the help is over for the game.
    EXPECT_EQ(Frame({76}), -1);
    EXPECT_EQ(motion_.action, HELP_DONE);
    EXPECT_EQ(Frame({77}), -1);
    EXPECT_EQ(motion_.action, HELP_DONE);
}

TEST_F(PitchingHelp, PracticeNeverCountsAndOtherViewsHide) {
    game_mode = GM_PITCHING_PRACTICE;
    game_options.pitching_help_count = 0;
    // A count of 0 would end the help in a season game; here all the pages still come up.
    EXPECT_EQ(Pitch(75, 19), (std::vector<int>{0, 1, 2, 3, 4, 6, 9, 0}));
    EXPECT_EQ(game_options.pitching_help_count, 0);
    EXPECT_EQ(Frame({76}), 0);
    const CameraView& p = camera_presets[0];
    camera_set(p.x, p.y, p.z, p.pitch, 0, p.yaw, 0, p.roll, 0, p.fov, 0);
    EXPECT_EQ(Frame({}), -1);
    // Hiding through the camera returns to waiting, not to done, so a later pitch can show the
    // help again.
    EXPECT_EQ(motion_.action, HELP_WAITING);
}

TEST_F(PitchingHelp, BoxFitsTheTallestPage) {
    game_options.ScreenMode = 1;
    measure_help_pages();
    EXPECT_EQ(help_box_h, 18 * 4);
    game_options.ScreenMode = 2;
    measure_help_pages();
    EXPECT_EQ(help_box_h, 9 * 4);
    EXPECT_EQ(help_box_w % 4, 0);
}

// Every page's lines are centred in the box in both modes, none cut at its edges.
TEST_F(PitchingHelp, PagesAreCentredInTheBoxInEveryMode) {
    testfonts::RasterFont font(2, 9);
    for (uint8_t mode : {1, 2}) {
        game_options.ScreenMode = mode;
        measure_help_pages();
        // Rows are rounded up to a multiple of 4 bytes, so 65 would become 68.
        const int pitch = (help_box_w + 3) & ~3;
        buffer_.assign(size_t(pitch) * size_t(help_box_h), 0);
        render_.buffer = buffer_.data();
        render_.buffer_size = uint32_t(buffer_.size());
        for (int page = 0; page < 10; ++page) {
            std::fill(buffer_.begin(), buffer_.end(), 0);
            motion_.byte70 = uint8_t(page);
            // Setting the page and the draw action by hand reaches any page without playing a
            // pitch.
            motion_.action = HELP_DRAW;
            Frame({});
            // An empty extent: the first lit pixel replaces both ends, and a blank page leaves
            // right at -1 for the assertion to catch.
            int left = pitch, right = -1;
            for (int y = 0; y < help_box_h; ++y)
                for (int x = 0; x < help_box_w; ++x)
                    if (buffer_[size_t(y * pitch + x)] == 255) left = std::min(left, x), right = std::max(right, x);
            ASSERT_GE(right, 0) << "mode " << int(mode) << " page " << page;
            // In a box 100 wide, ink from 10 to 88 leaves margins of 10 and 11, a difference of 1,
            // which passes.
            EXPECT_LE(std::abs(left - (help_box_w - 1 - right)), 2) << "mode " << int(mode) << " page " << page;
        }
    }
}

}  // namespace
