// The banners: all of them closed at once.
#include <gtest/gtest.h>

#include "match/banners.h"
#include "tests/support/actor_fixture.h"

namespace {

class Banners : public testenv::ActorTest {};

TEST_F(Banners, HideAllBannersClosesEveryBannerOnTheField) {
    Actor* shown = add_actor(ROLE_BANNER, 103, nullptr);
    Actor* off = add_actor(ROLE_BANNER, 100, nullptr);  // off the field: left as it is
    Actor* runner = add_actor(ROLE_RUNNER, 80, nullptr);
    hide_all_banners();
    EXPECT_EQ(shown->render->visible, 0);
    EXPECT_EQ(off->render->visible, 1);
    EXPECT_EQ(runner->render->visible, 1);
}

}  // namespace
