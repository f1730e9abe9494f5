// The announcer: the number, score and symbol tables, the crowd's favour, the
// name list, the commentary built-ins run through small assembled scripts, the
// crowd ambience and the draws it keeps away from the game's generator.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/options.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "league/season.h"
#include "match/commentary.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "builtins_table.h"
#include "onfield/batting.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/flight.h"
#include "onfield/physics.h"
#include "onfield/pitch.h"
#include "onfield/play_flow.h"
#include "onfield/random.h"
#include "onfield/script_builtins.h"
#include "onfield/scripts.h"
#include "match/game_frame.h"
#include "tests/support/field_rig.h"
#include "tests/support/script_files.h"

namespace {

// Symbolic codes are negative numbers counted up from -32710, so Code(5) is -32705. They cannot
// collide with ordinary clip numbers, which are positive and come back from audio_code_to_phrase
// unchanged.
constexpr int32_t Code(int k) { return k - 32710; }
// The event whose script Ask writes and then runs. The same number picks the file slot and the
// event, so the two must stay in step.
constexpr uint8_t EV_HIT_RESULT = 20;

// The announcer keeps its state in globals, so the fixture puts the ones these tests read back to
// a known start. Say and Ask then give two ways in: Say translates one symbolic code, while Ask
// runs one built-in inside a real script file.
class Commentary : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
        reset_commentary_state();
        reset_game_counters();
        // Both teams start with no runs or hits in any inning. Runs relies on this, since it
        // writes the first inning only.
        for (auto& rec : team_game_records) {
            std::memset(rec.runs_by_inning, 0, sizeof rec.runs_by_inning);
            std::memset(rec.hits_by_inning, 0, sizeof rec.hits_by_inning);
        }
        balls = strikes = outs = 0;
        commentary_clip_ring = CommentaryClipRing{};
        prefs_head.commentary = 1;
    }
    void TearDown() override {
        // Ask leaves its last script loaded, so the scripts are released here before the base
        // fixture tears down.
        ai_scripts_free();
        script_event = 0;
        FieldRig::TearDown();
    }
    // Puts the whole score into the first inning. The other innings are zero from SetUp, so the
    // total of a side equals its argument.
    void Runs(uint8_t side0, uint8_t side1) {
        team_game_records[0].runs_by_inning[0] = side0;
        team_game_records[1].runs_by_inning[0] = side1;
    }
    // The clips a symbolic code puts into the ring, the returned one last.
    std::vector<int32_t> Say(int32_t code) {
        CommentaryClipRing ring{};
        // Clips go to whatever script_clip_ring points at. It is aimed at a local ring for one
        // call and must be pointed back before this function returns, or it would be left pointing
        // at a dead stack object.
        script_clip_ring = &ring;
        const int32_t clip = audio_code_to_phrase(code);
        script_clip_ring = &commentary_clip_ring;
        // The ring starts out zeroed, so the clips it received lie at the front in the order they
        // were added. For the number 150 the result would be 70 from the ring and then 119, the
        // returned clip.
        std::vector<int32_t> out(ring.clips, ring.clips + ring.count);
        out.push_back(clip);
        return out;
    }
    // Runs the built-in through a hit_rslt script whose every branch adds its
    // outcome as a clip; gives the outcome taken.
    int32_t Ask(const std::string& name, const std::vector<int32_t>& args = {}) {
        const blea::Table& t = scriptfiles::GameTable();
        const int index = t.Find(name);
        EXPECT_GE(index, 0) << name;
        // EXPECT_GE reports an unknown name but lets the function go on, so this return keeps a
        // negative index away from the table. No row expects -1, so the caller's comparison fails
        // too.
        if (index < 0) return -1;
        std::string graph = "start: " + name;
        // A negative argument is written as a dollar sign and its distance from -32768. Code(29)
        // is -32681 and so becomes $87, while a plain 7 stays 7.
        for (int32_t a : args) graph += a < 0 ? " $" + std::to_string(a + 32768) : " " + std::to_string(a);
        const std::vector<int16_t>& outcomes = t.builtins[index].outcomes;
        std::string branches;
        // Gives each possible outcome a branch of its own. For outcomes 12 and 13 the start line
        // ends in "-> 12 o0, 13 o1", and the branches read "o0: add_clip 12 -> 1 done" and "o1:
        // add_clip 13 -> 1 done". The clip found in the ring therefore names the outcome taken.
        for (size_t i = 0; i < outcomes.size(); ++i) {
            graph += (i ? ", " : " -> ") + std::to_string(outcomes[i]) + " o" + std::to_string(i);
            branches += "o" + std::to_string(i) + ": add_clip " + std::to_string(outcomes[i]) + " -> 1 done\n";
        }
        graph += "\n" + branches + "done: nop_1\n";
        // The script of the previous call is still loaded, so it is released before the new file
        // is written and everything is loaded again.
        ai_scripts_free();
        scriptfiles::WriteScript(root_, SLOT_COMMENTARY_FIRST + (EV_HIT_RESULT - SE_COMMENTARY_FIRST), graph);
        Load_3DGame_AI();
        CommentaryClipRing ring{};
        EXPECT_EQ(run_commentary_script(EV_HIT_RESULT, &ring), 1) << graph;
        // Exactly one clip means that exactly one branch ran. Any other count is turned into -1,
        // which matches no expected answer.
        return ring.count == 1 ? ring.clips[0] : -1;
    }
};

TEST(CommentaryTables, SpokenNumbersAddTheHundredsFirst) {
    struct Row {
        int32_t n;
        std::vector<int32_t> clips;  // added, then the one returned
    };
    // Below 100 the clip is 69 + n, so 99 gives 168. For 150 the hundreds clip 70 is added first
    // and 119, which is 69 + 50, is returned. For 910 the pair is 78 and 79. A remainder below ten
    // takes another clip: 205 ends in 183, not 74. Past 1000 nothing is added and -1 comes back.
    const Row rows[] = {{0, {69}},       {7, {76}},        {99, {168}},       {100, {169}},     {150, {70, 119}},
                        {205, {71, 183}}, {910, {78, 79}}, {1000, {70, 178}}, {1001, {-1}}};
    for (const Row& r : rows) {
        CommentaryClipRing ring{};
        // This suite has no fixture, so the redirection that Say does is written out here, with
        // the same need to point the ring back afterwards.
        script_clip_ring = &ring;
        const int32_t clip = spoken_number(r.n);
        script_clip_ring = &commentary_clip_ring;
        std::vector<int32_t> got(ring.clips, ring.clips + ring.count);
        got.push_back(clip);
        EXPECT_EQ(got, r.clips) << r.n;
    }
}

TEST(CommentaryTables, ScorePhraseOffsetsEnumerateThePairs) {
    EXPECT_EQ(score_phrase_offset(0, 0), 0);
    EXPECT_EQ(score_phrase_offset(0, 1), 0);
    EXPECT_EQ(score_phrase_offset(0, 10), 27);
    const std::pair<int, int> diagonal[] = {{1, 30}, {2, 50}, {3, 68}, {4, 84}, {5, 98},
                                            {6, 110}, {7, 120}, {8, 128}, {9, 134}, {10, 138}};
    // Pairs with a zero take three places each: ten pairs, from 0-1 to 0-10, fill 0 to 29, so 1-1
    // lands on 30. Other pairs take two: 1-1 to 1-10 fill 30 to 49, so 2-2 lands on 50, and the
    // nine pairs from 2-2 on bring 3-3 to 68. The pair 0-0 shares offset 0 with 0-1.
    for (auto [s, at] : diagonal) EXPECT_EQ(score_phrase_offset(s, s), at) << s;
    EXPECT_EQ(score_phrase_offset(1, 2), 32);
}

TEST_F(Commentary, TheScoreIsSpokenFromThePhrasesOrAsTwoNumbers) {
    struct Row {
        uint8_t a, b;
        int32_t first, spread;  // phrase clips first .. first + spread
    };
    // The first clip is 401 plus the pair's offset: 2-2 gives 401 + 50 = 451 and 10-10 gives 401 +
    // 138 = 539. The spread is 2 where a score is zero, for three phrases, and 1 elsewhere, for
    // two.
    const Row rows[] = {{0, 0, 401, 2}, {1, 0, 401, 2}, {2, 2, 451, 1}, {10, 10, 539, 1}};
    for (const Row& r : rows) {
        Runs(r.a, r.b);
        // More than one phrase fits a score, so the code is asked twelve times and each answer
        // only has to fall in the range.
        for (int i = 0; i < 12; ++i) {
            const std::vector<int32_t> got = Say(Code(5));
            ASSERT_EQ(got.size(), 1u);
            EXPECT_GE(got[0], r.first) << int(r.a) << "-" << int(r.b);
            EXPECT_LE(got[0], r.first + r.spread) << int(r.a) << "-" << int(r.b);
        }
    }
    // With a score above ten the two numbers are spoken, the larger first whichever side has it:
    // 12-3 and 3-12 both give 81, which is 69 + 12, and then 61. In 15-11 the clips are 84 and 80,
    // or 69 + 15 and 69 + 11.
    Runs(12, 3);
    EXPECT_EQ(Say(Code(5)), (std::vector<int32_t>{81, 61}));
    Runs(3, 12);
    EXPECT_EQ(Say(Code(5)), (std::vector<int32_t>{81, 61}));
    Runs(15, 11);
    EXPECT_EQ(Say(Code(5)), (std::vector<int32_t>{84, 80}));
    Runs(101, 2);
    EXPECT_EQ(Say(Code(5)), (std::vector<int32_t>{Code(5)})) << "above 100 the code itself";
}

TEST_F(Commentary, SymbolicCodesNameThePlayersClubsAndCount) {
    visiting_side = 0;
    batting_side = 0;
    // The two clubs get different numbers so that the clip shows which one was used: code 3 must
    // give 375 and code 4 must give 379.
    game_options.team1 = 3;
    game_options.team2 = 7;
    // Only the low ten bits of the id are added to the clip bases, so the expected values are
    // masked in the same way.
    const uint16_t batter = batter_actor->motion->player_id & 0x3FF;
    const uint16_t pitcher = pitcher_actor->motion->player_id & 0x3FF;
    balls = 2;
    strikes = 1;
    play_record.kept74 = 12;
    play_record.kept56 = 4;
    const uint16_t fielder = Fielder(4)->motion->player_id & 0x3FF;
    struct Row {
        int k;
        int32_t clip;
    };
    const Row rows[] = {{0, 1551 + batter}, {1, 81},           {3, 372 + 3},     {4, 372 + 7},
                        {17, 1551 + fielder}, {18, 613 + 3},   {19, 2419 + 7},   {20, 683 + pitcher},
                        {24, 1551 + batter},  {25, 2567 + 7},  {26, 613 + 3},    {31, 683 + batter}};
    // Only the returned clip is compared; clips added to the ring before it are ignored.
    for (const Row& r : rows) EXPECT_EQ(Say(Code(r.k)).back(), r.clip) << r.k;
    // The batter's average.
    uint16_t ab, h, average;
    batter_average(&ab, &h, &average);
    CommentaryClipRing ring{};
    // The expected clip comes from spoken_number itself. Its hundreds clip goes into this spare
    // ring, and only the returned part is compared with what code 2 returns.
    script_clip_ring = &ring;
    const int32_t expected = spoken_number(average);
    script_clip_ring = &commentary_clip_ring;
    EXPECT_EQ(Say(Code(2)).back(), expected);
    // Nothing to find: an all-star city, no fielder; codes not handled stay.
    game_options.team2 = 28;
    // 400 is 372 + 28, so an all-star number goes through the same sum as a city club.
    EXPECT_EQ(Say(Code(4)).back(), 400);
    play_record.kept56 = NO_PLAYER;
    EXPECT_EQ(Say(Code(17)).back(), Code(17));
    for (int k : {6, 16, 21, 30}) EXPECT_EQ(Say(Code(k)).back(), Code(k)) << k;
    // The codes just outside the range, 32 and -1, and a plain clip number come back as they went
    // in.
    EXPECT_EQ(audio_code_to_phrase(Code(32)), Code(32));
    EXPECT_EQ(audio_code_to_phrase(Code(-1)), Code(-1));
    EXPECT_EQ(audio_code_to_phrase(600), 600);
}

TEST_F(Commentary, TheCrowdFavoursTheHomeSideAndTheHumans) {
    struct Row {
        const char* what;
        uint8_t batting, mode, state, team1, team2;
        uint32_t favoured;
    };
    visiting_side = 0;
    // The visiting side is fixed at 0, so a batting value of 0 means the visitors bat. The same
    // human batter is favoured in the exhibition row and not in the season row, which shows that
    // who plays counts in an exhibition, while the season goes by the home side. Two all-star
    // teams favour the batting side even with the visitors up.
    const Row rows[] = {
        {"visitors bat", 0, GM_SEASON, PS_HUMAN_FIELDS, 3, 7, 0},
        {"home side bats", 1, GM_SEASON, PS_HUMAN_FIELDS, 3, 7, 1},
        {"two all-star teams", 0, GM_SEASON, PS_HUMAN_FIELDS, 28, 29, 1},
        {"exhibition, two humans", 0, GM_EXHIBITION, PS_TWO_HUMANS, 3, 7, 1},
        {"exhibition, the human bats", 0, GM_EXHIBITION, PS_HUMAN_BATS, 3, 7, 1},
        {"exhibition, the human fields", 0, GM_EXHIBITION, PS_HUMAN_FIELDS, 3, 7, 0},
        {"season, the human bats", 0, GM_SEASON, PS_HUMAN_BATS, 3, 7, 0},
    };
    for (const Row& r : rows) {
        batting_side = r.batting;
        game_mode = r.mode;
        program_state = r.state;
        game_options.team1 = r.team1;
        game_options.team2 = r.team2;
        EXPECT_EQ(batting_side_favoured(), r.favoured) << r.what;
        // The crowd's reactions follow the favour while a match is in play.
        EXPECT_EQ(alternate_phrase(558), r.favoured ? 558 : 2632) << r.what;
        EXPECT_EQ(alternate_phrase(2498), r.favoured ? 2498 : 2630) << r.what;
        EXPECT_EQ(alternate_phrase(600), 600) << r.what;
    }
    // The all-star day.
    batting_side = 0;
    // Visitors batting in a season gave 0 in the first row. With a season length of 4, day 99
    // alone has to turn the answer to 1.
    game_mode = GM_SEASON;
    program_state = PS_HUMAN_FIELDS;
    game_options.team1 = 3;
    game_options.season_length = 4;
    const uint8_t day = season_record.current_day;
    season_record.current_day = 99;
    EXPECT_EQ(batting_side_favoured(), 1u);
    season_record.current_day = day;
    // Outside a match every clip stays.
    season_record.current_day = 1;
    // The match state is the only thing that differs in kind from the rows above: in play, an
    // unfavoured side would turn 558 into 2632.
    program_state = PS_FRONT_END;
    EXPECT_EQ(alternate_phrase(558), 558);
}

TEST(CommentaryTables, TheNameListIsAscendingAndSearchedInOrder) {
    int n = 0;
    // A negative entry ends the list, and the count up to it must equal the constant.
    for (; name_clip_players[n] >= 0; ++n)
        if (n) {
            EXPECT_LT(name_clip_players[n - 1], name_clip_players[n]);
        }
    EXPECT_EQ(n, NAME_CLIP_PLAYERS);
    EXPECT_EQ(player_has_name_clip(static_cast<uint16_t>(name_clip_players[0])), 1u);
    EXPECT_EQ(player_has_name_clip(static_cast<uint16_t>(name_clip_players[NAME_CLIP_PLAYERS - 1])), 1u);
    EXPECT_EQ(player_has_name_clip(static_cast<uint16_t>(name_clip_players[NAME_CLIP_PLAYERS - 1] + 1)), 0u);
    // The value just below the second entry is in the list only if it is the first entry, so the
    // expected answer is worked out from the table.
    EXPECT_EQ(player_has_name_clip(static_cast<uint16_t>(name_clip_players[1] - 1)),
              name_clip_players[1] - 1 == name_clip_players[0] ? 1u : 0u);
    // 0xFFFF is -1 when read as a signed 16-bit number. Since a negative entry marks the end, the
    // search must not take that mark for a player.
    EXPECT_EQ(player_has_name_clip(0xFFFF), 0u);
}

TEST_F(Commentary, TheBuiltInsAnswerFromTheMatch) {
    visiting_side = 0;
    batting_side = 0;
    // The rows about the top half and the exhibition set nothing themselves and depend on these
    // starting values.
    half_inning = 0;
    inning = 1;
    game_mode = GM_EXHIBITION;
    struct Row {
        const char* what;
        const char* name;
        std::vector<int32_t> args;
        std::function<void()> set;
        int32_t answer;
    };
    // A row with this setter asks about the state the rows before it left behind.
    const auto none = [] {};
    // The rows form one running match, so their order matters. Three runs on the play, set in one
    // row, are what the next row denies being two, and they later make up a deficit of 3 but not
    // of 4. The runner put on first serves the six rows after him, and the fielder recorded as 4
    // stays until NO_PLAYER replaces him. A yes is outcome 12 and a no is 13; the other answers
    // are the outcome numbers of built-ins with more than two results.
    const Row rows[] = {
        {"the stored topic", "c_topic_is", {7}, [] { const int32_t a[1] = {7}; EXPECT_EQ(bi_c_store_topic(a), 0); }, 12},
        {"another topic", "c_topic_is", {8}, none, 13},
        {"two outs", "c_two_outs", {}, [] { outs = 2; }, 12},
        {"one out", "c_two_outs", {}, [] { outs = 1; }, 13},
        {"no strike after three", "c_no_strike", {}, [] { strikes = 3; }, 12},
        {"a hit batsman takes no strike", "c_no_strike", {}, [] { strikes = 0; hit_by_pitch = 1; }, 12},
        {"the derby", "c_derby", {}, none, 13},
        {"three runs on the play", "c_play_runs", {Code(29)}, [] { hit_by_pitch = 0; play_record.runs = 3; }, 12},
        {"not two", "c_play_runs", {Code(28)}, none, 13},
        {"a run scored", "c_run_scored", {}, none, 12},
        {"the deficit made up", "c_deficit_made_up", {}, [] { team_game_records[1].runs_by_inning[0] = 3; }, 12},
        {"not made up", "c_deficit_made_up", {}, [] { team_game_records[1].runs_by_inning[0] = 4; }, 13},
        {"the first side does not lead", "c_first_side_leads", {}, none, 13},
        {"someone scored", "c_anyone_scored", {}, none, 12},
        {"not tied", "c_tied", {}, none, 13},
        {"the top half", "c_top_half", {}, none, 12},
        {"an exhibition", "c_exhibition", {}, none, 12},
        {"a full count", "c_full_count", {}, [] { balls = 3; strikes = 2; }, 12},
        {"the count 1-1", "c_count_early", {}, [] { balls = 1; strikes = 1; }, 94},
        {"the count 0-1", "c_count_early", {}, [] { balls = 0; strikes = 1; }, 95},
        {"another count", "c_count_early", {}, [] { balls = 2; strikes = 1; }, 57},
        {"the last pitch a strike", "c_last_strike", {}, [] { set_game_counter(5, 1); }, 12},
        {"a slider", "c_pitch_type_is", {-32689}, [] { released_pitch.type = 7; }, 12},
        {"not a fastball", "c_pitch_type_is", {-32688}, none, 13},
        {"high", "c_pitch_location", {-32738}, [] { released_pitch.target_y = static_cast<int16_t>(strike_zone.centre + 6); }, 12},
        {"not low", "c_pitch_location", {-32737}, none, 13},
        {"no runner on", "c_none_on", {}, none, 12},
        {"runners: none", "c_runners_on", {}, none, 61},
        {"a runner on first", "c_runner_on_first", {}, [this] { PlaceRunner(1, 1); }, 12},
        {"on base 1", "c_runner_on", {1}, none, 12},
        {"not on base 2", "c_runner_on", {2}, none, 13},
        {"one on", "c_one_on", {}, none, 12},
        {"runners: one", "c_runners_on", {}, none, 51},
        {"the slow runner that no class is", "c_slow_runner_on_first", {}, none, 13},
        {"inning slot 1", "c_early_inning", {}, [] { inning = 2; }, 51},
        {"inning slot 2", "c_early_inning", {}, [] { inning = 3; }, 52},
        {"inning slot 3", "c_early_inning", {}, [] { inning = 4; }, 80},
        {"the fifth inning word", "c_inning_word", {}, [] { inning = 5; }, 54},
        {"the ninth inning word", "c_inning_word", {}, [] { inning = 9; }, 85},
        {"the fifteenth inning word", "c_inning_word", {}, [] { inning = 15; }, 91},
        {"the seventh inning", "c_seventh_inning", {}, [] { inning = 7; }, 12},
        {"counter 2 at one", "c_counter_2", {}, [] { set_game_counter(2, 1); }, 51},
        {"counter 2 above", "c_counter_2", {}, [] { set_game_counter(2, 4); }, 81},
        {"no pitching change", "c_pitching_changes", {}, none, 61},
        {"two pitching changes", "c_pitching_changes", {}, [] { pitching_change_count = 2; }, 52},
        {"the seventh word at five", "c_seventh_word_count", {}, [] { game_counters[6] = 5; }, 60},
        {"the seventh word set", "c_seventh_word", {}, none, 12},
        {"the second pitch", "c_second_pitch", {}, [] { pitch_count = 2; }, 12},
        {"the ball held by the shortstop", "c_holder_kind", {}, [this] { set_ball_holder(Fielder(5)); }, 93},
        {"by the pitcher", "c_holder_kind", {}, [this] { set_ball_holder(Fielder(2)); }, 11},
        {"by the catcher", "c_holder_kind", {}, [this] { set_ball_holder(Fielder(1)); }, 57},
        {"caught on the fly", "c_caught_on_fly", {}, [] { play_record.caught_fly = 1; }, 12},
        {"fielded by the right fielder", "c_infielder_fielded", {}, [] { play_record.kept56 = 7; }, 13},
        {"fielded by second base", "c_infielder_fielded", {}, [] { play_record.kept56 = 4; }, 12},
        {"a fly, fielded", "c_fly_or_relay", {}, none, 12},
        {"the first fielder named", "c_first_fielder", {}, none, 12},
        {"the foul flag", "c_foul_flag", {}, [] { flight_flags = FLIGHT_FOUL; }, 12},
        {"over on the fly, fielded", "c_over_unfielded", {}, [] { flight_flags = FLIGHT_OVER_ON_FLY; }, 13},
        {"over on the fly, unfielded", "c_over_unfielded", {}, [] { play_record.kept56 = NO_PLAYER; }, 12},
        {"always 57", "c_always_57", {}, none, 57},
        {"never", "c_never_88", {}, none, 13},
        {"day 40 of the season", "c_season_day", {40}, [] { season_record.current_day = 40; }, 12},
        {"not day 41", "c_season_day", {41}, none, 13},
    };
    for (const Row& r : rows) {
        // Each setter must run right before its own question, because later rows overwrite the
        // same globals.
        r.set();
        EXPECT_EQ(Ask(r.name, r.args), r.answer) << r.what;
    }
}

TEST_F(Commentary, TheBattedBallsClass) {
    struct Row {
        const char* what;
        uint32_t flags;
        int16_t x, z, peak;
        int32_t answer;
    };
    // The first row shows that the flag outranks position and height. At 500, 500 the peak alone
    // decides: 300, 50 and 150 give 92, 40 and 42. Of the two high flies farther out, the one that
    // lands about 2193 from the origin is deep, and the one at about 2121 is not.
    const Row rows[] = {
        {"left the field", FLIGHT_OVER_AFTER_BOUNCE, 900, 900, 300, 21},
        {"a high pop near home", 0, 500, 500, 300, 92},
        {"a low liner near home", 0, 500, 500, 50, 40},
        {"a middling ball near home", 0, 500, 500, 150, 42},
        {"a deep high fly", 0, 2000, 900, 300, 41},
        {"a high fly short of deep", 0, 1500, 1500, 300, 92},
        {"a low ball far out", 0, 2000, 900, 100, 42},
    };
    // The ball's own position and target stay the same for all rows, so only the flags, landing
    // point and peak can change the answer.
    set_actor_position(ball_actor, 0, 36, 0);
    ball_actor->motion->target_x = ball_actor->motion->target_z = 2000;
    ball_actor->motion->move_clock = 10;
    for (const Row& r : rows) {
        flight_flags = r.flags;
        predicted_landing = {r.x, 0, r.z};
        flight_peak = r.peak;
        EXPECT_EQ(Ask("c_batted_ball_class"), r.answer) << r.what;
    }
}

TEST_F(Commentary, ARunnerTakingAnExtraBaseIsAnnouncedOnceInsideHisWindow) {
    Actor* r = PlaceRunner(0, 1);
    // The record says he began the play on first and that nobody was on second. That makes third
    // an extra base for him and second merely the next one.
    play_record.on_base[1] = r->motion->player_id;
    play_record.on_base[2] = -1;
    play_record.batter = NO_PLAYER;
    flight_flags = 0;
    // Running from second to third, d inches short of third.
    const auto place = [r](int d) {
        // Moves from third back towards second by d of 1080 inches, the 90 feet between bases: 0
        // is on third and 540 is halfway.
        set_actor_position(r, static_cast<int16_t>(base_spots_x[3] + (base_spots_x[2] - base_spots_x[3]) * d / 1080), 0,
                           static_cast<int16_t>(base_spots_z[3] + (base_spots_z[2] - base_spots_z[3]) * d / 1080));
        r->motion->base_code = 5;
        r->motion->action = 79;
    };
    // One distance is too short and one too long for the window of 360 to 720. They are asked
    // before any call has been made, so the 57 can only come from the distance.
    const std::pair<int, int32_t> far_or_near[] = {{300, 57}, {800, 57}};
    for (auto [d, answer] : far_or_near) {
        place(d);
        EXPECT_EQ(Ask("c_base_running_call"), answer) << d;
    }
    place(700);
    EXPECT_EQ(Ask("c_base_running_call"), 44);
    // 500 lies inside the window, so here the silence comes from the call already made at 700.
    place(500);
    EXPECT_EQ(Ask("c_base_running_call"), 57) << "announced once for third";
    // Heading home from third: a new base.
    set_actor_position(r, base_spots_x[3] / 2, 0, static_cast<int16_t>(base_spots_z[3] / 2));
    // Half of third's coordinates is the midpoint to home, which lies at the origin.
    r->motion->base_code = 7;
    int32_t d = 0;
    runner_distance_to_base(r, &d);
    // Checks that the spot really is inside the window, so that a failure below points at the call
    // and not at the placing. The state is not reset first: the call for third must not silence
    // the one for home.
    ASSERT_GE(d, 360);
    ASSERT_LE(d, 720);
    EXPECT_EQ(Ask("c_base_running_call"), 56);
    // A runner who only reaches the next base is not called.
    reset_commentary_state();
    r->motion->base_code = 3;
    place(500);
    // The helper has just written 5, so the code for the leg to second has to be set again after
    // it.
    r->motion->base_code = 3;
    EXPECT_EQ(Ask("c_base_running_call"), 57);
    // A ball over the fence is no base-running call.
    reset_commentary_state();
    place(500);
    // The position is one that gets a call without this flag, and the reset has cleared the
    // earlier calls, so the flag alone must silence it.
    flight_flags = FLIGHT_OVER_ON_FLY;
    EXPECT_EQ(Ask("c_base_running_call"), 57);
}

TEST_F(Commentary, TheCrowdFillsTheTimeBetweenPitchesWithoutTheGamesGenerator) {
    play_state = 23;
    reset_event_lists();
    // The announcer is off here, and the crowd must still fill the pauses.
    prefs_head.commentary = 0;
    std::vector<int32_t> heard;
    const uint16_t seed = rng_seed;
    uint32_t frames = 0;
    physics_step.ticks = 7;
    // Stops after 40 clip changes, with a limit on the frames so that a silent crowd fails the
    // count below and does not hang the test.
    while (heard.size() < 40 && frames < 100000) {
        ++frames;
        // The ring is emptied for each frame so that clips from earlier frames do not pile up in
        // it.
        commentary_clip_ring = CommentaryClipRing{};
        const int16_t last = commentary_state.last_ambient;
        crowd_ambience_step();
        // A counter back at 0 together with a changed clip marks a new draw. The value stored is
        // the clip before the change; only the number of entries is used.
        if (commentary_state.ambience_counter == 0 && commentary_state.last_ambient != last) heard.push_back(last);
        if (commentary_state.ambience_counter == 0) {
            // Each restart must leave a waiting time between 120 and 240.
            EXPECT_GE(commentary_state.ambience_threshold, 120u);
            EXPECT_LE(commentary_state.ambience_threshold, 240u);
        }
    }
    EXPECT_EQ(rng_seed, seed) << "the crowd draws from the commentary generator";
    EXPECT_GE(heard.size(), 30u);
    // A held button or another state resets the counter.
    commentary_state.ambience_counter = 50;
    // The counter was set to 50 so that a fall to 0 is visible. Each of the three causes is tested
    // alone: the button is released before the state changes, and the state is put back to 23
    // before the event is posted.
    SetPad(pad_one_, 1u << 10);
    crowd_ambience_step();
    EXPECT_EQ(commentary_state.ambience_counter, 0u);
    SetPad(pad_one_, 0);
    commentary_state.ambience_counter = 50;
    play_state = 22;
    crowd_ambience_step();
    EXPECT_EQ(commentary_state.ambience_counter, 0u);
    play_state = 23;
    post_event_now(152);
    commentary_state.ambience_counter = 50;
    crowd_ambience_step();
    EXPECT_EQ(commentary_state.ambience_counter, 0u);
}

TEST_F(Commentary, TheAmbientCrowdNeverRepeatsItsLastClip) {
    play_state = 23;
    reset_event_lists();
    // 250 is above the longest waiting time of 240, so each step brings a new clip and can be
    // compared with the one before.
    physics_step.ticks = 250;
    int16_t last = commentary_state.last_ambient;
    for (int i = 0; i < 200; ++i) {
        crowd_ambience_step();
        EXPECT_NE(commentary_state.last_ambient, last) << i;
        EXPECT_GE(commentary_state.last_ambient, 0);
        EXPECT_LE(commentary_state.last_ambient, 9);
        last = commentary_state.last_ambient;
    }
}

TEST_F(Commentary, TheFilterOfTheListAndTheAmbientMark) {
    const auto play = [](std::vector<uint16_t> clips) {
        commentary_clip_ring = CommentaryClipRing{};
        // The ring starts away from 0 so that the reset after playing can be seen.
        commentary_clip_ring.start = 14;
        for (uint16_t c : clips) comment_add_clip(c);
        play_commentary_clips();
        EXPECT_EQ(commentary_clip_ring.count, 0);
        EXPECT_EQ(commentary_clip_ring.start, 0);
        EXPECT_EQ(commentary_clip_ring.overflow, 0u);
    };
    prefs_head.commentary = 1;
    // The last clip of the list decides the mark: 600 then 2651 sets it, and the same two the
    // other way round clear it.
    play({600, 2651});
    EXPECT_EQ(commentary_state.last_list_ambient, 1);
    play({2651, 600});
    EXPECT_EQ(commentary_state.last_list_ambient, 0);
    play({22});
    EXPECT_EQ(commentary_state.last_list_ambient, 0) << "crowd, not ambient";
    prefs_head.commentary = 0;
    play({2650});
    EXPECT_EQ(commentary_state.last_list_ambient, 1);
    // With the announcer on, a list ending in 600 cleared the mark. Here the list is never played,
    // so the 1 from the list before it remains.
    play({2650, 600});
    EXPECT_EQ(commentary_state.last_list_ambient, 1) << "dropped whole: the mark stays";
    // An empty list leaves the mark alone as well.
    play({});
    EXPECT_EQ(commentary_state.last_list_ambient, 1);
}

}  // namespace
