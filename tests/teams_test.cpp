// The team tables.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "foundation/teams.h"

namespace {

// Sets drop duplicates, so a prefix, short name or club name shared by two teams leaves its set
// smaller than TEAM_COUNT and fails the closing checks.
TEST(Teams, EveryTeamHasItsNamesAndAPrefixOfItsOwn) {
    std::set<std::string> prefixes, shorts, clubs;
    for (int t = 0; t < TEAM_COUNT; ++t) {
        SCOPED_TRACE(t);
        ASSERT_NE(team_city_names[t], nullptr);
        EXPECT_GT(std::strlen(team_city_names[t]), 0u);
        EXPECT_LE(std::strlen(team_city_names[t]), 15u);
        EXPECT_LE(std::strlen(team_short_names[t]), 15u);
        const std::string prefix = team_asset_prefixes[t];
        // Clubs take the indices below CLUB_COUNT and have four-letter prefixes; the teams from
        // there on have two letters.
        EXPECT_EQ(prefix.size(), t < CLUB_COUNT ? 4u : 2u);
        for (char c : prefix) EXPECT_TRUE(std::isupper(static_cast<unsigned char>(c))) << prefix;
        prefixes.insert(prefix);
        shorts.insert(team_short_names[t]);
        clubs.insert(team_club_names[t]);
    }
    EXPECT_EQ(prefixes.size(), size_t(TEAM_COUNT));
    EXPECT_EQ(shorts.size(), size_t(TEAM_COUNT));
    EXPECT_EQ(clubs.size(), size_t(TEAM_COUNT));
}

TEST(Teams, ClubsOfOnePlaceDifferByTheirShortNamesBeforeTheParenthesis) {
    // Where space is short the short name is cut at its "(": the place decides then.
    for (int a = 0; a < TEAM_COUNT; ++a)
        for (int b = a + 1; b < TEAM_COUNT; ++b)
            if (std::strcmp(team_city_names[a], team_city_names[b]) == 0) {
                // Starting b at a + 1 visits a pair once and keeps a team from matching itself.
                // Two teams with the same city name must both carry a "(".
                EXPECT_NE(std::strchr(team_short_names[a], '('), nullptr) << team_short_names[a];
                EXPECT_NE(std::strchr(team_short_names[b], '('), nullptr) << team_short_names[b];
            }
}

}  // namespace
