/*
 * Runs one frame of play on the field. Every actor's own update comes first, and the events set by
 * then trigger the steps that follow in a fixed order: fielders' reactions, a waiting run, the
 * play flow, the end of the play, awards and the camera. Work that cannot finish yet posts its
 * event again for the next frame. Scaling and culling come after all movement, and the replay step
 * is last.
 */
#include "onfield/actor_pass.h"

#include "league/match_stats.h"
#include "league/players.h"
#include "match/game_frame.h"
#include "match/match_queries.h"
#include "match/replay.h"
#include "onfield/actors.h"
#include "onfield/ball_follow.h"
#include "onfield/base_running.h"
#include "onfield/batting.h"
#include "onfield/catcher.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/movement.h"
#include "onfield/pitch.h"
#include "onfield/pitcher.h"
#include "onfield/play_flow.h"
#include "onfield/runner_ai.h"
#include "onfield/sequence.h"
#include "onfield/side_change.h"

const int32_t fielder_reaction_delay[9] = {15, 15, 7, 7, 7, 7, 12, 12, 12};
int16_t ticks_since_contact;
PendingRun pending_run = {NO_PLAYER, 0, 0};

namespace {

constexpr GameEvent EV_END_OF_PLAY = 152, EV_BATTER_LEAVES = 155, EV_IN_PLAY = 163, EV_RUN_WAITS = 166,
                    EV_AWARD = 167, EV_FIELDING_PLAY = 168, EV_FIELDERS_REACT = 170;
constexpr uint16_t OFF_FIELD = 100;
constexpr int32_t BALL_LOOSE = 3;
constexpr int16_t RUN_COUNTS_STATE = 22;
constexpr uint16_t CAMERA_AT_REST = 1, CAMERA_FRAMING = 4;

// Actions in which a fielder keeps what he does when his reaction time comes.
bool keeps_action(uint16_t a) {
    return a == 132 || a == 138 || a == 171 || a == 170 || a == 184 || a == 222 || a == 51 || a == 209;
}

bool is_player_role(uint16_t role) {
    return (role >= 1 && role <= 9) || role == ROLE_BATTER || role == ROLE_RUNNER ||
           (role >= ROLE_UMPIRE_HOME && role <= ROLE_UMPIRE_THIRD);
}

// The batter-runner: the runner who has the play's batter.
const Actor* batter_runner() {
    // Runner slots may be empty or hold a runner who is off the field. Ids are compared under the
    // mask, so bits outside it cannot hide a match.
    for (const Actor* r : runner_slots)
        if (r && r->motion->action != OFF_FIELD &&
            (r->motion->player_id & PLAYER_ID_MASK) == (play_record.batter & PLAYER_ID_MASK))
            return r;
    return nullptr;
}

void fielders_react(int16_t whole) {
    bool waiting = false;
    for (int role = 1; role <= 9; ++role) {
        const int32_t d = fielder_reaction_delay[role - 1];
        if (d < ticks_since_contact) continue;
        // A fielder reacts in the one frame whose ticks span his delay. With 14 ticks gone and a
        // step of 2, a delay of 15 is due, as 14 <= 15 < 16; the next frame starts at 16 and
        // passes him over. One who is busy with a kept action at that moment is not asked again.
        if (ticks_since_contact + whole > d) {
            Actor* f = *actor_role(role)->global;
            if (f && !keeps_action(f->motion->action)) fielder_react(static_cast<uint32_t>(role - 1), 0);
        } else {
            waiting = true;
        }
    }
    if (waiting) post_event_next(EV_FIELDERS_REACT);
}

void count_waiting_run() {
    const Actor* br = batter_runner();
    // In baseball no run counts if the batter makes the third out before reaching first base, so
    // the run is held until one of these conditions settles it. Otherwise the event is posted
    // again and the test repeats next frame.
    const bool counts = (br && br->motion->base_code >= 2) || (outs < 3 && play_record.batter_outs > 0) ||
                        play_state == RUN_COUNTS_STATE || (event_is_set(EV_END_OF_PLAY) && outs < 3);
    if (!counts) {
        post_event_next(EV_RUN_WAITS);
        return;
    }
    score_run(pending_run.unearned, static_cast<uint16_t>(pending_run.charged));
    note_scoring_player(pending_run.player);
    clear_event(EV_RUN_WAITS);
}

}  // namespace

void update_actors() {
    const int16_t whole = frame_ticks();
    for (Actor* a = actor_list.head; a;) {
        // Read before the update, because an update may remove its own actor and free it.
        Actor* next = a->next;
        if (a->update) a->update(a);
        a = next;
    }
    // Must come before the ticks are added: fielders_react adds this frame's ticks itself, and a
    // count already raised would skip delays.
    if (event_is_set(EV_FIELDERS_REACT) && play_phase == BALL_LOOSE) fielders_react(whole);
    ticks_since_contact = static_cast<int16_t>(ticks_since_contact + whole);
    // Comes before end_of_play_reset, since the decision reads the play's record and the
    // end-of-play event.
    if (event_is_set(EV_RUN_WAITS)) count_waiting_run();
    play_flow_step();
    if (event_is_set(EV_END_OF_PLAY)) end_of_play_reset();
    if (event_is_set(EV_BATTER_LEAVES)) batter_to_runner();
    if (event_is_set(EV_AWARD)) award_bases();
    // Starts only from the resting view, so an event that stays set does not restart the framing.
    if (event_is_set(EV_FIELDING_PLAY) && ball_view_state == CAMERA_AT_REST) {
        ball_view_state = CAMERA_FRAMING;
        follow_play_camera(1);
    }
    if (event_is_set(EV_IN_PLAY)) start_play_after_contact();
    if (!is_derby_or_practice()) runner_ai_step();
    if (pitcher_actor) pitcher_render_kind(pitcher_actor);
    if (batter_actor) batter_view_step();
    for (Actor* a = actor_list.head; a; a = a->next) {
        // Overlays, markers and the ball are passed over; only players and umpires are scaled and
        // checked here.
        if (a->motion->action == OFF_FIELD || !is_player_role(a->motion->role)) continue;
        set_actor_world_scale(a);
        check_actor_frame(a);
        cull_actor_near_camera(a);
    }
    replay_step();
}

void check_actor_frame(Actor* actor) {
    if (sequence_frame_missing(actor)) face_the_play(actor);
}
