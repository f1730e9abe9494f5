// DUE UP: the next three of the batting order, the ninth followed by the first.
#include <gtest/gtest.h>

#include <vector>

#include "league/match_stats.h"
#include "match/due_up.h"

namespace {

TEST(DueUp, TheOrderWrapsAfterTheNinthBatter) {
    TeamGameRecord& r = team_game_records[1];
    const TeamGameRecord kept = r;
    for (int i = 0; i < 10; ++i) r.lineup.id[i] = uint16_t(200 + i);
    struct Case {
        uint16_t index;
        std::vector<uint16_t> ids;
    };
    for (const Case& c : {Case{0, {200, 201, 202}}, Case{7, {207, 208, 200}}, Case{8, {208, 200, 201}}}) {
        r.batting_order = c.index;
        uint16_t ids[3];
        due_up_players(1, ids);
        EXPECT_EQ(std::vector<uint16_t>(ids, ids + 3), c.ids) << c.index;
    }
    r = kept;
}

}  // namespace
