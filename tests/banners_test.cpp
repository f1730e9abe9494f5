// The banners: raised into the three banner actors (a fourth is dropped),
// stacked when they meet at one height, timed out by ticks, closed at once.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "foundation/options.h"
#include "foundation/sprites.h"
#include "match/banners.h"
#include "match/game_frame.h"
#include "match/layout.h"
#include "match/overlays.h"
#include "onfield/events.h"
#include "tests/support/actor_fixture.h"
#include "tests/support/test_fonts.h"

namespace {

// Every glyph a 4 x 6 block whose baseline is its bottom row.
class Banners : public testenv::ActorTest {
protected:
    void SetUp() override {
        testenv::ActorTest::SetUp();
        // Sized once, before the glyphs take its address; resizing it later could leave their
        // pointers dangling.
        pixels_.assign(4 * 6, 5);
        for (SpriteImage& g : glyphs_) {
            g.width = g.decode_width = 4;
            g.height = g.decode_height = 6;
            g.hot_y = 5;
            g.pixels = pixels_.data();
            g.pixels_size = pixels_.size();
        }
        // The swap comes after the glyphs are filled in, so the fonts never see an empty image.
        fonts_.emplace(glyphs_);
        game_options = {};
        game_options.ScreenMode = 1;
        reset_sim_steps();
        reset_event_lists();
        // Action 100 is a free banner, which show_banner can take; there are three, so a fourth
        // banner finds none.
        for (Actor*& b : slots_) b = add_actor(ROLE_BANNER, 100, banner_update);
    }
    void TearDown() override {
        // The real fonts come back before the base fixture is torn down, while the glyphs still
        // exist.
        fonts_.reset();
        testenv::ActorTest::TearDown();
    }
    int Shown() const {
        // Action 107 marks a banner as shown, whether or not banner_update has made it visible
        // yet.
        int n = 0;
        for (const Actor* b : slots_) n += b->motion->action == 107;
        return n;
    }
    SpriteImage glyphs_[94]{};
    std::vector<uint8_t> pixels_;
    // Optional, so that the swap can start in SetUp and end in TearDown rather than with the
    // fixture's own lifetime.
    std::optional<testfonts::FontSwap> fonts_;
    Actor* slots_[3]{};
};

TEST_F(Banners, ThreeAtOnceTheFourthDroppedAndStackedAtOneHeight) {
    show_banner(2, 20, 320, 150);
    show_banner(4, 20, 320, 150);
    show_banner(7, 20, 320, 150);
    show_banner(3, 20, 320, 150);
    EXPECT_EQ(Shown(), 3);
    EXPECT_EQ(find_banner(3), nullptr) << "no free banner: dropped";
    const Actor* first = find_banner(2);
    const Actor* second = find_banner(4);
    const Actor* third = find_banner(7);
    ASSERT_TRUE(first && second && third);
    const int h = first->render->picture_h;
    EXPECT_EQ(h, 6) << "the text's height, no gmnu margins here";
    // With h = 6 the three stand at 150, 161 and 172: the third meets the first at 150, moves to
    // 161, meets the second there and moves again.
    EXPECT_EQ(first->motion->y, 150);
    EXPECT_EQ(second->motion->y, 150 + h + 5);
    EXPECT_EQ(third->motion->y, 150 + 2 * (h + 5)) << "tested again against each pushed y";
    EXPECT_EQ(first->render->picture_w % 4, 0);
    // The x given is the centre, while motion->x is the left edge.
    EXPECT_EQ(first->motion->x, 320 - first->render->picture_w / 2);
    // Another height does not stack.
    hide_all_banners();
    show_banner(2, 20, 320, 150);
    show_banner(4, 20, 320, 40);
    EXPECT_EQ(find_banner(4)->motion->y, 40);
}

TEST_F(Banners, ShownForTheirTicksThenFree) {
    show_banner(6, 3, 320, 150);
    Actor* b = find_banner(6);
    ASSERT_NE(b, nullptr);
    // One tick passes per update here, so 3 ticks mean two visible frames and the third update
    // frees the banner.
    for (int frame = 0; frame < 2; ++frame) {
        banner_update(b);
        EXPECT_EQ(b->render->visible, 1);
    }
    banner_update(b);
    EXPECT_EQ(b->motion->action, 100);
    EXPECT_EQ(b->render->visible, 0);
    EXPECT_EQ(find_banner(6), nullptr);
}

TEST_F(Banners, HideAllBannersClosesEveryShownBanner) {
    Actor* runner = add_actor(ROLE_RUNNER, 80, nullptr);
    show_banner(2, 20, 320, 150);
    show_banner(3, 20, 320, 150);
    // One update first makes the banners visible, so hiding them has an effect to show.
    for (Actor* b : slots_) banner_update(b);
    hide_all_banners();
    EXPECT_EQ(Shown(), 0);
    // A banner still in action 107 would turn visible again in this second update.
    for (Actor* b : slots_) banner_update(b);
    for (const Actor* b : slots_) EXPECT_EQ(b->render->visible, 0) << "closed, not only hidden for a frame";
    // An actor of another role must keep its visibility.
    EXPECT_EQ(runner->render->visible, 1);
}

}  // namespace
