// Match set-up on the field rig: kits, the overlay creators by mode, both
// sides' records for a new match, the pitch repertoire and the derby's count.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "frontend/derby.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/actors.h"
#include "tests/support/field_rig.h"

namespace {

class MatchSetup : public fieldrig::FieldRig {};

// Walks the linked list from its head and adds one for each match, so an empty list gives 0. Every
// actor in the list must have its motion.
int CountRole(uint16_t role) {
    int n = 0;
    for (Actor* a = actor_list.head; a; a = a->next) n += a->motion->role == role;
    return n;
}

// The pitcher actor with a player of the given profile nibbles.
void PitcherWithPitches(uint8_t byte2, uint8_t byte3) {
    // Takes the first player who has a profile and overwrites his two pitch bytes in place, so
    // repeated calls reuse the same player and the last bytes count. Each byte holds two pitches,
    // the high nibble first: 0x12 is 1, then 2.
    for (int id = 0; id < PLAYER_COUNT; ++id) {
        if (!player_table[id].profile) continue;
        player_table[id].profile->pitches[0] = byte2;
        player_table[id].profile->pitches[1] = byte3;
        pitcher_actor->motion->player_id = static_cast<uint16_t>(id);
        return;
    }
}

using Four = std::array<uint8_t, 4>;
// Copies the four entries into an array, so that one EXPECT_EQ compares them all and their order.
Four Repertoire() { return {pitch_repertoire[0], pitch_repertoire[1], pitch_repertoire[2], pitch_repertoire[3]}; }

}  // namespace

TEST_F(MatchSetup, KitClubs) {
    EXPECT_EQ(kit_club(28), 19);  // the all-star teams wear two clubs' kits
    EXPECT_EQ(kit_club(29), 14);
    // 14 and 19 are among the samples because their kits are the ones lent to the all-star teams;
    // they must still map to themselves.
    for (int team : {0, 13, 14, 19, 27}) EXPECT_EQ(kit_club(team), team);  // a club keeps its own
}

TEST_F(MatchSetup, PracticesHaveNoCountBoxFaceOrDiamond) {
    struct Case {
        uint8_t mode, state;
        int count_box, face, diamond;
    };
    // The derby is the case in between: it keeps the count box and the face but has no diamond,
    // while the practices lose all three.
    const Case cases[] = {
        {GM_EXHIBITION, PS_HUMAN_BATS, 1, 1, 1},
        {GM_DERBY, PS_SETTING_UP, 1, 1, 0},
        {GM_BATTING_PRACTICE, PS_SETTING_UP, 0, 0, 0},
        {GM_PITCHING_PRACTICE, PS_SETTING_UP, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each mode has to start from an empty actor list, otherwise actors left from the mode
        // before would be counted again.
        reset_actors();
        destroy_actors();
        game_mode = c.mode;
        program_state = c.state;
        // The argument is the action the actors start with; the check on the pitcher below reads
        // the same 82 back.
        spawn_core_actors(82);
        EXPECT_EQ(CountRole(19), c.count_box) << int(c.mode);
        EXPECT_EQ(CountRole(20), c.face) << int(c.mode);
        EXPECT_EQ(CountRole(22), c.diamond) << int(c.mode);
        EXPECT_EQ(CountRole(ROLE_PITCHER), 1);
        EXPECT_EQ(CountRole(ROLE_BANNER), 3);
        // Each banner keeps its own slot.
        EXPECT_NE(banner_slots[0], banner_slots[1]);
        EXPECT_NE(banner_slots[1], banner_slots[2]);
        EXPECT_EQ(pitcher_actor->motion->action, 82);
        destroy_actors();
    }
}

TEST_F(MatchSetup, NewMatchRecordsAndAFieldingClubWithoutAPitcher) {
    Configure({});
    CreateMatchActors();
    free_pitching_lines();
    // Side 1's line-up has nobody at the pitcher's position.
    for (uint8_t& slot : team_game_records[1].lineup.slot)
        if (slot == SLOT_P) slot = 19;
    // A leftover run from an earlier match, planted so that the check for 0 shows that
    // init_team_game_records really clears the innings.
    team_game_records[0].runs_by_inning[2] = 4;
    init_team_game_records();
    const int16_t starter0 = lineup_player_at_position(game_options.team1, SLOT_P, 0);
    // A negative answer means that nobody holds the position. It must be ruled out before the
    // casts below, since -1 cast to uint16_t would turn into 0xFFFF, the value for no starter.
    ASSERT_GE(starter0, 0);
    EXPECT_EQ(team_game_records[0].starting_pitcher, static_cast<uint16_t>(starter0));
    EXPECT_EQ(roster_slot_record(static_cast<uint16_t>(starter0), 0)->games, 1);
    EXPECT_EQ(team_game_records[0].runs_by_inning[2], 0);
    EXPECT_EQ(team_game_records[0].change.w918, 0xFFFF);
    EXPECT_EQ(team_game_records[0].change.b938, 1);
    // No starter on side 1: no line is flagged.
    EXPECT_EQ(team_game_records[1].starting_pitcher, 0xFFFF);
    // Entries of the pitching table can be null, so only those in use are read.
    for (PitchingLine* line : team_game_records[1].pitching)
        if (line) {
            EXPECT_EQ(line->games, 0);
        }
    // Nobody to pitch: the repertoire is the fastball alone.
    batting_side = 0;
    half_inning = 0;
    program_state = PS_HUMAN_BATS;
    // Side 0 bats, so side 1 fields, the one whose pitcher was taken out above. The pitcher actor
    // therefore gets 0xFFFF, the unsigned form of -1.
    assign_fielders_to_actors();
    EXPECT_EQ(pitcher_actor->motion->player_id, 0xFFFF);
    EXPECT_EQ(pitch_repertoire[0], 1);
    EXPECT_EQ(pitch_repertoire[1], NO_PITCH);
    free_pitching_lines();
    for (const TeamGameRecord& r : team_game_records)
        for (PitchingLine* line : r.pitching) EXPECT_EQ(line, nullptr);
}

TEST_F(MatchSetup, PitchRepertoires) {
    Configure({});
    CreateMatchActors();
    game_mode = GM_EXHIBITION;
    // The nibbles 1, 2, 3, 8 become the pitch codes 1, 2, 9, 7. The nibble is not the code itself:
    // 3 gives 9 and 8 gives 7.
    PitcherWithPitches(0x12, 0x38);  // fastball, curve, knuckle-ball, screwball
    build_pitch_repertoire();
    EXPECT_EQ(Repertoire(), (Four{1, 2, 9, 7}));
    PitcherWithPitches(0x46, 0x70);  // forkball, slider, sinker, none
    build_pitch_repertoire();
    EXPECT_EQ(Repertoire(), (Four{5, 3, 8, NO_PITCH}));
    // The nibbles are 0, 1, 2, 3. A 0 in first place ends the list at once, so the three pitches
    // behind it are dropped and the fastball stands in.
    PitcherWithPitches(0x01, 0x23);  // the first maps to none: the fastball alone
    build_pitch_repertoire();
    EXPECT_EQ(Repertoire(), (Four{1, NO_PITCH, NO_PITCH, NO_PITCH}));
    // The practices take the toggles in their order, at most four.
    game_mode = GM_BATTING_PRACTICE;
    std::memset(game_options.practice_pitch_set, 0, 8);
    build_pitch_repertoire();
    EXPECT_EQ(Repertoire(), (Four{1, NO_PITCH, NO_PITCH, NO_PITCH}));
    // Toggles 2 and 6 give codes 9 and 3 in the first two places: the list is packed without gaps,
    // and the rest is NO_PITCH.
    game_options.practice_pitch_set[2] = game_options.practice_pitch_set[6] = 1;
    build_pitch_repertoire();
    EXPECT_EQ(Repertoire(), (Four{9, 3, NO_PITCH, NO_PITCH}));
    // With all eight on, only the first four toggles find room, which gives 1, 2, 9, 5.
    std::memset(game_options.practice_pitch_set, 1, 8);
    build_pitch_repertoire();
    EXPECT_EQ(Repertoire(), (Four{1, 2, 9, 5}));
}

TEST_F(MatchSetup, DerbyCountOverARound) {
    // Three hitters in round 0 and two innings make 3 * 2 = 6 turns.
    round_counts[0] = 3;
    derby_round = 0;
    derby_hitter = 0;
    derby_inning = 0;
    derby_innings = 2;
    derby_outs = 5;
    // Two innings of three hitters: five turns go on, the sixth ends the round.
    for (int turn = 0; turn < 5; ++turn) {
        // Both values are spoiled before each turn, so that the checks after the call prove that
        // they are set afresh: the outs to derby_outs, the distance to 0.
        derby_outs_left = 0;
        derby_distance = 410;
        EXPECT_EQ(derby_advance_count(), 5) << turn;
        EXPECT_EQ(derby_outs_left, 5);
        EXPECT_EQ(derby_distance, 0);
    }
    // The hitter goes 1, 2, 0, 1, 2 over the five turns, and the inning rises to 1 when he wraps
    // to 0. The sixth turn wraps him again and brings the inning to 2, equal to derby_innings, so
    // the result is 2 instead of 5.
    EXPECT_EQ(derby_hitter, 2);
    EXPECT_EQ(derby_inning, 1);
    EXPECT_EQ(derby_advance_count(), 2);
    EXPECT_EQ(derby_hitter, 0);
    EXPECT_EQ(derby_inning, 2);
}

TEST_F(MatchSetup, AHalfStartsWithTheFieldersRunningOutFromTheirDugout) {
    Configure({});
    CreateMatchActors();
    batting_side = 0;
    half_inning = 0;
    program_state = PS_HUMAN_BATS;
    assign_fielders_to_actors();
    // The role's entry holds the address of the global actor pointer, hence the double
    // dereference.
    for (int role = 1; role <= 9; ++role)
        EXPECT_EQ((*actor_role(role)->global)->motion->player_id, static_cast<uint16_t>(player_for_role(role))) << role;
    EXPECT_EQ(stamina_pointer, &team_game_records[1].stamina);  // the fielding side's
    set_half_start_actions();
    int16_t x = 0, z = 0;
    // One x and z serve for all nine fielders, the pitcher included; only his action is left out
    // of the loop's check.
    dugout_x_pair_by_half(visiting_side, &x, &z);
    for (int role = 1; role <= 9; ++role) {
        const ActorMotion& m = *(*actor_role(role)->global)->motion;
        EXPECT_EQ(m.x, x) << role;
        EXPECT_EQ(m.z, z) << role;
        if (role != ROLE_PITCHER) {
            EXPECT_EQ(m.action, 82) << role;
        }
    }
    EXPECT_EQ(batter_actor->motion->action, 100);
    for (Actor* u : umpire_actors) EXPECT_EQ(u->motion->action, 82);
    // The slots take consecutive actions, 194 to 197 for the help overlays and 121 to 125 for the
    // markers, so an exchanged pair would show.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(help_overlay_slots[i]->motion->action, 194 + i);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(marker_slots[i]->motion->action, 121 + i);
    // Puts the whole list on action 131, whatever set_half_start_actions gave each actor before.
    reset_actor_actions();
    for (Actor* a = actor_list.head; a; a = a->next) EXPECT_EQ(a->motion->action, 131);
}
