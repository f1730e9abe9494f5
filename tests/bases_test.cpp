// Bases, coverage and force situations: the spots, the fielders found by base
// and by distance, the coverage a steal start sets by the batter's hand, the
// codes by play phase, the force and blocked rules over every occupancy of the
// four slots, and the runners' and throws' times.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/options.h"
#include "league/players.h"
#include "league/roster_file.h"
#include "league/season_record.h"
#include "onfield/anim.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/helpers.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/walls.h"
#include "tests/support/field_rig.h"
#include "tests/support/test_env.h"

namespace {

using fieldrig::Settings;

// Roles count from 1, while fielder_by_index and the assignment tables count from 0. The shortstop
// is role 5 but slot 4, hence the `role - 1` in the coverage test.
constexpr int C = 1, P = 2, B1 = 3, B2 = 4, SS = 5, B3 = 6, RF = 7, CF = 8, LF = 9;

// Each test starts with fresh match actors, both assignment tables at 0, play phase 0 and no ball
// owner. A test that needs another state must set it after this.
class Bases : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
        for (uint32_t& c : fielder_assignment) c = 0;
        for (uint32_t& c : fielder_alt_assignment) c = 0;
        play_phase = 0;
        ball_owner_role = 0;
    }
    void Put(Actor* a, int16_t x, int16_t z) {
        set_actor_position(a, x, 0, z);
        stop_at_position(a);
    }
    // Every fielder out of the way but the ones a case places.
    void ClearField() {
        // The fielders stay in play but go to separate spots from (4100, 4000) to (4900, 4000), so
        // far from the diamond that they cannot win a nearest-fielder search against the ones a
        // case places.
        for (int r = 1; r <= 9; ++r) Put(Fielder(r), static_cast<int16_t>(4000 + 100 * r), 4000);
    }
    RunnersByBase Picture() {
        RunnersByBase rb;
        steal_candidates(&rb);
        return rb;
    }
};

TEST_F(Bases, SpotsOfTheBasesBackUpsAndPaths) {
    struct Case {
        int base;
        int16_t x, z, bx, bz;
    };
    // Bases run from 1 to 4, with home as 4 at the origin. Any other number, here 0, 5 and -1,
    // falls back to the pitcher's spot at (513, 513), for the base and for its back-up spot alike.
    const Case cases[] = {
        {0, 513, 513, 513, 513}, {1, 1080, 0, 1200, 0},   {2, 1080, 1080, 1140, 1140},
        {3, 0, 1080, -60, 1140}, {4, 0, 0, 0, -120},      {5, 0, 0, 513, 513},
        {-1, 0, 0, 513, 513},
    };
    for (const Case& c : cases) {
        int16_t x, z;
        base_position(c.base, &x, &z);
        EXPECT_EQ(x, c.x) << c.base;
        EXPECT_EQ(z, c.z) << c.base;
        base_backup_spot(c.base, &x, &z);
        EXPECT_EQ(x, c.bx) << c.base;
        EXPECT_EQ(z, c.bz) << c.base;
    }
    int16_t x, z;
    // The distance is measured from the given base towards the next one. Out of first z grows, out
    // of second x shrinks (1080 - 100 = 980), and out of third z shrinks.
    base_path_point(1, 100, &x, &z);
    EXPECT_EQ(x, 1080);
    EXPECT_EQ(z, 100);
    base_path_point(2, 100, &x, &z);
    EXPECT_EQ(x, 980);
    EXPECT_EQ(z, 1080);
    base_path_point(3, 100, &x, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, 980);
    base_path_point(4, 100, &x, &z);
    EXPECT_EQ(x, 513) << "no path from home: the pitcher's spot";
    Put(Fielder(SS), 300, 400);
    // Distances are the longer axis plus a quarter of the shorter, in whole numbers: 513 - 300 =
    // 213 and 513 - 400 = 113, so 213 + 28 = 241.
    EXPECT_EQ(distance_to_base_spot(Fielder(SS), 0), 213 + 113 / 4);
}

TEST_F(Bases, FindingFieldersByIndexActionAndOwner) {
    EXPECT_EQ(fielder_by_index(0), catcher_actor);
    EXPECT_EQ(fielder_by_index(8), outfielder_actors[2]);
    EXPECT_EQ(fielder_by_index(9), nullptr);
    EXPECT_EQ(fielder_by_index(-1), nullptr);
    Fielder(SS)->motion->action = 51;
    Fielder(LF)->motion->action = 51;
    // The search starts at the given index and returns the first match. From 0 it finds the
    // shortstop at index 4; from 5 it passes him by and finds the left fielder at 8.
    EXPECT_EQ(fielder_with_action(0, 51), 4);
    EXPECT_EQ(fielder_with_action(5, 51), 8);
    EXPECT_EQ(fielder_with_action(0, 206), NO_FIELDER);
    ball_owner_role = 6;
    EXPECT_EQ(ball_owner_actor(), Fielder(B3));
    ball_owner_role = 11;
    EXPECT_EQ(ball_owner_actor(), nullptr);
    // Being the owner is not enough: the pitcher owns the ball in both checks, and the answer
    // turns to 0 once the ball's action is a throw.
    ball_owner_role = 2;
    ball_actor->motion->action = BALL_WITH_PITCHER;
    EXPECT_EQ(is_ball_owner_receiving(pitcher_actor), 1);
    ball_actor->motion->action = BALL_THROWN;
    EXPECT_EQ(is_ball_owner_receiving(pitcher_actor), 0);
}

TEST_F(Bases, AFielderBetweenBasesGivesWayOnlyToAStrictlyNearerTeamMate) {
    ClearField();
    Actor* ss = Fielder(SS);
    Actor* b2 = Fielder(B2);
    Put(ss, 800, 200);     // 280 + 200 / 4 = 330 from first
    Put(b2, 1080, 330);    // 330 from first, and tried before the shortstop
    EXPECT_EQ(fielder_base(ss), 1) << "a tie keeps the base";
    EXPECT_EQ(fielder_base(b2), 1);
    // One unit nearer is enough: 329 against the shortstop's 330 takes first base from him, and he
    // is left with -1, no base.
    Put(b2, 1080, 329);
    EXPECT_EQ(fielder_base(ss), -1);
    EXPECT_EQ(fielder_base(b2), 1);
    Put(ss, 40, 30);
    EXPECT_EQ(fielder_base(ss), 4) << "home is base 4";
}

TEST_F(Bases, TheNearestFreeFielderSkipsTheReceiverAndTheNeeded) {
    ClearField();
    // Both middle infielders are 80 off second on each axis, so both are at 80 + 80 / 4 = 100. The
    // tie shows which of two equal fielders the search keeps.
    Put(Fielder(B2), 1000, 1000);
    Put(Fielder(SS), 1000, 1000);
    Put(Fielder(B1), 1100, 200);  // wanted at first
    // Starting at -1 proves that the search writes the distance.
    int32_t d = -1;
    EXPECT_EQ(nearest_free_fielder_to_base(2, &d, 1), Fielder(B2)) << "an equal later one does not replace him";
    EXPECT_EQ(d, 100);
    ball_owner_role = B2;
    ball_actor->motion->action = BALL_HELD;
    EXPECT_EQ(nearest_free_fielder_to_base(2, &d, 1), Fielder(SS)) << "the receiver is skipped";
    // The first baseman is the nearest to first: not free for second, free for first.
    EXPECT_EQ(fielder_free_for_base(Fielder(B1), 2, 1), 0);
    // The last argument chooses what is measured: 1 takes where the fielder stands, 0 takes his
    // move target. At (1100, 200) he belongs to first, but a target of (1080, 1000) is 80 from
    // second and 1000 from first.
    EXPECT_EQ(fielder_free_for_base(Fielder(B1), 1, 1), 1);
    // By move target: running towards second frees him for it.
    Fielder(B1)->motion->target_x = 1080;
    Fielder(B1)->motion->target_z = 1000;
    EXPECT_EQ(fielder_free_for_base(Fielder(B1), 2, 0), 1);
    // The role pointers are cleared along with the actors, since the lookups would otherwise still
    // reach removed actors. With nobody left, the search must return null and overwrite the old
    // distance with 0.
    for (int r = 1; r <= 9; ++r) {
        remove_actor(Fielder(r));
        *actor_role(r)->global = nullptr;
    }
    EXPECT_EQ(nearest_free_fielder_to_base(2, &d, 1), nullptr);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(fielder_with_action(0, 82), NO_FIELDER);
}

TEST_F(Bases, CodesByPlayPhase) {
    // The two tables get values that do not overlap, 1 to 9 and 10 to 18, so a code shows which
    // table it came from. For slot 4, 5 is the main table, 14 the alternate one, and 21 comes from
    // neither.
    for (int i = 0; i < 9; ++i) {
        fielder_assignment[i] = static_cast<uint32_t>(i + 1);
        fielder_alt_assignment[i] = static_cast<uint32_t>(i + 10);
    }
    const struct {
        int32_t phase;
        uint32_t code_of_slot_4;
    } cases[] = {{0, 0}, {1, 0}, {5, 0}, {2, 14}, {4, 14}, {3, 5}, {6, 21}, {7, 21}};
    for (const auto& c : cases) {
        play_phase = c.phase;
        EXPECT_EQ(assignment_for_phase(4), c.code_of_slot_4) << c.phase;
        EXPECT_EQ(assignment_of_fielder(Fielder(SS)), c.code_of_slot_4) << c.phase;
    }
    play_phase = 3;
    // Both ends of the range belong to it: a code of 5 lies within 5 to 5.
    EXPECT_EQ(assignment_in_range(Fielder(SS), 5, 5), 1);
    EXPECT_EQ(assignment_in_range(Fielder(SS), 6, 9), 0);
    // A slot past the nine fielders yields ASSIGN_NOTHING, and bases outside 1 to 4 yield code 0.
    EXPECT_EQ(assignment_for_phase(19), ASSIGN_NOTHING);
    EXPECT_EQ(base_assignment_code(3, 1), 3u);
    EXPECT_EQ(base_assignment_code(4, 0), 10u);
    EXPECT_EQ(base_assignment_code(0, 1), 0u);
    EXPECT_EQ(base_assignment_code(5, 0), 0u);
}

TEST_F(Bases, AStealStartSendsTheMiddleInfielderByTheBattersHand) {
    struct Case {
        const char* name;
        bool second_occupied;
        uint16_t first_action;
        uint8_t bats_left;
        int covering_role;  // 0: nobody to second
    };
    // Action 79 is running and 80 is standing. With second occupied and the man on first running,
    // neither middle infielder covers second; if he stands, the batter's hand decides again.
    const Case cases[] = {
        {"left-handed batter", false, 79, 1, B2},
        {"right-handed batter", false, 79, 0, SS},
        {"first and second", true, 79, 0, 0},
        {"first and second, the runner on first standing", true, 80, 1, B2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateMatchActors();
        Actor* r1 = PlaceRunner(1, 1);
        r1->motion->action = c.first_action;
        if (c.second_occupied) PlaceRunner(2, 2);
        bats_left_of(batter_actor) = c.bats_left;
        set_base_coverage(1);
        EXPECT_EQ(fielder_alt_assignment[0], ASSIGN_KEEP);
        EXPECT_EQ(fielder_alt_assignment[1], ASSIGN_KEEP) << "a steal start leaves the pitcher";
        EXPECT_EQ(fielder_alt_assignment[2], 1u);
        EXPECT_EQ(fielder_alt_assignment[5], 3u);
        for (int role : {B2, SS}) {
            const ActorMotion& m = *Fielder(role)->motion;
            const bool covers = role == c.covering_role;
            EXPECT_EQ(fielder_alt_assignment[role - 1], covers ? 2u : 0u) << role;
            // Comparing the whole condition with `covers` tests both men: the one chosen must head
            // for second, and the other must not, though both get action 131.
            EXPECT_EQ(m.target_x == 1080 && m.target_z == 1080, covers) << role;
            EXPECT_EQ(m.action, 131) << role;
        }
        const ActorMotion& b1 = *Fielder(B1)->motion;
        EXPECT_EQ(b1.target_x, 1080);
        EXPECT_EQ(b1.target_z, 0);
        const ActorMotion& b3 = *Fielder(B3)->motion;
        EXPECT_EQ(b3.target_x, 0);
        EXPECT_EQ(b3.target_z, 1080);
        EXPECT_EQ(pitcher_actor->motion->action, 82) << "code 20 keeps what he does";
    }
}

TEST_F(Bases, TheThrowDecisionsCoverageHoldsThePitcherAndSparesTheBallHolder) {
    PlaceRunner(1, 1);
    Actor* p = pitcher_actor;
    Put(p, 600, 600);
    // He is given some speed first, so that the zero expected below shows he was really stopped.
    p->motion->vel_x = 3;
    ball_actor->motion->action = BALL_THROWN;
    set_base_coverage(19);
    EXPECT_EQ(fielder_alt_assignment[1], 0u);
    EXPECT_EQ(p->motion->action, 131);
    EXPECT_EQ(p->motion->vel_x, 0);
    EXPECT_EQ(p->motion->target_x, 600) << "held where he stands";

    // The fielder nearest a held ball is left alone.
    CreateMatchActors();
    PlaceRunner(1, 1);
    Actor* b1 = Fielder(B1);
    // The held ball is put right over the first baseman, which makes him the nearest fielder. His
    // action 89 differs from the 131 that coverage gives, so any interference would show.
    set_actor_position(ball_actor, b1->motion->x, 60, b1->motion->z);
    ball_actor->motion->action = BALL_HELD;
    b1->motion->action = 89;
    set_base_coverage(1);
    EXPECT_EQ(b1->motion->action, 89);
    EXPECT_NE(b1->motion->target_x, 1080);

    CreateMatchActors();
    PlaceRunner(1, 1);
    game_mode = GM_DERBY;
    // The 7 is a marker: outside the derby this call would replace it with 1, the first baseman's
    // code.
    fielder_alt_assignment[2] = 7;
    set_base_coverage(1);
    EXPECT_EQ(fielder_alt_assignment[2], 7u) << "nothing in the derby";
}

TEST_F(Bases, CoveringABaseAnotherIsRunningToSendsHimBackToHisSpot) {
    Actor* ss = Fielder(SS);
    Actor* b2 = Fielder(B2);
    Put(b2, 1080, 1000);
    b2->motion->target_x = 1080;
    b2->motion->target_z = 1080;
    cover_base(ss, 2, 0);
    EXPECT_EQ(ss->motion->target_x, 1080) << "without the check he goes";
    Put(ss, 700, 1300);
    // With the check on, the second baseman counts as already covering: he is 80 from the bag and
    // running to it. The shortstop is therefore sent to his own spot with action 67 instead of
    // 131.
    cover_base(ss, 2, 1);
    int16_t hx, hz;
    fielder_home_spot(ss, &hx, &hz);
    EXPECT_EQ(ss->motion->target_x, hx);
    EXPECT_EQ(ss->motion->target_z, hz);
    EXPECT_EQ(ss->motion->action, 67);
    back_up_base(ss, 4);
    EXPECT_EQ(ss->motion->target_z, -120);
    EXPECT_EQ(ss->motion->action, 131);
    run_ball_to_base(ss, 3);
    EXPECT_EQ(ss->motion->target_x, 0);
    EXPECT_EQ(ss->motion->action, 81);
}

// Bit k of a mask: slot k holds a runner, each standing on his base.
TEST_F(Bases, ForcedAndBlockedForEveryOccupancy) {
    // Forced: every slot below holds a runner (the batter-runner always is).
    const uint8_t forced[16] = {0x0, 0x1, 0x0, 0x3, 0x0, 0x1, 0x0, 0x7,
                                0x0, 0x1, 0x0, 0x3, 0x0, 0x1, 0x0, 0xF};
    // Take mask 11, slots 0, 1 and 3. Slots 0 and 1 are forced, but slot 3 is not, because slot 2
    // is empty. Slot 0 is blocked by the man in slot 1, while slot 1 has nobody ahead of him.
    for (int mask = 0; mask < 16; ++mask) {
        SCOPED_TRACE(mask);
        CreateMatchActors();
        RunnersByBase rb{};
        for (int k = 0; k < 4; ++k)
            if (mask & (1 << k)) {
                rb.slot[k] = PlaceRunner(k, k);
                ++rb.count;
            }
        for (int k = 0; k < 4; ++k) {
            if (!(mask & (1 << k))) continue;
            const bool is_forced = forced[mask] & (1 << k);
            // The last two arguments switch the rules on separately: the third asks about being
            // blocked, the fourth about being forced. Each is tested alone so that one cannot hide
            // the other.
            EXPECT_EQ(runner_is_free(&rb, k, 0, 1), is_forced ? 0 : 1) << "slot " << k;
            // Blocked: the runner ahead still stands on his base.
            const bool blocked = k <= 2 && (mask & (1 << (k + 1)));
            EXPECT_EQ(runner_is_free(&rb, k, 1, 0), blocked ? 0 : 1) << "slot " << k;
        }
        for (int b = 1; b <= 4; ++b) {
            // Both outputs start at 9, a value neither should end with, so the call must write
            // them even when the answer is 0.
            uint32_t returning = 9, force = 9;
            const int play = play_at_base(&rb, b, &returning, &force);
            // The runner in slot b - 1 is the one forced to base b: the batter-runner in slot 0 to
            // first, the man from first to second.
            const bool f = forced[mask] & (1 << (b - 1));
            EXPECT_EQ(force, f ? 1u : 0u) << "base " << b;
            EXPECT_EQ(returning, 0u) << "standing runners return nowhere";
            EXPECT_EQ(play, f ? 1 : 0) << "base " << b;
        }
    }
    // For a base outside 1 to 4 the call returns 0 without touching its output, and a null force
    // pointer is accepted.
    uint32_t untouched = 7;
    RunnersByBase none{};
    EXPECT_EQ(play_at_base(&none, 0, &untouched, nullptr), 0);
    EXPECT_EQ(play_at_base(&none, 5, &untouched, nullptr), 0);
    EXPECT_EQ(untouched, 7u);
}

TEST_F(Bases, ARunnerWhoLeftHisBaseOnAFlyMustReturn) {
    RunnersByBase rb{};
    rb.slot[0] = PlaceRunner(0, 0);
    rb.slot[1] = PlaceRunner(1, 1);
    rb.count = 2;
    // An even base code, twice the base, means standing on it; the next odd one means he has left
    // it. With nobody ahead of him he is free until must_return is set.
    rb.slot[1]->motion->base_code = 3;  // left first
    EXPECT_EQ(runner_is_free(&rb, 1, 1, 0), 1);
    rb.slot[1]->motion->must_return = 1;
    EXPECT_EQ(runner_is_free(&rb, 1, 1, 0), 0);
    uint32_t returning = 0, force = 0;
    // The force on the batter-runner and the return of the man from first both concern this base,
    // yet the result is 1, not a count of two.
    EXPECT_EQ(play_at_base(&rb, 1, &returning, &force), 1);
    EXPECT_EQ(returning, 1u) << "blocked by his flag and forced by the batter-runner";
    EXPECT_EQ(force, 1u);
}

TEST_F(Bases, RunnerTimesToABase) {
    Actor* r = PlaceRunner(1, 1);
    ActorMotion& m = *r->motion;
    const int32_t start_up = anim_duration(121), turn = anim_duration(122);
    EXPECT_EQ(runner_time_to_base(r, 2), 1080 + start_up) << "a standing runner has speed 1";
    EXPECT_EQ(runner_time_to_base(r, 1), 0);
    m.vel_x = -1;
    m.vel_z = -1;
    EXPECT_EQ(runner_time_to_base(r, 2), 1080 + start_up) << "(-1, -1) is a speed of 1, not 0";
    // Running to second at 12 inches a tick, from 120 inches up the path.
    Put(r, 1080, 120);
    m.vel_x = 0;
    // The expected speeds fit one being added to each component before its size is taken: 11 gives
    // 12 and -11 gives 10. By the same sum (-1, -1) gives 0, which has to be raised to 1 before
    // dividing.
    m.vel_z = 11;
    m.target_x = 1080;
    m.target_z = 1080;
    EXPECT_EQ(runner_time_to_base(r, 2), 960 / (12 + 1 / 4)) << "no extra towards his heading";
    EXPECT_EQ(runner_time_to_base(r, 1), 120 / 12 + turn) << "turning round";
    EXPECT_EQ(throw_time(Fielder(SS), 440), anim_duration(60) + 440 / throw_speed_of(Fielder(SS)));

    RunnersByBase rb{};
    rb.slot[1] = r;
    rb.count = 1;
    int32_t t = 0;
    // He weighs 120 / 12 = 10 plus the turn for going back against 960 / 12 = 80 for going on. The
    // result is 1 for back and 2 for on, and the time belongs to the chosen way.
    EXPECT_EQ(runner_choice(&rb, 1, &t), 1) << "not forced: back, even with the turn-round";
    EXPECT_EQ(t, 120 / 12 + turn);
    // From here second is 180 / 12 = 15 away, while first is 900 / 12 = 75 plus the turn. The
    // expected time relies on the velocity set earlier still holding.
    Put(r, 1080, 900);
    EXPECT_EQ(runner_choice(&rb, 1, &t), 2) << "not forced, far nearer second";
    EXPECT_EQ(t, 180 / 12);
    Put(r, 1080, 100);
    m.vel_z = -11;
    m.target_z = 0;
    EXPECT_EQ(runner_choice(&rb, 1, &t), 1) << "going back";
    EXPECT_EQ(t, 100 / 10);
    // A runner behind him in slot 0 takes the choice away: he must go on, although he is heading
    // back and is 100 from first against 980 from second.
    rb.slot[0] = PlaceRunner(0, 0);
    EXPECT_EQ(runner_choice(&rb, 1, &t), 2) << "forced on";
}

// The default game data: every club's nine fielders are players whose speed and
// arm classes the rating tables index, the league uses every class and both
// throwing hands, and every alignment spot lies inside every park's fence.
TEST_F(Bases, TheDefaultClubsAndParksHoldWhatTheFieldersNeed) {
    bool speeds[4] = {}, arms[4] = {}, hands[2] = {};
    for (int team = 0; team < 28; ++team) {
        SCOPED_TRACE(team);
        const TeamLineup* l = store_lineup(team, 0);
        for (int k = 0; k < 9; ++k) {
            const uint16_t id = l->id[k];
            // This stops the test on a bad id, because the lines below use the id to look up a
            // record and to index the class arrays.
            ASSERT_TRUE(is_player_id(id)) << "entry " << k;
            const PlayerRecord& p = player_of(id);
            EXPECT_EQ(p.bytes[PB_FLAGS] & PF_SPEED_MASK, player_speed_class(id));
            speeds[player_speed_class(id)] = true;
            arms[player_arm_class(id)] = true;
            // The top bit of the position byte is the throwing hand, so the shift gives 0 or 1.
            hands[p.bytes[PB_POSITION] >> 7] = true;
        }
    }
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(speeds[c]) << "speed class " << c;
        EXPECT_TRUE(arms[c]) << "arm class " << c;
    }
    EXPECT_TRUE(hands[0] && hands[1]);

    namespace fs = std::filesystem;
    fs::create_directories(root_ + "BND");
    for (const auto& e : fs::directory_iterator(testenv::BinaryDir() + "/game/BND"))
        fs::copy_file(e.path(), root_ + "BND/" + e.path().filename().string(), fs::copy_options::overwrite_existing);
    for (int park = 0; park < 28; ++park) {
        SCOPED_TRACE(park);
        // The walls are reset before each load, so that a park whose file failed to load cannot
        // pass on the fence of the one before.
        reset_ballpark_walls();
        load_ballpark_walls(static_cast<int8_t>(park));
        // Without this guard an empty fence could make the checks below succeed for nothing, since
        // they all expect a spot not to be beyond the wall.
        ASSERT_TRUE(beyond_wall(6000, 6000)) << "the park's own fence is loaded";
        for (uint8_t depth = 0; depth <= 4; ++depth)
            for (uint8_t shift = 0; shift <= 3; ++shift)
                for (uint8_t pos = 0; pos < ALIGNED_FIELDERS; ++pos) {
                    // Every row of the alignment table gets the same values, so the result does
                    // not depend on which row is read. A row holds the depths first and the shifts
                    // ALIGNED_FIELDERS entries later.
                    for (uint8_t* a : fielder_alignment) {
                        a[pos] = depth;
                        a[ALIGNED_FIELDERS + pos] = shift;
                    }
                    int16_t x = 0, z = 0;
                    fielder_alignment_spot(pos, &x, &z);
                    EXPECT_FALSE(beyond_wall(x, z)) << "position " << int(pos) << " at " << x << ", " << z;
                }
    }
}

}  // namespace
