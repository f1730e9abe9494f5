// What a match reads that a missing file would not stop: the kit palettes of
// every team (through the clubs whose kits it wears) and the three skins. The
// sprite sets, faces, parks and walls stop the match when missing; the
// matchrun tests load them for every mode and park.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/teams.h"
#include "league/roster_file.h"
#include "match/match_setup.h"
#include "tests/support/test_env.h"

TEST(MatchData, TheGameFolderHoldsEveryKitAndSkin) {
    const std::string pal = testenv::BinaryDir() + "/game/pal/";
    std::vector<std::string> missing;
    auto need = [&](const std::string& name) {
        if (!std::filesystem::exists(pal + name)) missing.push_back(name);
    };
    for (int team = 0; team < TEAM_COUNT; ++team) {
        const std::string prefix = team_asset_prefixes[kit_club(team)];
        need(prefix + "_hom.pal");
        need(prefix + "_awy.pal");
    }
    for (const char* skin : {"wht_skin.pal", "blk_skin.pal", "lat_skin.pal"}) need(skin);
    std::string list;
    for (const std::string& m : missing) list += " " + m;
    EXPECT_TRUE(missing.empty()) << "the game folder lacks" << list;
}
