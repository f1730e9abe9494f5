// The park index: clubs keep their own park, everything else plays in park 12.
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "league/park.h"

TEST(Park, EveryValueOutsideTheClubsGivesPark12) {
    struct Case {
        int8_t park_team;
        int index;
    };
    const Case cases[] = {{0, 0}, {5, 5}, {27, 27}, {28, 12}, {29, 12}, {127, 12}, {-1, 12}, {-128, 12}};
    for (const Case& c : cases) {
        EXPECT_EQ(park_index(c.park_team), c.index) << int(c.park_team);
        game_options.park_team = c.park_team;
        EXPECT_EQ(clamp_park_index(), c.index) << int(c.park_team);
        EXPECT_EQ(game_options.park_team, c.index) << int(c.park_team);
    }
}
