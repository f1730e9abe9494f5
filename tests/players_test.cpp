// The player database from the built roster files, damaged roster files, the default
// league, the designated-hitter fit and the roster queries.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "frontend/roster_book.h"
#include "league/match_stats.h"
#include "frontend/derby.h"
#include "league/players.h"
#include "match/match_state.h"
#include "onfield/actors.h"
#include "tests/support/host_fixture.h"
#include "tests/support/league_env.h"

namespace {

using testenv::LeagueTest;

// The test counts on the pitcher codes being one unbroken run, with both ends included, so a new
// pitcher code has to be added between POS_SP1 and POS_CL2. It serves as a second opinion on
// player_pitcher_class, which reads the player's record on its own.
bool is_pitcher_position(uint8_t code) { return code >= POS_SP1 && code <= POS_CL2; }

// One pass over the table checks each record against itself and gathers totals, and the
// league-wide figures are judged after the loop. The checks follow the table order, because the
// expected pitching_index is simply the number of pitchers met so far.
TEST_F(LeagueTest, TheBuiltRosterFilesHoldTheDefaultLeague) {
    std::set<std::string> names;
    int pitchers = 0;
    long at_bats = 0, hits = 0, homers = 0, walks = 0;
    for (int i = 0; i < PLAYER_COUNT; ++i) {
        const PlayerRecord& p = player_table[i];
        const uint8_t* b = p.bytes;
        // An assertion that stops the test, since strlen on the next line must not be handed a
        // null pointer.
        ASSERT_NE(p.name, nullptr);
        EXPECT_GT(std::strlen(p.name), 3u);
        // insert reports false in second when the name is already in the set, so a duplicate fails
        // here and prints the name.
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
        const uint8_t code = player_position_code(b);
        const bool pitcher = player_pitcher_class(b) != 0;
        // Three signs of a pitcher have to agree: the class in the record, the position code and a
        // profile pointer that is not null.
        EXPECT_EQ(pitcher, is_pitcher_position(code)) << i;
        EXPECT_EQ(pitcher, p.profile != nullptr);
        EXPECT_EQ(b[PB_FLAGS] & 0x80, 0) << i;
        // The shift is done before the mask, so this reads bits 3 to 5: a byte of 0x28 gives class
        // 5. Zero is refused as a height class.
        EXPECT_NE(b[PB_BODY] >> 3 & 7, 0) << i;  // height class
        if (pitcher) {
            // Pitching indexes run without gaps in table order: the first pitcher met must have 0,
            // the next 1. Other players carry NO_PLAYER instead.
            EXPECT_EQ(p.pitching_index, pitchers);
            const uint8_t first = profile_pitch(*p.profile, 0);
            EXPECT_TRUE(first >= 1 && first <= 8) << i;
            EXPECT_GT(p.profile->innings, 0);
            // At most one and a half hits an inning, in whole numbers: 101 innings allow 151 hits,
            // because 303 / 2 drops the half.
            EXPECT_LE(p.profile->hits, p.profile->innings * 3 / 2);
            ++pitchers;
        } else {
            EXPECT_EQ(p.pitching_index, NO_PLAYER);
        }
        const unsigned ab = player_file_at_bats(b), h = b[PB_HITS], bb = b[PB_WALKS];
        // Stops the test at zero at-bats, because the average below divides by this number.
        ASSERT_GT(ab, 0u) << i;
        // Doubles, triples and home runs are counted among the hits, so together they cannot
        // exceed them.
        EXPECT_LE(b[PB_DOUBLES] + b[PB_TRIPLES] + b[PB_HOME_RUNS], static_cast<int>(h)) << i;
        // On-base is stored as a whole percentage, rounded down and held to at least 1. With 30
        // hits and 10 walks in 100 at-bats it is 4000 / 110 = 36.
        EXPECT_EQ(b[PB_ON_BASE], std::max(1u, (h + bb) * 100 / (ab + bb))) << i;
        // The margin of one thousandth accepts a stored average that was rounded as well as one
        // that was cut off.
        EXPECT_NEAR(player_file_average(b), h * 1000.0 / ab, 1.0) << i;
        EXPECT_EQ(b[PB_GROUND] + b[PB_LINE] + b[PB_FLY], 100) << i;
        EXPECT_EQ(b[PB_LEFT] + b[PB_CENTRE] + b[PB_RIGHT], 100) << i;
        // The commas keep the four sums in one statement under the if. Pitchers are left out, so
        // the league spread below is that of the hitters alone.
        if (!pitcher) at_bats += ab, hits += h, homers += b[PB_HOME_RUNS], walks += bb;
    }
    EXPECT_LE(pitchers, PITCHER_LIMIT);
    // FILL of the derby draws from fixed ids: hitters all.
    for (uint16_t id : derby_fill_ids) EXPECT_EQ(player_table[id].profile, nullptr) << "derby id " << id;
    // A league's spread tuned for the simulation: about .265, a home run and four walks
    // a team game.
    EXPECT_NEAR(static_cast<double>(hits) / at_bats, 0.265, 0.012);
    // The rate is scaled to 34 at-bats for a team game, and 0.85 to 1.35 home runs pass.
    EXPECT_NEAR(34.0 * homers / at_bats, 1.1, 0.25);
    // Walks are taken over at-bats plus walks, hence 38 chances a team game where the line above
    // has 34 at-bats. Between 3.4 and 4.4 walks pass.
    EXPECT_NEAR(38.0 * walks / (at_bats + walks), 3.9, 0.5);
}

// Club t owns the 31 ids from t * 31, and the first 25 of them are its active block. Other tests
// rely on the order checked here: offsets 0 to 7 are the fielders, 8 the designated hitter and 9 a
// starting pitcher.
TEST_F(LeagueTest, EachClubsActiveBlockMakesACompleteTeamAndItsLineUpFitsEitherRule) {
    for (int t = 0; t < CLUB_COUNT; ++t) {
        // Indexed directly by position code, so the codes in the active block must stay below 19.
        int by_code[19] = {}, pitchers = 0;
        for (int o = 0; o < 25; ++o) {
            const uint8_t code = player_position_code(player_table[t * 31 + o].bytes);
            ++by_code[code];
            pitchers += is_pitcher_position(code);
        }
        EXPECT_GE(pitchers, 10) << t;
        EXPECT_LE(pitchers, 12) << t;
        EXPECT_GE(by_code[POS_SP1] + by_code[POS_SP2], 4) << t;
        // A set drops repeats, so eight players equal the eight expected codes only when no
        // position occurs twice. Their order within the block does not matter.
        std::set<uint8_t> fielders;
        for (int o = 0; o < 8; ++o) fielders.insert(player_position_code(player_table[t * 31 + o].bytes));
        // The extra parentheses keep the commas of the braced list from being read as separate
        // macro arguments.
        EXPECT_EQ(fielders, (std::set<uint8_t>{POS_C, POS_1B, POS_2B, POS_SS, POS_3B, POS_RF, POS_CF, POS_LF})) << t;
        EXPECT_EQ(player_position_code(player_table[t * 31 + 8].bytes), POS_DH) << t;
        EXPECT_TRUE(is_starting_pitcher(static_cast<uint16_t>(t * 31 + 9))) << t;
    }
}

// A list is read by place: entries 0 to 7 are the fielders, 8 a hitter and 9 a pitcher.
TEST_F(LeagueTest, TheAllStarListsStartEightPositionsAHitterAndAPitcher) {
    for (const auto& list : all_star_rosters) {
        std::set<uint8_t> positions;
        // The codes are turned into line-up slots first, so two players whose different codes
        // share a slot would leave the set short of eight.
        for (int i = 0; i < 8; ++i) positions.insert(position_to_slot(player_position_code(player_table[list[i]].bytes)));
        EXPECT_EQ(positions.size(), 8u);
        EXPECT_FALSE(has_pitcher_profile(list[8]));
        EXPECT_TRUE(has_pitcher_profile(list[9]));
    }
    // These offsets have to hold pitchers in each club; for club 2 they are ids 77, 78, 79 and 86.
    for (int t = 0; t < CLUB_COUNT; ++t)
        for (int o : {15, 16, 17, 24}) EXPECT_TRUE(has_pitcher_profile(static_cast<uint16_t>(t * 31 + o)));
}

TEST_F(LeagueTest, DefaultRostersAndQueries) {
    // Club 3's last player is 93 + 30 = 123. His entry equals the bare id, without the line-up
    // mark, and the entry after him is empty.
    EXPECT_EQ(season_record.season_rosters[3][30], 3 * 31 + 30);
    EXPECT_EQ(season_record.season_rosters[3][31], NO_PLAYER);
    // The two queries differ on reserves: player 121 in entry 28 counts as on the roster, yet
    // find_roster_slot answers -1 for him.
    EXPECT_EQ(player_on_season_roster(3 * 31 + 28, 3), 1);
    EXPECT_EQ(find_roster_slot(3, 3 * 31 + 28, 0), -1);  // a reserve slot is never reported
    EXPECT_EQ(find_roster_slot(3, 3 * 31 + 20, 0), 20);
    EXPECT_EQ(find_roster_slot(3, NO_PLAYER, 0), -1);
    // A roster entry is an id with flag bits, not a plain id. Code that needs the player has to
    // mask the entry with PLAYER_ID_MASK first.
    EXPECT_EQ(season_record.season_rosters[28][0], 372 | LINEUP_MARK);
    for (uint16_t id : season_record.free_agent_list) EXPECT_EQ(id, NO_PLAYER);

    // Player 5 belongs to club 0 and player 40 to club 1, whose ids run from 31 to 61. A second
    // human adds club 1 in an exhibition, but in batting practice neither player counts even with
    // two humans.
    struct Case { uint8_t mode, humans; int want_own, want_other; } cases[] = {
        {GM_SEASON, 1, 1, 0}, {GM_EXHIBITION, 1, 1, 0}, {GM_EXHIBITION, 2, 1, 1},
        {GM_NETWORK, 1, 1, 0}, {GM_DERBY, 1, 0, 0}, {GM_BATTING_PRACTICE, 2, 0, 0},
    };
    for (const Case& c : cases) {
        // The query takes just a player id, so the mode and the number of humans reach it through
        // these globals and must be set before the call.
        game_mode = c.mode;
        game_options.human_players = c.humans;
        EXPECT_EQ(player_on_human_team(5), c.want_own) << int(c.mode);
        EXPECT_EQ(player_on_human_team(40), c.want_other) << int(c.mode);
    }
}

// The pairs sit on the edges of the rounding: 1 for 16 is 62.5 thousandths and gives 63, 1 for 3
// is 333.3 and gives 333. No at-bats at all must give 0 and not a division by zero.
TEST(BattingAverage, RoundsToTheNearestThousandthHalvesUp) {
    struct Case { uint32_t hits, at_bats; uint16_t average; } cases[] = {
        {2, 3, 667}, {1, 8, 125}, {1, 16, 63}, {0, 0, 0}, {3, 3, 1000}, {1, 3, 333}, {0, 5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(batting_average_of(c.hits, c.at_bats), c.average) << c.hits << "/" << c.at_bats;
}

// The figures are chosen so that each source of an average gives a different number, which shows
// where batter_average looked in each mode.
TEST_F(LeagueTest, TheBattersAverageBySeasonAndTodayOrFromHisFile) {
    // A match of clubs 0 and 1; club 0 bats, its first batter is player 0.
    for (int s = 0; s < 2; ++s) {
        TeamGameRecord& r = team_game_records[s];
        // Clears the whole record first, so no line of an earlier game is left in today's figures.
        // Only the 25 active entries are copied, not the reserves.
        r = {};
        for (int k = 0; k < 25; ++k) r.roster[k] = season_record.season_rosters[s][k];
        r.lineup = season_record.season_lineups[s];
    }
    program_state = PS_TWO_HUMANS;
    batting_side = 0;
    const uint16_t batter = team_game_records[0].lineup.id[0];
    BattingLine& today = *batting_line_for_player(batter, 0);
    // Today he is 1 for 3 and in the season 2 for 5. Together that is 3 for 8, or 375, which
    // neither line gives alone: 333 and 400.
    today.at_bats = 3, today.hits = 1;
    season_record.season_batting_lines[batter].at_bats = 5;
    season_record.season_batting_lines[batter].hits = 2;
    const uint16_t derby_hitter_id = 100;  // the batter actor's player in the derby and the practices
    // The actors are emptied before the batter is added, and his motion then names the player that
    // the derby and the practices must look up.
    reset_actors();
    batter_actor = add_actor(ROLE_BATTER, 0, nullptr);
    batter_actor->motion->player_id = derby_hitter_id;
    const uint16_t file = player_file_average(player_of(batter).bytes);
    const uint16_t derby_file = player_file_average(player_of(derby_hitter_id).bytes);
    // If these values were equal, a case could pass with the average taken from the wrong player
    // or the wrong source.
    ASSERT_NE(file, derby_file);
    ASSERT_NE(file, 375);
    struct Case { uint8_t mode; uint16_t ab, h, average; } cases[] = {
        {GM_SEASON, 3, 1, 375},  // 3 hits in 8 at-bats over the season and today
        {GM_EXHIBITION, 3, 1, file},
        {GM_NETWORK, 3, 1, file},
        {GM_DERBY, 0, 0, derby_file},
        {GM_BATTING_PRACTICE, 0, 0, derby_file},
        {GM_FIELDING_PRACTICE, 0, 0, derby_file},
    };
    for (const Case& c : cases) {
        game_mode = c.mode;
        // The nines differ from the expected results, so an output that batter_average fails to
        // write shows up.
        uint16_t ab = 9, h = 9, average = 9;
        batter_average(&ab, &h, &average);
        // At-bats and hits are today's alone even in a season game, where the average covers the
        // whole season.
        EXPECT_EQ(ab, c.ab) << int(c.mode);
        EXPECT_EQ(h, c.h) << int(c.mode);
        EXPECT_EQ(average, c.average) << int(c.mode);
    }
    // With the actors gone the derby has nobody to look up. Just the average is checked here; the
    // other two outputs have no expected value.
    destroy_actors();
    game_mode = GM_DERBY;  // no batter actor: no average
    uint16_t ab, h, average;
    batter_average(&ab, &h, &average);
    EXPECT_EQ(average, 0);
}

// The designated-hitter fit on club 14's season line-up (program_state 10).
class DesignatedHitter : public LeagueTest {
public:
    // Returns the live season line-up, not a copy, so what set writes is what check_team_lineup
    // later reads. The helpers are public because the lambdas of the case table reach them through
    // a DesignatedHitter reference.
    TeamLineup& lineup() { return season_record.season_lineups[14]; }
    void set(int entry, uint16_t id, uint8_t slot) { lineup().id[entry] = id, lineup().slot[entry] = slot; }
    // The preference is not a plain flag: 1 puts the rule on and 2 puts it off.
    void rule(bool on) {
        game_mode = GM_EXHIBITION;
        prefs_head.dh_rule = on ? 1 : 2;
    }
};

// Each case prepares the line-up, runs the same fit and checks the result. The lambdas capture
// nothing, which lets them be stored as plain function pointers; the fixture is passed in instead.
TEST_F(DesignatedHitter, FitsTheLineUpToTheRule) {
    struct Case {
        const char* name;
        bool rule;
        void (*setup)(DesignatedHitter&);
        void (*check)(DesignatedHitter&);
    } cases[] = {
        {"rule on, pitcher first: entries 1-3 move up, the pitcher to 9, a hitter into 3", true,
         [](DesignatedHitter& d) {
             // Entry 0 gets slot 1, the pitcher's. Its player, 434, is a catcher or fielder by
             // position code, so the fit must go by the slot in the line-up and not by the man's
             // own position.
             for (int e = 0; e < 9; ++e) d.set(e, static_cast<uint16_t>(14 * 31 + e), e == 0 ? 1 : static_cast<uint8_t>(e));
             d.set(9, NO_PLAYER, 0);
             // Replaces player 442, the club's designated hitter, who would otherwise stand in
             // entry 8 already and could not be brought in.
             d.set(8, 14 * 31 + 19, 8);  // the DH sits on the bench
         },
         [](DesignatedHitter& d) {
             // The order after the fit: 434 from entry 0 is now in entry 9, 435 to 437 have moved
             // up to entries 0 to 2, and the gap at entry 3 takes 442.
             EXPECT_EQ(d.lineup().id[9], 14 * 31 + 0);
             EXPECT_EQ(d.lineup().id[0], 14 * 31 + 1);
             EXPECT_EQ(d.lineup().id[2], 14 * 31 + 3);
             EXPECT_EQ(d.lineup().slot[3], SLOT_DH);
             EXPECT_EQ(d.lineup().id[3], 14 * 31 + 8);  // the position-code-9 player is taken at once
         }},
        {"rule on, no pitcher in the order: entry 3 still gets the hitter", true,
         [](DesignatedHitter& d) {
             // Entry 1 gets slot 2 in place of 1, so no entry has the pitcher's slot. Entry 8 is
             // then given player 441, which again leaves 442 free to be chosen.
             for (int e = 0; e < 9; ++e) d.set(e, static_cast<uint16_t>(14 * 31 + e), static_cast<uint8_t>(e == 0 ? 0 : e == 1 ? 2 : e));
             d.set(8, 14 * 31 + 7, 7);
             d.set(9, NO_PLAYER, 0);
         },
         [](DesignatedHitter& d) {
             EXPECT_EQ(d.lineup().slot[3], SLOT_DH);
             EXPECT_EQ(d.lineup().id[3], 14 * 31 + 8);
             // There was no pitcher to move, so entry 9 has to stay empty.
             EXPECT_EQ(d.lineup().id[9], NO_PLAYER);
         }},
        {"rule off: the hitter leaves and the pitcher bats ninth", false, [](DesignatedHitter&) {},
         [](DesignatedHitter& d) {
             // Entry 9 holds a pitcher who does not bat. With the rule off he bats from entry 8,
             // the ninth place, and entry 9 is emptied.
             EXPECT_EQ(d.lineup().id[9], NO_PLAYER);
             EXPECT_EQ(d.lineup().id[8], 14 * 31 + 9);
             for (int e = 0; e < 9; ++e) EXPECT_NE(d.lineup().slot[e], SLOT_DH);
             // The marks on the roster have to follow the line-up: the pitcher in roster entry 9
             // gains one and the hitter in entry 8 loses his.
             EXPECT_EQ(season_record.season_rosters[14][9] & LINEUP_MARK, LINEUP_MARK);
             EXPECT_EQ(season_record.season_rosters[14][8] & LINEUP_MARK, 0);
         }},
    };
    for (const Case& c : cases) {
        // Rebuilds the season for each case, so that changes of the case before are gone. It must
        // come before setup, whose edits are meant for the fresh line-up.
        Init_Stats_For_Season();
        program_state = PS_FRONT_END;
        rule(c.rule);
        c.setup(*this);
        check_team_lineup(14, 0);
        SCOPED_TRACE(c.name);
        c.check(*this);
    }
}

// With no player of code 9 to take at once, the fit has to compare averages. The loop at the end
// repeats that comparison over the active roster.
TEST_F(DesignatedHitter, WithoutADesignatedHitterOnTheRosterTheBestRegularHitterIsChosenNeverAPitcher) {
    rule(true);
    set(8, 14 * 31 + 7, 7);  // nobody with code 9 in the order...
    set(9, NO_PLAYER, 0);
    uint16_t* roster = season_record.season_rosters[14];
    // Offset 8 is the club's designated hitter, and this edits the season roster itself, not a
    // copy.
    roster[8] = NO_PLAYER;   // ...nor on the roster
    check_team_lineup(14, 0);
    const uint16_t chosen = season_record.season_lineups[14].id[3];
    // Stops here when nobody was chosen, since the value is used as a player id below.
    ASSERT_NE(chosen, NO_PLAYER);
    EXPECT_FALSE(has_pitcher_profile(chosen));
    for (int s = 0; s < 25; ++s) {
        // The mark is masked off before the id is used. An empty entry is masked as well, which is
        // why it is compared with EMPTY_SLOT_ID and not NO_PLAYER.
        const uint16_t id = roster[s] & PLAYER_ID_MASK;
        int32_t entry;
        // The test for an empty entry comes first, so the lookups after it get a real id. Players
        // already in the order are passed over, the chosen man among them, because he could not
        // have been picked from the bench.
        if (id == EMPTY_SLOT_ID || has_pitcher_profile(id) || find_lineup_slot(14, id, &entry, 0)) continue;
        const uint8_t* b = player_of(id).bytes;
        // A man with 50 at-bats or fewer may have a higher average than the chosen one without
        // failing the test.
        if (player_file_at_bats(b) > 50) {
            EXPECT_LE(player_file_average(b), player_file_average(player_of(chosen).bytes));
        }
    }
}

// Roster files in a scratch folder, damaged one way each: the game ends naming the file.
class DamagedRosters : public testenv::HostFolderTest {
protected:
    // The threadsafe style runs the test program again for each expected exit, so this setup is
    // repeated in the child. The global decompression buffer points into a member here and is good
    // only while the fixture lives.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        HostFolderTest::SetUp();
        buffer_.assign(4096, 0);
        decomp_buffer = buffer_.data();
        decomp_buffer_size = buffer_.size();
        for (const char* f : {"ROST_010.gst", "ROST_010.pst", "ROST_010.nam"})
            files_[f] = ioenv::ReadFile(testenv::GameDir() + "stats/" + f);
    }
    // Writes just the files still in the map, so a case makes a file missing by erasing it. The
    // result of mkdir is ignored because the folder already exists from the second case on.
    void Write() {
        mkdir((root_ + "stats").c_str(), 0755);
        for (const auto& [name, bytes] : files_) ioenv::WriteFile(root_ + "stats/" + name, bytes);
    }
    std::vector<uint8_t> buffer_;
    std::map<std::string, std::vector<uint8_t>> files_;
};

// Each case damages a copy of the sound files in one way, so that one check in the loader is
// reached. The sizes follow from the records: 25172 bytes are 868 players of 29 bytes, and 25171
// is one byte short.
TEST_F(DamagedRosters, EndTheGameWithTheirTexts) {
    struct Case {
        const char* what;
        void (*damage)(std::map<std::string, std::vector<uint8_t>>&);
        const char* text;
    } cases[] = {
        {"short players file", [](auto& f) { f["ROST_010.gst"].resize(25171); }, "ROST_010.gst is shorter than 25172 bytes"},
        {"short profiles", [](auto& f) { f["ROST_010.pst"].resize(f["ROST_010.pst"].size() - 1); },
         "ROST_010.pst is too short for its pitchers"},
        {"867 names", [](auto& f) {
             auto& n = f["ROST_010.nam"];
             // Takes off the last byte, then everything back to the nearest zero, then that zero
             // too.
             n.pop_back();
             while (n.back() != 0) n.pop_back();
             n.pop_back();
         }, "ROST_010.nam holds fewer than 868 names"},
        {"last name unterminated", [](auto& f) { f["ROST_010.nam"].back() = 'x'; }, "ROST_010.nam holds fewer than 868 names"},
        {"405 pitchers", [](auto& f) {
             auto& g = f["ROST_010.gst"];
             // Bit 0 of the body byte makes a pitcher. It is set for all 868 players, and the
             // profiles file is lengthened to match, so that the limit on pitchers ends the load
             // and not a file that is too short.
             for (int i = 0; i < PLAYER_COUNT; ++i) g[i * PLAYER_FILE_BYTES + PB_BODY] |= 1;
             f["ROST_010.pst"].resize(PLAYER_COUNT * sizeof(PitcherProfile));
         }, "ROST_010.gst names more than 404 pitchers"},
        {"no players file", [](auto& f) { f.erase("ROST_010.gst"); }, "Couldn't read roster info in get_player_profiles"},
        {"no profiles", [](auto& f) { f.erase("ROST_010.pst"); }, "open_buffered failed: stats.ROST_010.pst"},
    };
    for (const Case& c : cases) {
        // Kept so that the next case starts from sound files again.
        auto saved = files_;
        c.damage(files_);
        Write();
        // The loader has to end the process with code 255 and print the text to the error stream.
        // The text is matched as a regular expression, in which a dot stands for any character.
        EXPECT_EXIT(get_player_profiles(), testing::ExitedWithCode(255), c.text) << c.what;
        // Removes all three, or a file erased from the map in the next case would still be found
        // on disk from this one.
        for (const char* f : {"ROST_010.gst", "ROST_010.pst", "ROST_010.nam"}) std::remove((root_ + "stats/" + f).c_str());
        files_ = saved;
    }
}

}  // namespace
