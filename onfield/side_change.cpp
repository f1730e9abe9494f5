/*
 * Moves players on and off the field, turns fielding assignments into movement, and books pitching
 * changes and the derby panel's input. At contact the assignment table is read slot by slot, and
 * each code becomes a hold, a base to cover or back up, a relay, or a run to a computed point.
 * Reassignment goes through the same dispatcher with the alternative table. A pitching change
 * reads the old pitcher from the lineup, puts in the new one, then updates the game records, and
 * that order matters.
 */
#include "onfield/side_change.h"

#include "engine/platform/pads.h"
#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "frontend/derby.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/commentary.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/actors.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/fielding.h"
#include "onfield/flight.h"
#include "onfield/helpers.h"
#include "onfield/interception.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/pitch.h"
#include "onfield/sequence.h"
#include "onfield/throws.h"

namespace {
constexpr uint32_t WALK_SPEED = 20 * 256;
constexpr uint8_t ANIM_WALK_OFF = 48, SET_RUNNER = 29;
constexpr uint16_t WALKING_OFF = 66, GOING_HOME = 67, CHASING = 51, BOBBLED = 184, RECOVERING = 222;
constexpr uint16_t CATCHER_WAITS = 202, CATCHER_WAITS_SUB = 15;
constexpr GameEvent EV_LEAVE_FIELD = 55;
constexpr int SLOT_CATCHER = 0, SLOT_PITCHER = 1, SLOT_RIGHT_FIELD = 6, SLOT_LEFT_FIELD = 8;
constexpr int16_t COME_IN = 480;
constexpr int16_t HOLDER_LEAD = 5;  // ticks later when he already has the ball
constexpr int BATTING_VIEW = 0;
constexpr uint16_t OFF_FIELD = 100, LEAVING_FOR_DUGOUT = 37;
constexpr uint16_t DERBY_PANEL_UP = 192, DERBY_NEXT_INNING = 191;
constexpr GameEvent EV_END_OF_PLAY = 152;
constexpr uint8_t RENDER_DERBY_PANEL = 6, RENDER_HIDDEN_HOLDER = 8;
constexpr uint16_t NONE = 0xFFFF, FRESH = 10000;
constexpr int POSITION_PITCHER = 1;

bool is_fielder(uint16_t role) { return role >= 1 && role <= 9; }

int team_of_side(int side) { return side ? game_options.team2 : game_options.team1; }

// A pad that isn't there counts as not pressed.
bool pressed(const Pad* pad) { return pad && pad->pressed != 0; }
}  // namespace

uint32_t derby_over;

void teams_leave_field() {
    post_event_both(EV_LEAVE_FIELD);
    for (Actor* a = actor_list.head; a;) {
        // Taken before the update runs, so the walk can go on even if the update takes this actor
        // off the list.
        Actor* next = a->next;
        ActorMotion& m = *a->motion;
        if ((m.role == ROLE_RUNNER || m.role == ROLE_BATTER) && m.action != OFF_FIELD) {
            leave_field(a);
        } else if (is_fielder(m.role)) {
            m.action = LEAVING_FOR_DUGOUT;
            int16_t x, z;
            dugout_x_pair_a(&x, &z);
            move_actor_to(WALK_SPEED, a, x, 0, z);
            // Comes after the move because the pose is chosen from the actor's velocity.
            pose_for_run(a, 0);
        }
        if (a->update) a->update(a);
        a = next;
    }
}

void leave_field(Actor* actor) {
    int16_t x, z;
    dugout_x_pair_b(&x, &z);
    move_actor_to(WALK_SPEED, actor, x, 0, z);
    start_sequence_in_set(actor, ANIM_WALK_OFF, SET_RUNNER, SET_RUNNER, 0);
    actor->motion->action = WALKING_OFF;
    post_event_both(EV_LEAVE_FIELD);
}

void fielders_react_to_contact() {
    // Changed before fielder_react reads the table below, so the pitcher gets the hold in this
    // same pass.
    if (fielder_assignment[SLOT_PITCHER] == ASSIGN_KEEP) fielder_assignment[SLOT_PITCHER] = ASSIGN_HOLD;
    if (catcher_actor) {
        // From the batting view the catcher is put in a waiting state and his assignment isn't
        // applied. The loop below starts at slot 1 because he is dealt with here.
        if (camera_at_preset(BATTING_VIEW)) {
            catcher_actor->motion->action = CATCHER_WAITS;
            catcher_actor->motion->sub_state = CATCHER_WAITS_SUB;
        } else {
            apply_fielder_assignment(catcher_actor, fielder_assignment[SLOT_CATCHER], 0);
        }
    }
    for (uint32_t slot = 1; slot <= 8; ++slot) fielder_react(slot, 0);
}

void fielder_react(uint32_t slot, uint32_t check) {
    if (slot > 8) return;
    const uint32_t code = fielder_assignment[slot];
    if (slot == SLOT_PITCHER && code == ASSIGN_KEEP) fielder_assignment[slot] = ASSIGN_HOLD;
    Actor* f = fielder_by_index(static_cast<int>(slot));
    if (!f) return;
    const uint16_t a = f->motion->action;
    // A fielder who is recovering, has bobbled the ball or is already fielding keeps his action; a
    // new assignment would interrupt it.
    if (a == RECOVERING || a == BOBBLED || actor_is_fielding(f)) return;
    apply_fielder_assignment(f, code, check);
}

// A code that matches no branch leaves the fielder as he is.
void apply_fielder_assignment(Actor* fielder, uint32_t code, uint32_t check) {
    ActorMotion& m = *fielder->motion;
    const uint32_t speed = run_speed_of(fielder);
    if (code == ASSIGN_HOLD) {
        fielder_hold(fielder);
    } else if (code >= ASSIGN_COVER_FIRST && code <= ASSIGN_COVER_HOME) {
        cover_base(fielder, static_cast<int>(code), check);
    } else if (code >= ASSIGN_BACK_UP_FIRST && code <= ASSIGN_BACK_UP_HOME) {
        back_up_base(fielder, static_cast<int>(code - 6));
    } else if (code >= ASSIGN_RELAY_FIRST && code <= ASSIGN_RELAY_LAST) {
        take_relay_position(fielder);
    } else if (code == ASSIGN_COME_IN) {
        // Steps 480 along his line towards home plate. From (1200, 1600), 2000 away, the step is
        // (288, 384) and he is sent to (912, 1216).
        const int16_t a = fixed_atan2(m.z, m.x);
        const int16_t x = static_cast<int16_t>(m.x - fixed_cos_mul(a, COME_IN));
        const int16_t z = static_cast<int16_t>(m.z - fixed_sin_mul(a, COME_IN));
        send_actor_to(speed, fielder, x, z, GOING_HOME);
    } else if (code == ASSIGN_GO_FOR_BALL) {
        if (program_state == PS_HUMAN_FIELDS || program_state == PS_TWO_HUMANS) {
            user_takes_fielder(fielder);
        } else {
            // Reads the holder before set_ball_holder below makes it this fielder. With the order
            // reversed, the five extra ticks would apply to whoever is sent.
            const int16_t start = static_cast<int16_t>(flight_tick + (ball_holder == fielder ? HOLDER_LEAD : 0));
            int16_t x = m.x, z = m.z;
            intercept_point(start, m.x, m.z, speed, &x, &z, m.role, 1);
            send_actor_to(speed, fielder, x, z, CHASING);
        }
        set_ball_holder(fielder);
    } else if (code == ASSIGN_MEET_PATH) {
        int16_t x = m.x, z = m.z;
        intercept_point(flight_tick, m.x, m.z, speed, &x, &z, m.role, 0);
        const int slot = m.role - 1;
        const CatchCandidate& k = catch_candidates[0];
        // Slots 6 and 8 go regardless. Another fielder whose meeting point is within reach of the
        // first catch candidate's point returns here and keeps his present action.
        if (slot != SLOT_RIGHT_FIELD && slot != SLOT_LEFT_FIELD && within_radius(x, z, k.x, k.z, FIELDER_REACH)) return;
        send_actor_to(speed, fielder, x, z, CHASING);
    }
}

void reassign_fielders(Actor* fielder) {
    if (is_derby_or_practice()) return;
    for (int i = 0; i <= 8; ++i) {
        Actor* f = fielder_by_index(i);
        // Goes straight to the dispatcher, so the busy states that fielder_react spares aren't
        // checked. A null argument excludes nobody.
        if (f && f != fielder) apply_fielder_assignment(f, fielder_alt_assignment[i], 0);
    }
}

Actor* relay_fielder() {
    for (int i = 0; i <= 8; ++i) {
        Actor* f = fielder_by_index(i);
        if (f && assignment_in_range(f, ASSIGN_RELAY_FIRST, ASSIGN_RELAY_LAST)) return f;
    }
    return nullptr;
}

int position_of_actor(const Actor* actor) {
    // Needed before the search, since a null actor would match an empty slot. The result is a slot
    // from 0 to 8, one less than the role.
    if (!actor) return NO_FIELDER;
    for (int i = 0; i <= 8; ++i)
        if (fielder_by_index(i) == actor) return i;
    return NO_FIELDER;
}

void change_pitcher(uint16_t new_pitcher) {
    const int side = (batting_side & 1) ^ 1;
    const int team = team_of_side(side);
    // Read before place_in_lineup_for_side changes the lineup; afterwards the outgoing pitcher
    // could no longer be found this way. A negative answer becomes 0xFFFF.
    const int16_t old = lineup_player_at_position(team, POSITION_PITCHER, side);
    const uint16_t old_id = old < 0 ? NONE : static_cast<uint16_t>(old & PLAYER_ID_MASK);
    const int16_t entry = lineup_slot_of_position(team, POSITION_PITCHER, side);
    const int slot = find_roster_slot(team, new_pitcher, side);
    uint16_t runs[2];
    get_runs_both_teams(&runs[0], &runs[1]);
    const int keep = program_state == PS_FRONT_END && game_mode != GM_SIMULATED ? 0 : 1;
    place_in_lineup_for_side(team, slot, entry, keep, side);
    // The batting side's runs go first and the fielding side's second, which is the order of a and
    // b in the record.
    record_pitching_change(runs[side ^ 1], runs[side], 1, &team_game_records[side], new_pitcher, old_id, side);
}

void record_pitching_change(uint16_t a, uint16_t b, uint8_t flag, TeamGameRecord* fielding, uint16_t new_pitcher,
                            uint16_t old_pitcher, int side) {
    ++pitching_change_count;
    PitchingChangeBlock& c = fielding->change;
    // A reliever who comes in with more balls than strikes, such as three and one, has the batter
    // marked here.
    if (has_pitcher_profile(new_pitcher) && flag && strikes < balls && game_mode != GM_SIMULATED && batter_actor)
        batter_actor->motion->unearned = 1;
    if (c.w922 == NONE) {
        c.b924 = inning >= 6 ? 1 : inning == 5 && visiting_side != 0 && flag ? 1 : 0;
        c.b925 = 1;
        c.b926 = a > b ? 1 : 0;
        c.w928 = new_pitcher;
        c.b930 = a > b ? 1 : 0;
    }
    c.b934 = inning;
    // A tie counts as not ahead: a has to exceed b.
    const uint8_t ahead = b >= a ? 0 : 1;
    c.b927 = c.b931 = c.b937 = ahead;
    c.b932 = ahead ^ 1;
    // With a = 2 this is 1 for b = 7, as 6 < 7, and 0 for b = 6.
    c.b935 = a + 4 < b ? 1 : 0;
    if (flag) {
        const int k = game_mode == GM_SIMULATED ? 0 : runners_on_count();
        // Runners on base count towards a: one runner and a = 2 make 5, which exceeds b = 4 but
        // not b = 5.
        c.b936 = k + a + 2 > b ? 1 : 0;
    } else {
        c.b936 = 0;
    }
    if (has_pitcher_profile(old_pitcher) && find_roster_slot(team_of_side(side), old_pitcher, side) >= 0) {
        if (PitchingLine* line = roster_slot_record(old_pitcher, side)) line->games = 1;
        clear_team_counters(side);
    }
    c.b938 = inning;
    if (has_pitcher_profile(new_pitcher)) {
        // Looks up the pitcher now in the lineup, so the lineup must have been changed before this
        // call.
        const int16_t now = lineup_player_at_position(team_of_side(side), POSITION_PITCHER, side);
        if (PitchingLine* line = now < 0 ? nullptr : roster_slot_record(static_cast<uint16_t>(now), side)) {
            line->games = 1;
            // A rest of 0 gives the full 10000 and a rest of 3 gives 2500. Adding 1 also keeps the
            // divisor from being zero.
            fielding->stamina = static_cast<uint16_t>(FRESH / (line->rest + 1));
        }
        if (is_starting_pitcher(old_pitcher)) mark_player_state_3(old_pitcher, side);
    }
}

void mark_player_state_3(uint16_t player, int side) {
    if (PitchingLine* line = roster_slot_record(player, side)) line->rest = 3;
}

void derby_status_update(Actor* panel) {
    panel->render->render_kind = RENDER_DERBY_PANEL;
    if (panel->motion->action != DERBY_PANEL_UP) {
        hide_actor(panel);
        return;
    }
    draw_derby_status(panel);
    if (!any_pad_pressed()) return;
    poll_controllers();  // the press is used up
    // With innings left, the new action hides the panel on the next update. After the last one the
    // action stays, so the panel remains up while derby_over is set.
    if (derby_innings > derby_inning) {
        post_event_now(EV_END_OF_PLAY);
        panel->motion->action = DERBY_NEXT_INNING;
    } else {
        derby_over = 1;
    }
}

void hidden_overlay_update(Actor* actor) {
    actor->render->render_kind = RENDER_HIDDEN_HOLDER;
    hide_actor(actor);
}

void hidden_actor_update(Actor* actor) { hide_actor(actor); }

int any_pad_pressed() { return pressed(player_one_pad) || pressed(player_two_pad) ? 1 : 0; }
