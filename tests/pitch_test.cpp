// Pitch choice and release: speeds from type, power, rating and stamina, the
// flight the release sets up, where the ball leaves the hand, the derby's and
// batting practice's pitches and their draws, and the stamina a pitch costs.
#include <gtest/gtest.h>

#include <set>

#include "foundation/sprites.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/banners.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/ball.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/physics.h"
#include "onfield/pitch.h"
#include "onfield/pitcher.h"
#include "onfield/play_flow.h"
#include "onfield/random.h"
#include "onfield/field_helpers.h"
#include "onfield/scripts.h"
#include "tests/support/banner_probe.h"
#include "tests/support/field_rig.h"
#include "tests/support/script_files.h"

namespace {

using fieldrig::Settings;

// Drives the pitch code through the match's globals: a test sets the pitcher, stamina, view or
// options, calls a release, and reads released_pitch, pitch_request, ball_path or rng_seed
// afterwards. A direct release_pitch call takes type, target and power as arguments, while
// fetch_and_release_pitch settles them first from the game mode, the user's request or a script.
// SetUp creates the actors for the rig's default match, and Start configures another match and
// creates them again. Profile edits the game's own player data, so TearDown puts the profile back
// before the rig is taken down.
class Pitch : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
    }
    void Start(uint8_t mode, uint8_t state = PS_HUMAN_BATS) {
        Settings s;
        s.game_mode = mode;
        s.program_state = state;
        Configure(s);
        CreateMatchActors();
    }
    // The pitcher's profile, with the velocity rating set for the test.
    PitcherProfile& Profile(uint8_t velocity) {
        // The profile is found through the actor on the mound, so the call belongs after a Start.
        // There is room for one backup, so a test calls this once; a second call would save the
        // changed profile over the first copy.
        PitcherProfile* p = player_of(pitcher_actor->motion->player_id).profile;
        EXPECT_NE(p, nullptr);
        saved_ = *p;
        saved_at_ = p;
        p->velocity = velocity;
        return *p;
    }
    void TearDown() override {
        // Tests that never called Profile leave saved_at_ null and restore nothing.
        if (saved_at_) *saved_at_ = saved_;
        FieldRig::TearDown();
    }
    // How many draws the generator took since `from` (a full cycle is 65535 long).
    static int DrawsSince(uint16_t from) {
        int n = 0;
        // Replays the generator's shift register from the old seed until it meets the present one.
        // From 1 the low bit is set, so the next state is 0 ^ 0xB400 = 0xB400, and then 0x5A00. An
        // unchanged seed gives 0; a result of 100 means the present seed was not met within 100
        // steps.
        for (uint16_t s = from; s != rng_seed && n < 100; ++n) s = static_cast<uint16_t>((s >> 1) ^ ((s & 1) ? 0xB400 : 0));
        return n;
    }
    PitcherProfile saved_{};
    // Null until Profile runs, so it also tells TearDown whether saved_ holds anything.
    PitcherProfile* saved_at_ = nullptr;
};

TEST_F(Pitch, AHundredMilesAnHourReachesThePlateInFifteenTicksOnAThirtyFivePointPath) {
    Profile(100);
    // The arguments after the type are the target's x, y and z, then the power in per cent; power
    // 100 with rating 100 gives the fastball's full 100 mph.
    release_pitch(pitcher_actor, PITCH_FASTBALL, 0, 30, 0, 100, 0);
    EXPECT_EQ(released_pitch.mph, 100);
    EXPECT_EQ(released_pitch.speed, 46u) << "79 mph after the release scaling";
    EXPECT_EQ(released_pitch.ticks, 15u);
    EXPECT_EQ(pitch_ticks, 15);
    // The path is longer than the flight to the plate, 35 points against 15 ticks, so it carries
    // on behind the plate.
    EXPECT_EQ(ball_path_count, 35u);
    EXPECT_EQ(ball_actor->motion->action, PITCH_FASTBALL) << "the ball's state is the pitch type";
    EXPECT_EQ(pitch_count, 1);
    EXPECT_EQ(team_game_records[1].pitches, 1) << "the fielding side counts it";
    // The path runs straight to the target on the plate's plane.
    const PathPoint& last = ball_path[ball_path_count - 1];
    // Home is the origin and the mound is at (513, 513), so x + z falls from about 1026 to 0 at
    // the plate's plane, and a negative sum lies beyond it.
    EXPECT_LT(last.x + last.z, 0);
}

TEST_F(Pitch, SpeedByStaminaNeverBelowTheTypesLowest) {
    Profile(100);
    struct Case {
        uint16_t stamina, type;
        int16_t power, mph;
    };
    // The rows sit on both sides of the stamina steps: 9400 keeps 100 mph and 9399 drops to 97,
    // 8400 gives 94 and 8399 gives 91, and the last point of stamina separates 91 from 79. Power
    // 110 yields 102 rather than 110, so extra power is capped. Type 9 makes 75 mph at full power;
    // half of that would be 37, but its lowest speed holds it at 55.
    const Case cases[] = {
        {10000, 1, 100, 100}, {9400, 1, 100, 100}, {9399, 1, 100, 97}, {8899, 1, 100, 94}, {8400, 1, 100, 94},
        {8399, 1, 100, 91},   {1, 1, 100, 91},     {0, 1, 100, 79},    {0, 2, 100, 65},   {10000, 1, 110, 102},
        {10000, 9, 100, 75},  {10000, 9, 50, 55},  {10000, 3, 100, 90}, {10000, 6, 80, 65},
    };
    for (const Case& c : cases) {
        *stamina_pointer = c.stamina;
        EXPECT_EQ(pitch_speed_mph(pitcher_actor, c.type, c.power), c.mph)
            << "stamina " << c.stamina << ", type " << c.type << ", power " << c.power;
    }
}

TEST_F(Pitch, AnUnwarmedPitcherThrowsAsIfTired) {
    Profile(100);
    // This is the same line effective_stamina reads, so writing warm_up here changes the next
    // result without touching the stored stamina.
    PitchingLine* line = current_pitcher_record();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->warm_up, 8) << "the starter is warm";
    *stamina_pointer = 10000;
    EXPECT_EQ(effective_stamina(), 10000);
    line->warm_up = 7;
    // Level 7 takes 700 off. The 9300 left is under the 9400 step, which is why the next check
    // finds 97 mph instead of 100.
    EXPECT_EQ(effective_stamina(), 9300);
    EXPECT_EQ(pitch_speed_mph(pitcher_actor, PITCH_FASTBALL, 100), 97);
    line->warm_up = 0;
    EXPECT_EQ(effective_stamina(), 10000) << "nothing is taken at level 0";
    *stamina_pointer = 50;
    line->warm_up = 3;
    // Stamina is unsigned, so taking more than the 50 that are left would wrap round to a very
    // large value if it were not stopped at 0.
    EXPECT_EQ(effective_stamina(), 0) << "not below 0";
}

TEST_F(Pitch, StaminaCostByTypeStopsAtZeroAndIsNotSpentInPractice) {
    // Type 12 lies outside the nine pitches and costs nothing.
    const struct {
        uint16_t type;
        uint16_t cost;
    } costs[] = {{1, 35}, {4, 35}, {6, 25}, {9, 25}, {2, 45}, {3, 45}, {5, 45}, {7, 45}, {8, 45}, {12, 0}};
    for (const auto& c : costs) {
        uint16_t s = 10000;
        pitch_stamina_cost(&s, c.type);
        EXPECT_EQ(s, 10000 - c.cost) << "type " << c.type;
    }
    uint16_t low = 20;
    // 20 - 45 would wrap to 65511 in 16 bits, making an exhausted pitcher fresh.
    pitch_stamina_cost(&low, 2);
    EXPECT_EQ(low, 0);
    // The cost depends on the current game mode, so the same call with the same type now takes
    // nothing.
    Start(GM_DERBY);
    uint16_t fresh = 10000;
    pitch_stamina_cost(&fresh, 2);
    EXPECT_EQ(fresh, 10000);
}

TEST_F(Pitch, ReleasePointsByViewHandAndClass) {
    struct Case {
        int view;  // camera preset
        uint8_t hand;  // practice pitcher option: 0 LEFTY, 1 RIGHTY
        int klass;
        int16_t x, y, z;
    };
    const Case cases[] = {
        {0, 1, 0, 417, 66, 417}, {0, 1, 1, 501, 72, 501}, {0, 1, 2, 467, 45, 407}, {0, 1, 3, 0, 0, 0},
        {0, 0, 0, 525, 72, 537}, {0, 0, 3, 497, 72, 529}, {1, 1, 0, 477, 72, 453}, {1, 1, 2, 441, 45, 401},
        {1, 0, 1, 481, 72, 473}, {1, 0, 3, 421, 72, 441},
    };
    Start(GM_PITCHING_PRACTICE, PS_HUMAN_FIELDS);
    // The pitcher's class follows from which sprite sets are loaded: row k holds the two sets that
    // give class k. Class 3 has no sets and is what remains when none of the six is loaded.
    const int class_sets[4][2] = {{21, 22}, {49, 55}, {51, 56}, {-1, -1}};
    std::vector<uint16_t> loaded(SPRITE_SETS);
    for (int i = 0; i < SPRITE_SETS; ++i) loaded[size_t(i)] = sprite_sets[i].loaded;
    for (const Case& c : cases) {
        // Gives the wanted class its real frame counts and empties the sets of the other classes.
        // For class 3 no k matches, so all six end up empty.
        for (int k = 0; k < 3; ++k)
            for (int set : class_sets[k]) sprite_sets[set].loaded = k == c.klass ? loaded[size_t(set)] : 0;
        ASSERT_EQ(pitcher_sprite_class(), c.klass);
        View(c.view);
        // In this practice mode the throwing hand comes from the option, so both hands can be
        // tried without changing the pitcher.
        game_options.practice_pitcher_hand = c.hand;
        release_pitch(pitcher_actor, PITCH_FASTBALL, 0, 30, 0, 90, 0);
        const ActorMotion& b = *ball_actor->motion;
        EXPECT_EQ(b.start_x, c.x) << "view " << c.view << " hand " << int(c.hand) << " class " << c.klass;
        EXPECT_EQ(b.start_y, c.y);
        EXPECT_EQ(b.start_z, c.z);
    }
    // The sprite table is global and outlives the test, so the emptied sets get their counts back.
    for (int i = 0; i < SPRITE_SETS; ++i) sprite_sets[i].loaded = loaded[size_t(i)];
}

// The derby always throws a fastball near the zone's centre at 84 to 88 per cent,
// with three draws; batting practice draws five, or four with a set pitch.
TEST_F(Pitch, DerbyAndBattingPracticePitchesAndTheirDraws) {
    Start(GM_DERBY);
    std::set<int> powers;
    for (uint16_t seed = 1; seed < 400; seed += 7) {
        rng_seed = seed;
        // Put back to 0 for each seed, so each pitch uses the same pattern row and the index
        // afterwards must be 1.
        set_pitcher_pattern_index(*pitcher_actor->motion, 0);
        fetch_and_release_pitch(pitcher_actor);
        EXPECT_EQ(DrawsSince(seed), 3);
        const PitchRequest& r = pitch_request;
        EXPECT_EQ(r.type, PITCH_FASTBALL);
        EXPECT_LE(std::abs(r.x), 6);
        EXPECT_LE(std::abs(r.y - strike_zone.centre), 6);
        // The plate's plane is the line x + z = 0, so a target moved sideways by x must move by -x
        // in z to stay on it; the next check finds the same after the release.
        EXPECT_EQ(r.z, -r.x);
        EXPECT_EQ(released_pitch.target_z, -released_pitch.target_x);
        EXPECT_EQ(pitcher_pattern_index(*pitcher_actor->motion), 1);
    }

    Start(GM_BATTING_PRACTICE);
    // Option 13 leaves the type to the generator, which accounts for the fifth draw.
    game_options.practice_pitch = 13;
    std::set<int> types;
    for (uint16_t seed = 1; seed < 3000; seed += 11) {
        rng_seed = seed;
        // A banner left from the previous seed could otherwise satisfy the lookup below.
        hide_all_banners();
        fetch_and_release_pitch(pitcher_actor);
        EXPECT_EQ(DrawsSince(seed), 5);
        types.insert(pitch_request.type);
        // Banner numbers run 14 above the type: the fastball, type 1, shows banner 15.
        EXPECT_NE(find_banner(uint8_t(pitch_request.type + 14)), nullptr) << "the pitch's name is shown";
    }
    // Comparing whole sets checks two things over the 273 seeds: each of types 1 to 8 turns up at
    // least once, and type 9 does not.
    EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8})) << "never the knuckle-ball";
    game_options.practice_pitch = 6;
    rng_seed = 77;
    fetch_and_release_pitch(pitcher_actor);
    // With the type fixed by the option, the draw for it is skipped and four remain.
    EXPECT_EQ(DrawsSince(77), 4);
    EXPECT_EQ(pitch_request.type, 6);
}

TEST_F(Pitch, ThePatternIndexStepsAndWrapsAndTheStepsScaleTheLocation) {
    Start(GM_BATTING_PRACTICE);
    game_options.practice_pitch = 1;
    // The index is advanced before its row is used, so 34 plays row 35, the last, and the
    // following pitch wraps to row 0.
    set_pitcher_pattern_index(*pitcher_actor->motion, 34);
    fetch_and_release_pitch(pitcher_actor);
    EXPECT_EQ(pitcher_pattern_index(*pitcher_actor->motion), 35);
    fetch_and_release_pitch(pitcher_actor);
    EXPECT_EQ(pitcher_pattern_index(*pitcher_actor->motion), 0);
    EXPECT_EQ(pitch_request.x % 3, 0) << "row 0 steps by -3";
    // A row of zeros multiplies whatever was drawn to nothing, so the target is exactly the centre
    // for any seed.
    set_pitcher_pattern_index(*pitcher_actor->motion, 6);  // row 7 is (0, 0)
    fetch_and_release_pitch(pitcher_actor);
    EXPECT_EQ(pitch_request.x, 0);
    EXPECT_EQ(pitch_request.y, strike_zone.centre);
}

// Types outside 1..9 would index the speed tables, the banners and the curves
// out of range: they play as the fastball, and the request keeps the fastball.
TEST_F(Pitch, PitchTypesOutsideOneToNinePlayAsTheFastball) {
    Start(GM_EXHIBITION, PS_HUMAN_FIELDS);
    // When the user pitches, the request is taken as it stands instead of being made up, so an
    // unchosen type reaches the release unless it is replaced.
    pitch_request = {PITCH_NONE_CHOSEN, 0, 30, 0};
    fetch_and_release_pitch(pitcher_actor);
    EXPECT_EQ(pitch_request.type, PITCH_FASTBALL) << "a pitch never chosen";
    EXPECT_EQ(released_pitch.type, PITCH_FASTBALL);
    EXPECT_EQ(ball_actor->motion->action, PITCH_FASTBALL);

    Start(GM_BATTING_PRACTICE);
    // 13 is left out because it is a valid choice, the random pitch.
    for (uint8_t option : {0, 10, 11, 12, 14, 200}) {
        game_options.practice_pitch = option;
        hide_all_banners();
        fetch_and_release_pitch(pitcher_actor);
        EXPECT_EQ(pitch_request.type, PITCH_FASTBALL) << "practice option " << int(option);
        EXPECT_NE(find_banner(15), nullptr) << "FASTBALL!";
    }

    EXPECT_EQ(valid_pitch_type(0), PITCH_FASTBALL);
    EXPECT_EQ(valid_pitch_type(9), 9);
    EXPECT_EQ(pitch_speed_mph(pitcher_actor, 40, 100), pitch_speed_mph(pitcher_actor, 1, 100));
}

TEST_F(Pitch, TheComputerThrowsTheScriptsPitch) {
    Profile(100);
    // The second slot over the plate.
    scriptfiles::WriteScript(root_, SLOT_PITCHER, "start: pitch_slot 1 100 -> 12 k, 13 k\nk: keep_zone 100");
    bullpen_script_load();
    Load_3DGame_AI();
    pitch_repertoire[0] = PITCH_FASTBALL;
    // The script names a slot, not a type: pitch_slot 1 picks whatever stands here.
    pitch_repertoire[1] = 2;  // the curve
    // Taken after the loading, so the count below covers the pitch alone.
    const uint16_t seed = rng_seed;
    fetch_and_release_pitch(pitcher_actor);
    EXPECT_EQ(released_pitch.type, 2);
    EXPECT_EQ(pitch_target_outside_zone(), 0);
    EXPECT_EQ(released_pitch.target_x, pitcher_decision.target_x);
    EXPECT_EQ(released_pitch.target_y, pitcher_decision.target_y);
    // The base speeds are indexed by type - 1, so the curve, type 2, reads entry 1. Rating 100 and
    // a fresh pitcher take nothing off, leaving base times accuracy in whole numbers.
    EXPECT_EQ(released_pitch.mph, pitch_base_mph[1] * pitcher_decision.accuracy / 100)
        << "the accuracy is the release's power";
    EXPECT_EQ(play_record.pitches, 1);
    EXPECT_EQ(DrawsSince(seed), 5) << "accuracy, two chances, the target's column and row";
    ai_scripts_free();
    bullpen_script_free();
}

TEST_F(Pitch, TheReleaseClearsThePitchFlagsAndTheRunnersMustReturn) {
    // The flags below start non-zero, so the zeros afterwards can come only from the release.
    Actor* r = PlaceRunner(0, 1);
    r->motion->must_return = 1;
    pitch_crossed_plate = 2;
    hit_by_pitch = 1;
    fetch_and_release_pitch(pitcher_actor);
    EXPECT_EQ(r->motion->must_return, 0);
    EXPECT_EQ(pitch_crossed_plate, 0);
    EXPECT_EQ(hit_by_pitch, 0);
    EXPECT_EQ(runners_on_count(), 1) << "the other three are off the field";
}

TEST_F(Pitch, ThePitchersPassForTheView) {
    struct Case {
        int preset;
        uint8_t set;
        uint8_t kind;
    };
    // Kind 9 goes with a set that belongs to the view: 21 in preset 0, and 22 or 55 in preset 1.
    // The same sets in the other view, or in preset 4, get kind 3.
    const Case cases[] = {{1, 22, 9}, {1, 21, 3}, {0, 21, 9}, {0, 22, 3}, {0, 55, 3}, {1, 55, 9}, {4, 22, 3}};
    for (const Case& c : cases) {
        View(c.preset);
        pitcher_actor->render->sprite_set = c.set;
        pitcher_render_kind(pitcher_actor);
        EXPECT_EQ(pitcher_actor->render->render_kind, c.kind) << "preset " << c.preset << " set " << int(c.set);
    }
}

}  // namespace
