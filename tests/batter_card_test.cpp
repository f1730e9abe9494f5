// The batter card's lines: the average's two forms, the hitter type from the
// batted-ball ratings, and the position looked up in the line-up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/options.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "league/roster_file.h"
#include "match/batter_card.h"
#include "match/match_state.h"
#include "onfield/actors.h"

namespace {

// Files one made-up player under a fixed id, points the batter actor at him, and compares the
// strings that batter_card_text builds with the expected ones. SetUp writes the player's file
// bytes, each test changes the few it cares about, and Text() rebuilds the whole card from the
// current globals. The player table, batter actor, mode and program state are shared with other
// tests, so SetUp saves the player's record and TearDown puts it back.
class BatterCard : public ::testing::Test {
protected:
    static constexpr uint16_t ID = 17;
    void SetUp() override {
        saved_ = player_table[ID];
        batter_actor = &actor_;
        motion_.player_id = ID;
        game_options = {};
        game_mode = GM_BATTING_PRACTICE;  // the file's average
        program_state = PS_FRONT_END;     // no match in play: no line-up
        player_table[ID].name = "Jo Tester";
        uint8_t* b = player_table[ID].bytes;
        // Clears the real player's data, so the card shows just the values set below.
        std::memset(b, 0, PLAYER_FILE_BYTES);
        b[PB_LEFT] = 30, b[PB_CENTRE] = 45, b[PB_RIGHT] = 5;
        b[PB_ARM] = 2 << 5;                    // likes the curve
        b[PB_FLAGS] = 3;                       // less than average
        b[PB_GROUND] = b[PB_LINE] = b[PB_FLY] = 33;
    }
    void TearDown() override {
        player_table[ID] = saved_;
        // actor_ dies with the fixture, so the global must not keep pointing at it.
        batter_actor = nullptr;
        game_mode = 0;
        program_state = PS_FRONT_END;
    }
    // Stores the average in thousandths, high byte first: 300 becomes 1 and 44, since 1 * 256 + 44
    // = 300.
    void SetAverage(uint16_t a) {
        player_table[ID].bytes[PB_AVERAGE] = uint8_t(a >> 8);
        player_table[ID].bytes[PB_AVERAGE + 1] = uint8_t(a);
    }
    BatterCardText Text() {
        BatterCardText t;
        batter_card_text(&t);
        return t;
    }
    PlayerRecord saved_{};
    ActorRender render_{};
    ActorMotion motion_{};
    Actor actor_{&actor_, &actor_, nullptr, &render_, nullptr, &motion_};
};

TEST_F(BatterCard, TheLinesOfTheCard) {
    // 0 and 1000 print without a leading point; values between are padded to three digits, so 45
    // gives .045.
    for (auto [average, text] : {std::pair<uint16_t, const char*>{0, "AVG. 000"}, {1000, "AVG. 1000"},
                                 {300, "AVG. .300"}, {45, "AVG. .045"}}) {
        SetAverage(average);
        EXPECT_STREQ(Text().average, text);
    }
    const BatterCardText t = Text();
    EXPECT_STREQ(t.name, "JO TESTER");
    EXPECT_STREQ(t.spray, "LF 30%  CF 45%  RF 05%");
    EXPECT_STREQ(t.likes, "LIKES CURVES");
    EXPECT_STREQ(t.speed, "LESS THAN AVG. SPEED");
    EXPECT_STREQ(t.position, "") << "outside a match in play";
}

TEST_F(BatterCard, TheHitterTypeByTheRatings) {
    struct Case {
        uint8_t ground, line, fly;
        const char* type;
    };
    // The ties matter here: ground wins at 33-33-33 and at 40-40-20, and fly beats line at
    // 20-30-30.
    for (const Case& c : {Case{33, 33, 33, "GROUND BALL HITTER"}, Case{20, 30, 30, "FLY BALL HITTER"},
                          Case{20, 40, 30, "LINE DRIVE HITTER"}, Case{40, 40, 20, "GROUND BALL HITTER"}}) {
        uint8_t* b = player_table[ID].bytes;
        b[PB_GROUND] = c.ground, b[PB_LINE] = c.line, b[PB_FLY] = c.fly;
        EXPECT_STREQ(Text().hitter, c.type) << int(c.ground) << " " << int(c.line) << " " << int(c.fly);
    }
}

TEST_F(BatterCard, ThePositionComesFromTheLineUpAndNeverFromPastIt) {
    game_mode = GM_EXHIBITION;
    program_state = PS_HUMAN_BATS;
    batting_side = 0;
    TeamLineup& lineup = team_game_records[0].lineup;
    // TearDown does not restore the line-up, so the test keeps its own copy.
    const TeamLineup kept = lineup;
    // Ids 100 to 109 leave out 17, so the search finds nobody.
    for (int i = 0; i < 10; ++i) lineup.id[i] = uint16_t(100 + i), lineup.slot[i] = uint8_t(i);
    EXPECT_STREQ(Text().position, "") << "not among the ten entries";
    EXPECT_EQ(std::string(Text().average).rfind("TODAY ", 0), 0u);
    lineup.id[6] = ID;
    lineup.slot[6] = 4;
    EXPECT_STREQ(Text().position, "SS");
    lineup = kept;
}

}  // namespace
