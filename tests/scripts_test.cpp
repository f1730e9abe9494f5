// The decision scripts' registry, slots and run entries: what each entry sets
// before its run, the event it announces and the result it hands back, on
// small assembled graphs and on the game's own scripts.
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "builtins_table.h"
#include "engine/platform/le.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/commentary.h"
#include "match/match_state.h"
#include "onfield/actor_pass.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/count.h"
#include "onfield/fielding.h"
#include "onfield/flight.h"
#include "onfield/helpers.h"
#include "match/match_setup.h"
#include "onfield/physics.h"
#include "onfield/pitch.h"
#include "onfield/pitcher.h"
#include "onfield/random.h"
#include "onfield/script_builtins.h"
#include "onfield/scripts.h"
#include "tests/support/field_rig.h"
#include "tests/support/script_files.h"

namespace {

// The registry as the built-in tables list it: number, arguments, outcomes in
// registry order (empty for an action that ends its branch).
struct Expected {
    // Numbers count from 1, so the test reads entry number - 1 of bi_builtins: number 208 is index
    // 207.
    int number;
    int args;
    // Order matters as well as content: {12, 13} and {13, 12} are different lists here, and the
    // registry must hold them in the same order.
    std::vector<int16_t> outcomes;
};

// Built once on the first call and handed out by reference, so the registry test can keep a
// pointer to it while it walks the groups.
const std::vector<Expected>& PlayBuiltins() {
    static const std::vector<Expected> t = {
        {1, 0, {}},  {2, 0, {}},  {3, 0, {}},  {4, 0, {}},  {5, 0, {}},  {6, 0, {}},  {7, 0, {}},  {8, 0, {}},
        {10, 0, {}}, {11, 0, {}}, {12, 1, {}}, {13, 1, {}}, {14, 1, {}}, {16, 0, {}}, {17, 0, {}}, {18, 0, {}},
        {19, 0, {}}, {20, 0, {}}, {21, 0, {}}, {22, 0, {}}, {23, 2, {}}, {24, 0, {}}, {25, 2, {}},
        {31, 0, {1}}, {32, 1, {1}}, {34, 0, {1}}, {35, 1, {1}}, {36, 1, {1}}, {38, 9, {1}}, {39, 2, {1}},
        {40, 1, {1}}, {41, 2, {1}},
        {43, 0, {12, 13}}, {44, 0, {12, 13}}, {45, 2, {12, 13}}, {46, 0, {12, 13}}, {47, 0, {13, 12}},
        {49, 2, {12, 13}}, {57, 0, {34, 35}}, {60, 0, {32, 33}}, {61, 0, {12, 13}}, {62, 0, {12, 13}},
        {63, 0, {12, 13}}, {64, 0, {12, 13}}, {65, 1, {12, 13}}, {67, 0, {13, 12}}, {68, 0, {12, 13}},
        {69, 0, {13, 12}}, {70, 0, {12, 13}}, {71, 0, {13, 12}}, {72, 1, {13, 12}}, {73, 0, {12, 13}},
        {74, 1, {13, 12}}, {79, 1, {12, 13}}, {103, 2, {13, 12}}, {104, 2, {12, 13}}, {106, 2, {13, 12}},
        {108, 2, {13, 12}}, {109, 1, {12, 13}}, {110, 1, {13, 12}}, {116, 0, {96, 97}}, {118, 0, {12, 13}},
        {119, 2, {13, 12}}, {148, 2, {13, 12}}, {149, 0, {13, 12}}, {160, 2, {13, 12}}, {161, 0, {13, 12}},
        {162, 0, {12, 13}}, {168, 0, {32, 33, 39}}, {169, 0, {40, 41, 42}}, {170, 0, {98, 99, 100}},
        {173, 1, {26, 28, 27}}, {175, 0, {51, 53, 52}}, {177, 0, {20, 21, 22}}, {178, 0, {3, 4, 2}},
        {179, 0, {28, 27, 26}}, {180, 0, {30, 31, 29}}, {181, 0, {14, 15, 16}}, {182, 0, {17, 18, 19}},
        {183, 0, {36, 37, 38}}, {184, 0, {2, 4, 3}}, {185, 0, {24, 25, 23}}, {190, 0, {51, 52, 55, 53}},
        {191, 0, {2, 3, 4, 5}}, {193, 0, {51, 52, 53, 54, 55}}, {199, 0, {43, 44, 49, 45, 46, 47, 48, 50}},
        {201, 0, {10, 8, 7, 3, 9, 6, 11, 4, 2}}, {202, 0, {3, 6, 7, 8, 4, 9, 2, 11, 10}},
        {204, 0, {7, 11, 2, 9, 4, 8, 10, 6, 3}},
    };
    return t;
}

// The commentary built-ins: number, arguments and count of answers; the values
// where the table names them.
const std::vector<Expected>& CommentaryBuiltins() {
    // Numbers that take no argument and answer 12 or 13, in that order. They are expanded into
    // full entries below, as are the one-argument ones in yes_no1.
    static const std::vector<int> yes_no0 = {48, 50, 52, 54, 55, 59, 80, 81, 82, 83, 84, 85, 87, 88, 90, 91,
                                            92, 93, 94, 95, 96, 97, 98, 99, 101, 102, 112, 113, 114, 115, 123, 124,
                                            140, 141, 142, 143, 144, 145, 146, 147, 150, 151, 152, 153, 154, 155,
                                            156, 157, 163, 164, 166, 208};
    static const std::vector<int> yes_no1 = {56, 58, 78, 121, 125, 126};
    static std::vector<Expected> t;
    // The table is filled on the first call alone. Without this check a second call would append
    // every entry again, and both the count of 75 and the test for repeated numbers would fail.
    if (t.empty()) {
        for (int n : yes_no0) t.push_back({n, 0, {12, 13}});
        for (int n : yes_no1) t.push_back({n, 1, {12, 13}});
        std::vector<Expected> rest = {
            {26, 1, {1}}, {33, 2, {1}}, {172, 0, {94, 95, 57}}, {174, 0, {51, 52, 80}}, {176, 0, {57, 51, 52}},
            {186, 0, {61, 51, 81}}, {187, 1, {57, 51, 52}}, {188, 0, {61, 51, 52, 80}}, {189, 0, {61, 51, 52, 53}},
            {192, 0, {57, 43, 44, 56}}, {194, 0, {51, 52, 53, 55, 60}}, {195, 0, {61, 51, 52, 53, 55}},
            {196, 0, {21, 92, 40, 42, 41}}, {197, 0, {57, 11, 43, 93, 44}}, {198, 0, {61, 51, 52, 53, 55, 60}},
            {205, 0, {51, 52, 53, 55, 54, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91}},
            {206, 0, {62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 57}},
        };
        // The tally is 52 yes-or-no entries without an argument, 6 with one and the 17 listed
        // singly, which makes the 75 the registry test expects.
        t.insert(t.end(), rest.begin(), rest.end());
    }
    return t;
}

// The built-ins numbered for the trade scripts: four actions without outcomes, and thirteen
// questions that answer 12 or 13.
const std::vector<Expected>& TradeBuiltins() {
    static const std::vector<Expected> t = {
        {27, 0, {}},        {28, 0, {}},        {29, 0, {}},        {30, 0, {}},        {127, 0, {12, 13}},
        {128, 0, {12, 13}}, {129, 1, {12, 13}}, {130, 1, {12, 13}}, {131, 0, {12, 13}}, {132, 0, {12, 13}},
        {133, 0, {12, 13}}, {134, 0, {12, 13}}, {135, 0, {12, 13}}, {136, 1, {12, 13}}, {138, 1, {12, 13}},
        {139, 1, {12, 13}}, {167, 0, {12, 13}},
    };
    return t;
}

// Numbers that are reserved in the registry but have no operation. A script node that names one
// makes its run fail, as the test with raw code for number 9 shows.
const std::vector<int> kEmpty = {9,   15,  37,  42,  51,  53,  66,  75,  76,  77,  86,  89,  100, 105,
                                 107, 111, 117, 120, 122, 137, 158, 159, 165, 171, 200, 203, 207};

// The three tables and the empty numbers must divide the registry between them without overlap: 89
// + 75 + 17 + 27 = 208. A built-in that is added, removed or moved has to change these tables and
// counts together.
TEST(ScriptRegistry, EveryNumberIsTheBuiltInItsTableNames) {
    ASSERT_EQ(bi_builtin_count, 208);
    EXPECT_EQ(PlayBuiltins().size(), 89u);
    EXPECT_EQ(CommentaryBuiltins().size(), 75u);
    EXPECT_EQ(TradeBuiltins().size(), 17u);
    EXPECT_EQ(kEmpty.size(), 27u);
    std::set<int> seen;
    for (const auto* group : {&PlayBuiltins(), &CommentaryBuiltins(), &TradeBuiltins()}) {
        for (const Expected& e : *group) {
            SCOPED_TRACE(e.number);
            // The insert reports false for a number already seen, so a number listed twice, in one
            // group or in two, fails here.
            EXPECT_TRUE(seen.insert(e.number).second);
            const RuleBuiltin& b = bi_builtins[e.number - 1];
            EXPECT_NE(b.operation, nullptr);
            EXPECT_EQ(b.arg_count, e.args);
            // Fatal on purpose: the slice taken below is as long as the expected list, so the two
            // lengths have to agree before it is compared.
            ASSERT_EQ(b.outcome_count, e.outcomes.size());
            if (e.outcomes.empty()) {
                // An action owns no stretch of bi_outcomes and carries this marker in place of an
                // index, so the slice below must be skipped for it.
                EXPECT_EQ(b.first_outcome, BLE_NO_OUTCOMES);
                continue;
            }
            // Checked before the slice is formed, because a bad index would read past the end of
            // the shared array. Three outcomes starting at index 10, for example, need at least 13
            // entries.
            ASSERT_LE(b.first_outcome + e.outcomes.size(), bi_outcome_count);
            std::vector<int16_t> list(bi_outcomes + b.first_outcome, bi_outcomes + b.first_outcome + e.outcomes.size());
            EXPECT_EQ(list, e.outcomes);
        }
    }
    for (int n : kEmpty) {
        SCOPED_TRACE(n);
        // The set still holds the numbers of the three groups, so this also catches an empty
        // number that is listed as a built-in.
        EXPECT_TRUE(seen.insert(n).second);
        const RuleBuiltin& b = bi_builtins[n - 1];
        EXPECT_EQ(b.operation, nullptr);
        EXPECT_EQ(b.arg_count, 0);
        EXPECT_EQ(b.outcome_count, 0);
        EXPECT_EQ(b.first_outcome, BLE_NO_OUTCOMES);
    }
    EXPECT_EQ(seen.size(), 208u);
}

// Fixture for the entries on small graphs: the rig's field with its match actors, and a script
// folder that each test fills for itself before it loads. A test that writes no script finds every
// slot unloaded.
class Scripts : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
        // Taken after the base set-up has run; every script file of the test is written below this
        // folder.
        folder_ = root_;
    }
    void TearDown() override {
        // The slots and the symbol table are globals that outlive the fixture. All three load
        // groups are freed and the table is emptied, or the next test would start with slots
        // filled and its loads would report 0.
        ai_scripts_free();
        trade_scripts_free();
        bullpen_script_free();
        script_symbols = RuleSymbols{};
        FieldRig::TearDown();
    }
    // One slot's graph, loaded with the match scripts (the other slots absent).
    void LoadOnly(int slot, const std::string& graph) {
        scriptfiles::WriteScript(folder_, slot, graph);
        // The bullpen load comes first because it also sets up the symbol table that the scripts
        // are run with. Its result, and that of the match load, is ignored: most files are absent,
        // so the loads report failure although the wanted slot is filled.
        bullpen_script_load();
        Load_3DGame_AI();
        // The match load passes over the two trade slots, so they need their own loader.
        if (slot == SLOT_TRDEVAL || slot == SLOT_TRDOFFR) trade_scripts_load();
        // A fatal assertion in a helper leaves only the helper. The calling test goes on, and its
        // own checks then fail against an unloaded slot.
        ASSERT_TRUE(script_slot_loaded(slot));
    }
    // Raw code as the slot's file.
    void WriteRaw(int slot, const std::vector<uint16_t>& words) {
        std::vector<uint8_t> bytes(words.size() * 2);
        // Script code is stored as little-endian 16-bit words, so word i lands at byte 2 * i:
        // three words give a file of six bytes.
        for (size_t i = 0; i < words.size(); ++i) LE_Put16(bytes.data() + 2 * i, words[i]);
        ioenv::WriteFile(folder_ + "sbin/Rev032/" + script_file_names[slot], bytes);
    }
    std::string folder_;
};

TEST_F(Scripts, TheBullpenSlotIsSetUpAtStartUpWithTheRegistryAndTheRunStatesCleared) {
    scriptfiles::WriteGameScripts(folder_);
    // Each run state is given a value other than its cleared one, so the checks after the load can
    // pass only if the load really reset it.
    steal_call = 3;
    hit_and_run_flag = 1;
    commentary_clip_ring.count = 4;
    chasing_role = 5;
    pickoff_state.result = 2;
    ASSERT_EQ(bullpen_script_load(), 1);
    EXPECT_EQ(script_event, SE_SET_UP);
    EXPECT_EQ(script_symbols.version, 1);
    EXPECT_EQ(script_symbols.count, 208);
    EXPECT_EQ(script_symbols.table, bi_builtins);
    EXPECT_EQ(steal_call, STEAL_UNDECIDED);
    EXPECT_EQ(hit_and_run_flag, 0);
    EXPECT_EQ(commentary_clip_ring.count, 0);
    EXPECT_EQ(chasing_role, NO_CHASER);
    EXPECT_EQ(pickoff_state.result, PICKOFF_NONE);
    // The files of all slots are on disk, yet this load fills just its own; the match and trade
    // scripts wait for their loaders.
    for (int slot = 0; slot < SCRIPT_SLOTS; ++slot) EXPECT_EQ(script_slot_loaded(slot), slot == SLOT_BULLPEN) << slot;
    // The slot keeps its name with backslashes, while the test writes the same file through a path
    // with forward slashes.
    EXPECT_EQ(std::string(script_slots[SLOT_BULLPEN].name), "sbin\\Rev032\\bullpen.ble");
    // A second load is refused with 0 and leaves the loaded script in place, so 0 does not by
    // itself mean that the slot is empty.
    EXPECT_EQ(bullpen_script_load(), 0) << "loaded already";
    EXPECT_TRUE(script_slot_loaded(SLOT_BULLPEN));
}

// The slots fall into three groups with a loader and a free of their own: bullpen, match and
// trade. Freeing one must leave the others as they were, so the bullpen script survives the end of
// a match.
TEST_F(Scripts, TheMatchLoadsTheTwentySixMatchScriptsAndFreesThemInTurn) {
    scriptfiles::WriteGameScripts(folder_);
    ASSERT_EQ(bullpen_script_load(), 1);
    ASSERT_EQ(Load_3DGame_AI(), 1);
    for (int slot = 0; slot < SCRIPT_SLOTS; ++slot)
        EXPECT_EQ(script_slot_loaded(slot) != 0, slot != SLOT_TRDEVAL && slot != SLOT_TRDOFFR) << slot;
    EXPECT_EQ(Load_3DGame_AI(), 0) << "every match slot is loaded already";
    // The free is what makes the later load possible: a match load over filled slots returns 0, as
    // just checked.
    ASSERT_EQ(ai_scripts_free(), 1);
    for (int slot = 0; slot < SCRIPT_SLOTS; ++slot) EXPECT_EQ(script_slot_loaded(slot), slot == SLOT_BULLPEN) << slot;
    ASSERT_EQ(trade_scripts_load(), 1);
    EXPECT_TRUE(script_slot_loaded(SLOT_TRDEVAL) && script_slot_loaded(SLOT_TRDOFFR));
    ASSERT_EQ(trade_scripts_free(), 1);
    EXPECT_FALSE(script_slot_loaded(SLOT_TRDEVAL) || script_slot_loaded(SLOT_TRDOFFR));
    ASSERT_EQ(Load_3DGame_AI(), 1) << "and loads again";
}

TEST_F(Scripts, AMissingFileFailsTheLoadAndLeavesTheOthersLoaded) {
    // The second argument names the one slot whose file is left out.
    scriptfiles::WriteGameScripts(folder_, SLOT_PICKOFF);
    ASSERT_EQ(bullpen_script_load(), 1);
    // The result is 0 as soon as one file is missing, but the load does not stop there: the last
    // slot is filled too. A caller that sees 0 may therefore still have scripts to free.
    EXPECT_EQ(Load_3DGame_AI(), 0);
    EXPECT_FALSE(script_slot_loaded(SLOT_PICKOFF));
    EXPECT_TRUE(script_slot_loaded(SLOT_PITCHER));
    EXPECT_TRUE(script_slot_loaded(SCRIPT_SLOTS - 1));
    EXPECT_EQ(trade_scripts_load(), 1);

    // The file goes first and the slot is freed after it, so the next load finds an empty slot and
    // fails for want of the file, not because the slot is taken.
    std::remove((folder_ + "sbin/Rev032/bullpen.ble").c_str());
    bullpen_script_free();
    EXPECT_EQ(bullpen_script_load(), 0);
    EXPECT_EQ(script_event, SE_SET_UP);
}

// Each entry puts its defaults in place before it tries the script, so a caller gets a usable
// answer with no script at all: no decision, a lead of 3, approach 5, no reliever and no fielder.
TEST_F(Scripts, AnEntryWhoseSlotIsNotLoadedRunsNothingAndKeepsItsDefaults) {
    const uint16_t seed = rng_seed;
    commentary_clip_ring = CommentaryClipRing{};
    commentary_clip_ring.count = 2;
    // Starts with no batter and a stale decision of 7. The entry must overwrite both even though
    // nothing runs.
    BatterDecision b{nullptr, 7};
    EXPECT_EQ(run_batter_script(batter_actor, &b), 0);
    EXPECT_EQ(b.batter, batter_actor);
    EXPECT_EQ(b.decision, 0);
    LeadoffDecision l{};
    EXPECT_EQ(run_leadoff_script(runner_slots[0], pitcher_actor, &l), 0);
    EXPECT_EQ(l.lead, 3);
    EXPECT_EQ(leadoff_for(runner_slots[0]), 3);
    EXPECT_EQ(run_approach_script(runner_slots[0]), 5);
    EXPECT_EQ(run_bullpen_script(1, 2, 0), -1);
    EXPECT_EQ(run_fldrpos_script(1), nullptr);
    EXPECT_EQ(run_trdeval_script(), 0);
    EXPECT_EQ(run_trdoffr_script(), 0);
    EXPECT_EQ(run_commentary_script(15, &commentary_clip_ring), 0);
    // The two clips noted beforehand are still there, so a run that does not take place neither
    // adds to the ring nor empties it.
    EXPECT_EQ(commentary_clip_ring.count, 2);
    // An unchanged seed shows that no random number was drawn on the way, so a missing script does
    // not shift the random sequence for the rest of the game.
    EXPECT_EQ(rng_seed, seed);
}

TEST_F(Scripts, TheBatterEntryStartsAtTakeAndHandsBackTheDecision) {
    LoadOnly(SLOT_BATTER, "start: subject_percent -> 14 swing, 15 take1, 16 take1\n"
                          "swing: batter_swing -> 1 done\ndone: nop_1\ntake1: batter_take_1");
    BatterDecision d{};
    // The percentage steers the graph: 70 leaves by outcome 14 to batter_swing and gives decision
    // 2, while 20 goes to batter_take_1 and gives 1.
    player_of(batter_actor->motion->player_id).bytes[PB_PERCENT] = 70;
    EXPECT_EQ(run_batter_script(batter_actor, &d), 1);
    EXPECT_EQ(d.decision, 2);
    EXPECT_EQ(script_event, SE_BATTER);
    player_of(batter_actor->motion->player_id).bytes[PB_PERCENT] = 20;
    EXPECT_EQ(run_batter_script(batter_actor, &d), 1);
    EXPECT_EQ(d.decision, 1);
}

TEST_F(Scripts, ARunThatFailsLeavesTheResultAsTheBuiltInsLeftIt) {
    // batter_swing, then a node naming the empty number 9.
    WriteRaw(SLOT_BATTER, {34, 4, 9});
    bullpen_script_load();
    Load_3DGame_AI();
    BatterDecision d{};
    // The 0 is the same answer as for an unloaded slot. The difference is in the decision: it is
    // 2, set by the first node before the second one failed, and nothing rolls it back.
    EXPECT_EQ(run_batter_script(batter_actor, &d), 0);
    EXPECT_EQ(d.decision, 2);
}

TEST_F(Scripts, TheLeadOffEntryGivesTheScriptsLeadAgainstThePitcher) {
    // Slot 0, first base. The runner is placed before the run because the entry takes him as an
    // argument and copies him into the decision.
    Actor* r = PlaceRunner(0, 1);
    LoadOnly(SLOT_LEADOFF, "start: set_lead 2");
    LeadoffDecision d{};
    EXPECT_EQ(run_leadoff_script(r, pitcher_actor, &d), 1);
    EXPECT_EQ(d.runner, r);
    EXPECT_EQ(d.pitcher, pitcher_actor);
    // The default lead is 3, so 2 can have come only from the script.
    EXPECT_EQ(d.lead, 2);
    EXPECT_EQ(script_event, SE_LEADOFF);
    // leadoff_for runs the same script but returns just the lead; the pitcher it used is left in
    // the global leadoff_decision, which is checked next.
    EXPECT_EQ(leadoff_for(r), 2);
    EXPECT_EQ(leadoff_decision.pitcher, pitcher_actor);
}

// The human's runners run by the script on a ball in play (a forced runner
// goes); the computer's own runners are left to the runner AI.
TEST_F(Scripts, TheBaseRunnerScriptRunsTheBattingHumansRunners) {
    Actor* r = PlaceRunner(0, 1);
    LoadOnly(SLOT_BSRUNNR, "start: runner_advance");
    program_state = PS_HUMAN_FIELDS;
    // The result is 1 here as well, although the runner stays put. It does not tell whether he was
    // sent; base_code does.
    EXPECT_EQ(run_bsrunnr_script(r), 1);
    // A runner standing on a base has twice its number as his code: 2 on first, 4 on second, 6 on
    // third. An odd code means he is between bases, which the bit test below relies on.
    EXPECT_EQ(r->motion->base_code, 2);
    program_state = PS_HUMAN_BATS;
    EXPECT_EQ(run_bsrunnr_script(r), 1);
    EXPECT_EQ(script_event, SE_BSRUNNR);
    EXPECT_EQ(r->motion->base_code & 1, 1) << "running to second";
    EXPECT_EQ(r->motion->action, 79);
}

TEST_F(Scripts, TheApproachEntryHandsBackTheDecision) {
    Actor* r = PlaceRunner(0, 1);
    LoadOnly(SLOT_APPROACH, "start: approach_next_base -> 2 a, 3 b, 4 c, 5 d\n"
                            "a: approach_stop\nb: approach_go_on\nc: approach_slide_2\nd: approach_slide_3");
    // A runner on first has second as his next base, which is outcome 2 and leads to
    // approach_stop. Both results here differ from 5, the answer without a script.
    EXPECT_EQ(run_approach_script(r), 1) << "heading for second";
    EXPECT_EQ(script_event, SE_APPROACH);
    // Code 4 puts him on second without a new placement, so the next base is third and outcome 3
    // leads to approach_go_on.
    r->motion->base_code = 4;
    EXPECT_EQ(run_approach_script(r), 2);
}

TEST_F(Scripts, TheFielderScriptChoosesTheChaserByModeAndMaySetNone) {
    // All nine outcomes lead to the same node, so the assignments do not depend on who is chosen.
    // Counting from 0, argument k goes to fielder k: argument 4 is $7, go for the ball, and
    // argument 0 is $13, cover home.
    LoadOnly(SLOT_FLDRPOS, "start: chasing_fielder -> 7 a, 11 a, 2 a, 9 a, 4 a, 8 a, 10 a, 6 a, 3 a\n"
                           "a: assign_fielders $13 $8 $6 $9 $7 $7 $7 $12 $7 -> 1 done\ndone: nop_1");
    catch_candidates[0].slot = 6;  // the right fielder (role 7)
    // Mode 0 takes the first catch candidate. His slot counts from 0 and his role from 1, so slot
    // 6 becomes role 7.
    EXPECT_EQ(run_fldrpos_script(0), Fielder(7));
    EXPECT_EQ(chasing_role, 7);
    EXPECT_EQ(script_event, SE_FLDRPOS);
    EXPECT_EQ(fielder_assignment[4], ASSIGN_GO_FOR_BALL);   // the shortstop
    EXPECT_EQ(fielder_alt_assignment[4], ASSIGN_KEEP);
    EXPECT_EQ(fielder_assignment[2], ASSIGN_COVER_FIRST);
    EXPECT_EQ(fielder_assignment[0], ASSIGN_COVER_HOME);

    // Mode 2: the fielder who reaches the ball's path first.
    ball_actor->motion->action = BALL_BATTED;
    set_actor_position(ball_actor, 400, 0, 1200);
    // Mode 2 is tried with a batted ball that no fielder holds.
    ball_holder_role = NO_HOLDER_ROLE;
    Actor* chaser = run_fldrpos_script(2);
    ASSERT_NE(chaser, nullptr);
    // Which fielder gets there first is left open. What must hold is that the returned actor and
    // the global chasing_role name the same man.
    EXPECT_EQ(chaser->motion->role, chasing_role);

    // Any other mode chooses none, and a script that sets none gives no fielder.
    EXPECT_EQ(run_fldrpos_script(1), nullptr);
    EXPECT_EQ(chasing_role, NO_CHASER);
}

TEST_F(Scripts, TheAlignmentIsClearedForTheFieldingSideAndSetUnlessThreeOut) {
    LoadOnly(SLOT_ALIGN, "start: align_group $32 -> 1 b\nb: align_set $33 $35 -> 1 done\ndone: nop_1");
    batting_side = 0;
    // Side 0 bats, so row 1 belongs to the fielding side. It holds two sets of seven entries, one
    // after the other.
    uint8_t* row = fielder_alignment[1];
    // Filled with ones, so that a zero afterwards proves the entry cleared that place and did not
    // just find it empty.
    std::memset(row, 1, 2 * ALIGNED_FIELDERS);
    run_align_script();
    EXPECT_EQ(script_event, SE_ALIGN);
    // The script sets entries 4 to 6 to 2; all the others went from 1 to 0.
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(row, row + 14), expected);
    std::memset(row, 1, 2 * ALIGNED_FIELDERS);
    outs = 3;
    // Set to 0 so that a run, which would announce SE_ALIGN, can be told from no run.
    script_event = 0;
    run_align_script();
    // The row is cleared at three out as well: the clearing comes before the test of the outs, and
    // only the script is skipped.
    EXPECT_EQ(std::vector<uint8_t>(row, row + 14), std::vector<uint8_t>(14, 0));
    EXPECT_EQ(script_event, 0) << "not run";
    outs = 0;
}

TEST_F(Scripts, TheBullpenEntryHandsBackTheChosenReliever) {
    LoadOnly(SLOT_BULLPEN, "start: pitcher_is_reliever -> 96 s, 97 r\ns: reliever_choose $95 $97\nr: reliever_none");
    uint16_t pitcher = NO_PLAYER;
    // Looks through the fielding side's ten lineup entries for the one that plays the pitcher's
    // slot.
    for (int e = 0; e < 10; ++e)
        if (team_game_records[batting_side ^ 1].lineup.slot[e] == SLOT_P) pitcher = team_game_records[batting_side ^ 1].lineup.id[e];
    ASSERT_NE(pitcher, NO_PLAYER);
    const int32_t r = run_bullpen_script(batter_actor->motion->player_id, pitcher, 0);
    EXPECT_EQ(script_event, SE_BULLPEN);
    EXPECT_EQ(bullpen_pitcher, pitcher);
    // The expected result depends on who is pitching in the rig's teams. A starter leaves by
    // outcome 96 and must be relieved; anyone else goes to reliever_none, which gives -1.
    const uint8_t code = player_position_code(player_of(pitcher).bytes);
    if (code == POS_SP1 || code == POS_SP2) {
        // Checked before the cast below, which would turn -1 into a player number.
        ASSERT_GE(r, 0);
        EXPECT_EQ(r, bullpen_result);
        const uint8_t rc = player_position_code(player_of(uint16_t(r)).bytes);
        EXPECT_TRUE(rc >= POS_RP1 && rc <= POS_CL2) << int(rc);
    } else {
        EXPECT_EQ(r, -1);
    }
}

TEST_F(Scripts, CommentaryRunsOnlyForItsEventsIntoTheGivenRing) {
    // Every commentary slot gets a clip number of its own, 100 plus the slot, so the ring's
    // contents tell which script ran and in what order.
    for (int slot = SLOT_COMMENTARY_FIRST; slot < SCRIPT_SLOTS; ++slot)
        scriptfiles::WriteScript(folder_, slot, "start: add_clip " + std::to_string(100 + slot) + " -> 1 d\nd: nop_1");
    bullpen_script_load();
    Load_3DGame_AI();
    CommentaryClipRing ring{};
    // One clip is already in the ring, which shows that a run adds to it and does not start it
    // afresh.
    ring.count = 1;
    ring.clips[0] = 7;
    // Commentary has the events 15 to 30. The two neighbours, 14 and 31, and the ends of the
    // byte's range must be turned away without touching the ring.
    for (int event : {14, 31, 0, 255}) {
        EXPECT_EQ(run_commentary_script(static_cast<uint8_t>(event), &ring), 0) << event;
        EXPECT_EQ(ring.count, 1);
    }
    for (int event = 15; event <= 30; ++event) {
        // The result stays 1 even for the last event, whose clip no longer fits: a full ring is
        // not a failed run.
        EXPECT_EQ(run_commentary_script(static_cast<uint8_t>(event), &ring), 1);
        EXPECT_EQ(script_event, event);
    }
    EXPECT_EQ(ring.count, 16);
    EXPECT_EQ(ring.clips[1], 100 + SLOT_COMMENTARY_FIRST);
    // The ring holds 16 clips, one of them there beforehand, so 15 of the 16 scripts find room.
    // The last place goes to event 29, whose script is in the last slot but one.
    EXPECT_EQ(ring.clips[15], 100 + SCRIPT_SLOTS - 2);
    EXPECT_EQ(ring.overflow, 1u) << "the sixteenth script found the ring full";
    EXPECT_EQ(commentary_clip_ring.count, 0) << "the match's ring is untouched";
}

TEST_F(Scripts, TheTradeEntriesRunTheirScripts) {
    LoadOnly(SLOT_TRDEVAL, "start: t_accept");
    EXPECT_EQ(run_trdeval_script(), 1);
    EXPECT_EQ(script_event, SE_TRDEVAL);
    scriptfiles::WriteScript(folder_, SLOT_TRDOFFR, "start: t_no_offer");
    // The first load found just the evaluation file. With both files written, the pair is freed
    // and loaded again, so that the load can report 1.
    trade_scripts_free();
    ASSERT_EQ(trade_scripts_load(), 1);
    EXPECT_EQ(run_trdoffr_script(), 1);
    EXPECT_EQ(script_event, SE_TRDOFFR);
}

// The game's own scripts, situation by situation.
class Decisions : public Scripts {
protected:
    void SetUp() override {
        Scripts::SetUp();
        scriptfiles::WriteGameScripts(folder_);
        ASSERT_EQ(bullpen_script_load(), 1);
        ASSERT_EQ(Load_3DGame_AI(), 1);
        inning = 1;
        half_inning = 0;
        batting_side = 0;
        outs = balls = strikes = 0;
        for (auto& rec : team_game_records) std::memset(rec.runs_by_inning, 0, sizeof rec.runs_by_inning);
        // Needed before the batter tests, which aim their pitches at the centre of the strike
        // zone.
        set_strike_zone();
    }
    // Gives the first man in the fielding side's roster who is a starter, or else a reliever or
    // closer, and NO_PLAYER if there is none. Callers must check for that before they look the
    // player up.
    uint16_t FieldingPitcherWithCode(bool starter) {
        const TeamGameRecord& rec = team_game_records[(batting_side ^ 1) & 1];
        for (uint16_t id : rec.roster) {
            // Roster entries that are not player ids are passed over before player_of is asked for
            // them.
            if (!is_player_id(id)) continue;
            const uint8_t code = player_position_code(player_of(id).bytes);
            // The second range relies on the order of the codes: everything from POS_RP1 to
            // POS_CL2 counts as bullpen, closers included.
            if (starter ? (code == POS_SP1 || code == POS_SP2) : (code >= POS_RP1 && code <= POS_CL2)) return id;
        }
        return NO_PLAYER;
    }
    // Puts the side's whole score into the first inning. SetUp cleared the other innings, so the
    // total equals this number unless a test writes a later inning itself.
    void Runs(int side, int runs) { team_game_records[side].runs_by_inning[0] = static_cast<uint8_t>(runs); }
};

TEST_F(Decisions, AThreeAndOhCountIsTakenMoreOftenThanOhAndTwo) {
    int swings[2] = {0, 0};
    const int counts[2][2] = {{3, 0}, {0, 2}};
    for (int c = 0; c < 2; ++c) {
        balls = static_cast<uint8_t>(counts[c][0]);
        strikes = static_cast<uint8_t>(counts[c][1]);
        // The script's choice varies from run to run, so each count is tried 400 times and only
        // the totals are compared.
        for (int i = 0; i < 400; ++i) {
            // A pitch over the plate and one a little off it, in turn.
            released_pitch.target_x = static_cast<int16_t>(i % 2 ? 12 : 0);
            // Goes with the sideways aim so that the two always cancel out: (0, 0) on even turns
            // and (12, -12) on odd ones. The pitcher entry's targets keep the same relation.
            released_pitch.target_z = static_cast<int16_t>(-released_pitch.target_x);
            released_pitch.target_y = static_cast<int16_t>(strike_zone.centre);
            BatterDecision d{};
            ASSERT_EQ(run_batter_script(batter_actor, &d), 1);
            swings[c] += d.decision == 2;
        }
    }
    // Asks for a wide gap, not just a difference: 50 swings at 3-0 would need at least 151 at 0-2.
    EXPECT_LT(swings[0] * 3, swings[1]) << swings[0] << " swings at 3-0, " << swings[1] << " at 0-2";
    // The batter must not give up swinging at 3-0 altogether.
    EXPECT_GT(swings[0], 0);
}

TEST_F(Decisions, ATiredStarterLeavesInTheSeventh) {
    const uint16_t starter = FieldingPitcherWithCode(true);
    ASSERT_NE(starter, NO_PLAYER);
    const uint16_t batter = batter_actor->motion->player_id;
    // With no runs in and nobody on base, the same starter has to be kept through each of the
    // first six innings, so the change in the seventh comes from the inning alone.
    for (uint8_t i = 1; i <= 6; ++i) {
        inning = i;
        EXPECT_EQ(run_bullpen_script(batter, starter, 0), -1) << "inning " << int(i);
    }
    inning = 7;
    const int32_t reliever = run_bullpen_script(batter, starter, 0);
    ASSERT_GE(reliever, 0);
    const uint8_t code = player_position_code(player_of(uint16_t(reliever)).bytes);
    EXPECT_TRUE(code >= POS_RP1 && code <= POS_CL2) << int(code);
    // In trouble earlier: runs this inning and men on base.
    inning = 3;
    // Index 2 is the third inning, the one being played, so these three runs count as given up
    // now.
    team_game_records[batting_side].runs_by_inning[2] = 3;
    PlaceRunner(0, 1);
    EXPECT_GE(run_bullpen_script(batter, starter, 0), 0);
}

TEST_F(Decisions, TheCloserEntersInTheNinthOfAOneRunGame) {
    const uint16_t starter = FieldingPitcherWithCode(true);
    ASSERT_NE(starter, NO_PLAYER);
    inning = 9;
    Runs(1, 3);  // the fielding side leads 3-2
    Runs(0, 2);
    const int32_t closer = run_bullpen_script(batter_actor->motion->player_id, starter, 0);
    // Also guards the cast below: -1 for no change must not be taken for a player.
    ASSERT_GE(closer, 0);
    const uint8_t code = player_position_code(player_of(uint16_t(closer)).bytes);
    EXPECT_TRUE(code == POS_CL1 || code == POS_CL2) << int(code);
    // A big lead: the best arm by hand, which the closer's preference no longer decides
    // (a closer may still be the best rated).
    Runs(1, 9);
    const int32_t other = run_bullpen_script(batter_actor->motion->player_id, starter, 0);
    ASSERT_GE(other, 0);
    const uint8_t other_code = player_position_code(player_of(uint16_t(other)).bytes);
    EXPECT_TRUE(other_code >= POS_RP1 && other_code <= POS_CL2) << int(other_code);
}

TEST_F(Decisions, TheInfieldComesInWithARunnerOnThirdLateInACloseGame) {
    const uint8_t* infield = fielder_alignment[1];
    // Copies the first four entries, the infield, of the fielding side's row at the moment of the
    // call. The pointer itself stays on the live row, so each call sees the latest run.
    auto depths = [&] { return std::vector<uint8_t>(infield, infield + 4); };
    inning = 8;
    PlaceRunner(0, 3);
    run_align_script();
    EXPECT_EQ(depths(), std::vector<uint8_t>(4, 3));
    // Two out, early, or a lopsided score: the normal depth.
    const std::function<void()> changes[] = {[this] { outs = 2; }, [] { inning = 3; },
                                             [this] { Runs(1, 5); }};
    // Every round goes back to the situation that brought the infield in and then changes one
    // thing, so a failure points to that one condition.
    for (const auto& change : changes) {
        outs = 0;
        inning = 8;
        Runs(1, 0);
        // Must come after the three resets above, which would otherwise undo it.
        change();
        run_align_script();
        EXPECT_NE(depths(), std::vector<uint8_t>(4, 3));
    }
    // No runner on third.
    outs = 0;
    inning = 8;
    Runs(1, 0);
    // Moves the runner from third back to second, code 4, so he is still on base but no longer on
    // third.
    runner_slots[0]->motion->base_code = 4;
    run_align_script();
    EXPECT_NE(depths(), std::vector<uint8_t>(4, 3));
}

TEST_F(Scripts, ThePitcherEntryMovesThePitchOutOfTheZoneUnlessTheScriptKeepsIt) {
    set_strike_zone();
    // Two different pitch types tell the cases apart: 6 means the script picked the second slot, 1
    // that the first slot was used by default.
    pitch_repertoire[0] = 1;
    pitch_repertoire[1] = 6;
    // Both outcomes of each node lead to the same place, so whichever way the question is answered
    // the run goes through all three nodes.
    LoadOnly(SLOT_PITCHER, "start: pitch_slot 1 100 -> 12 side, 13 side\n"
                           "side: horizontal_zone $28 100 -> 12 keep, 13 keep\nkeep: keep_zone 100");
    bats_left_of(batter_actor) = 0;
    batter_actor->motion->x = -40;  // not crowding the plate
    // The width of one zone column in 1/256 units: 18 * 181 / 3 = 1086, a little over 4 whole
    // units.
    const int32_t column = 18 * 181 / 3;
    // The target moves about inside its cell from run to run, so the bounds are tried twenty
    // times.
    for (int i = 0; i < 20; ++i) {
        PitcherDecision d{};
        ASSERT_EQ(run_pitcher_script(pitcher_actor, batter_actor, &d), 1);
        EXPECT_EQ(script_event, SE_PITCHER);
        EXPECT_EQ(d.pitch_type, 6);
        EXPECT_EQ(d.keep_zone, 1);
        EXPECT_EQ(d.zone_x, 1);
        // The script has no node for the height, so the row is 2, the middle of five.
        EXPECT_EQ(d.zone_y, 2);
        // Column 1 of five: from -1.5 to -0.5 column widths off the middle.
        EXPECT_GE(d.target_x, (-3 * column / 2) / 256 - 1);
        // With a column of 1086 the bounds come to -7 and -2. Integer division rounds towards
        // zero, so the lower bound, -1629 / 256 = -6, gets one unit of slack.
        EXPECT_LE(d.target_x, (-column / 2) / 256);
        EXPECT_EQ(d.target_z, -d.target_x);
        EXPECT_GE(d.target_y, strike_zone.bottom);
        EXPECT_LE(d.target_y, strike_zone.top);
    }
    // Without the keep-zone flag the pitch leaves the zone.
    scriptfiles::WriteScript(folder_, SLOT_PITCHER, "start: keep_zone -1");
    // The pitcher slot is still filled by the first script. It has to be freed, or the load would
    // keep the old one.
    ai_scripts_free();
    Load_3DGame_AI();
    for (int i = 0; i < 20; ++i) {
        PitcherDecision d{};
        run_pitcher_script(pitcher_actor, batter_actor, &d);
        EXPECT_EQ(d.pitch_type, 1) << "the first slot";
        // Columns and rows run from 0 to 4 and the outer ones lie outside the zone, so one edge
        // coordinate is enough to make the pitch miss it.
        EXPECT_TRUE(d.zone_x == 0 || d.zone_x == 4 || d.zone_y == 0 || d.zone_y == 4) << d.zone_x << d.zone_y;
    }
}

TEST_F(Scripts, ThePickOffScriptRunsOnlyWhenTheLeadHasGrown) {
    LoadOnly(SLOT_PICKOFF, "start: pickoff_throw 198");
    end_pickoff_run();
    EXPECT_EQ(run_pickoff_script(), PICKOFF_NONE) << "nobody on";
    Actor* r = PlaceRunner(0, 1);
    EXPECT_EQ(run_pickoff_script(), PICKOFF_NONE) << "no lead";
    r->motion->off_base = 2;
    script_event = 0;
    // A lead seen for the first time is stored with its runner and no script runs. Later calls
    // compare against that pair, which is why the same lead of 2 does nothing and 3 brings the
    // throw.
    EXPECT_EQ(run_pickoff_script(), PICKOFF_NONE) << "his lead is remembered";
    EXPECT_EQ(pickoff_state.runner, r);
    EXPECT_EQ(pickoff_state.lead, 2);
    EXPECT_EQ(script_event, 0) << "not run";
    EXPECT_EQ(run_pickoff_script(), PICKOFF_NONE) << "the same lead";
    EXPECT_EQ(script_event, 0);
    r->motion->off_base = 3;
    EXPECT_EQ(run_pickoff_script(), 2) << "a longer lead: the throw to first";
    // The event was 0 until now, so this was the first of these calls to reach the script.
    EXPECT_EQ(script_event, SE_PICKOFF);
}

TEST_F(Decisions, AFastRunnerOnFirstStealsASlowOneDoesNot) {
    Actor* r = PlaceRunner(0, 1);
    // A reference into the shared player record, so the assignments below change the player
    // himself. The old byte is kept and put back after the loop.
    uint8_t& flags = player_of(r->motion->player_id).bytes[PB_FLAGS];
    const uint8_t saved = flags;
    balls = 2;
    strikes = 1;
    int calls[2] = {0, 0};
    for (int speed : {0, 3}) {
        // Replaces the two lowest bits and keeps the rest: a saved byte of 6 becomes 4 for speed 0
        // and 7 for speed 3. The lower value is the faster runner, as the expected steals show.
        flags = static_cast<uint8_t>((saved & ~3) | speed);
        for (int i = 0; i < 100; ++i) calls[speed ? 1 : 0] += run_steals_script() == 1;
    }
    flags = saved;
    EXPECT_GT(calls[0], 10);
    EXPECT_EQ(calls[1], 0);
    outs = 2;
    int with_two_out = 0;
    for (int i = 0; i < 100; ++i) with_two_out += run_steals_script() == 1;
    EXPECT_EQ(with_two_out, 0) << "not with two out";
}

// A walk with runners on second and third, the human fielding: nothing is
// forced, so the batter-runner stops at first and the play can end. The
// approach script once sent him on towards a held second, where he stopped
// between the bases for good.
TEST_F(Decisions, AWalkedBatterStopsAtFirstWhenNothingIsForced) {
    program_state = PS_HUMAN_FIELDS;
    Actor* second = PlaceRunner(1, 2);
    // Slot 3, not 2, holds the runner on third, and slot 0 stays free: that is where the
    // batter-runner is looked for later.
    Actor* third = PlaceRunner(3, 3);
    // The last play's batted ball comes back to the pitcher either way.
    ball_phase = BALL_PHASE_IN_PLAY;
    ball_to_pitcher();
    EXPECT_EQ(ball_phase, BALL_PHASE_WITH_PITCHER);
    ball_phase = BALL_PHASE_IN_PLAY;
    end_of_play_reset();
    EXPECT_EQ(ball_phase, BALL_PHASE_WITH_PITCHER);
    // Has to follow the two resets, since each of them hands the ball back to the pitcher.
    give_ball_to(catcher_actor);  // the catcher holds ball four
    post_award_bases();
    // The bases are awarded by the call before; the actors are updated once before the
    // batter-runner is looked up and his action checked.
    update_actors();
    Actor* batter_runner = Runner(0);
    ASSERT_NE(batter_runner, nullptr);
    ASSERT_EQ(batter_runner->motion->action, 79);
    // The limit of 600 steps keeps a stranded runner from hanging the test. The loop may end
    // either way, so the check after it decides whether everyone really stopped.
    RunUntil([&] { return !runners_running(); }, fieldrig::STEP_1, 600);
    EXPECT_EQ(runners_running(), 0) << "nobody is left between the bases";
    // All three codes are even, so everyone stands on a base: the batter on first, and the other
    // two still on second and third.
    EXPECT_EQ(batter_runner->motion->base_code, 2);
    EXPECT_EQ(second->motion->base_code, 4);
    EXPECT_EQ(third->motion->base_code, 6);
}

TEST_F(Scripts, TheStealsEntryCallsEveryRunnerAndMarksFirstAndThird) {
    LoadOnly(SLOT_STEALS, "start: steal_call $45 200");
    Actor* first = PlaceRunner(0, 1);
    Actor* third = PlaceRunner(1, 3);
    // Both start from 7, so the 255 checked later must have been written by the run, for each
    // runner.
    first->motion->sub_state = third->motion->sub_state = 7;
    first_and_third = 0;
    EXPECT_EQ(run_steals_script(), STEAL_ALL);
    EXPECT_EQ(script_event, SE_STEALS);
    EXPECT_EQ(first_and_third, 1);
    EXPECT_EQ(first->motion->sub_state, 255);
    EXPECT_EQ(third->motion->sub_state, 255);
    // With second taken too it is no first-and-third.
    first_and_third = 0;
    PlaceRunner(2, 2);
    EXPECT_EQ(run_steals_script(), STEAL_ALL);
    EXPECT_EQ(first_and_third, 0);
}

TEST_F(Scripts, AHitAndRunWithRunnersOnFirstAndThirdOnlyKeepsTheRunnerOnThird) {
    LoadOnly(SLOT_HITNRUN, "start: hitnrun_on");
    first_and_third = 0;
    PlaceRunner(0, 1);
    // The script turns the play on in both situations; what differs between them is the
    // first-and-third mark alone.
    EXPECT_EQ(run_hitnrun_script(), 1);
    EXPECT_EQ(first_and_third, 0);
    // Adds a man on third while the one on first stays, which is the one change that makes the
    // second run set the mark.
    PlaceRunner(1, 3);
    EXPECT_EQ(run_hitnrun_script(), 1);
    EXPECT_EQ(script_event, SE_HITNRUN);
    EXPECT_EQ(first_and_third, 1);
}

}  // namespace
