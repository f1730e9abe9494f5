#include "match/pause_menu.h"

#include "foundation/options.h"
#include "match/match_driver.h"
#include "match/match_state.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/movement.h"
#include "onfield/pitcher.h"
#include "onfield/play_flow.h"
#include "onfield/sequence.h"

uint8_t pending_pause_player;
uint8_t pending_pause_stage;

namespace {

constexpr int16_t RUBBER = 513;
constexpr GameEvent EV_PITCHER_READY = 76;
constexpr int32_t PLAY_PHASE_HALF_START = 6;

bool pitcher_on_rubber() {
    if (!pitcher_actor) return false;
    const ActorMotion& m = *pitcher_actor->motion;
    return m.x == RUBBER && m.z == RUBBER && m.action != 126 && m.action != 150;
}

bool ball_at_mound() { return ball_actor && ball_actor->motion->action == BALL_WITH_PITCHER; }

}  // namespace

void set_pending_pause(uint8_t player, uint8_t stage) {
    pending_pause_player = player;
    pending_pause_stage = stage;
}

PauseMenuKind pause_menu_kind() {
    if (game_mode == GM_DERBY)
        return ball_at_mound() && pitcher_on_rubber() && camera_at_preset(0) ? PAUSE_DERBY_STANDINGS : PAUSE_DERBY;
    if (game_mode != GM_SEASON && game_mode != GM_EXHIBITION && game_mode != GM_NETWORK) return PAUSE_PRACTICE;
    const bool still = ball_at_mound() && pitcher_on_rubber() && play_state != 7 &&
                       (play_phase == 0 || play_phase == 1 || play_phase == PLAY_PHASE_HALF_START) &&
                       (camera_at_preset(0) || camera_at_preset(1));
    return still ? PAUSE_FULL : PAUSE_DURING_PLAY;
}

void quit_chain_choice(uint8_t player, uint8_t stage, uint32_t choice) {
    switch (stage) {
    case 0:
        if (choice == 1) quit_match = 1, match_abandoned = 1;
        set_pending_pause(0, 0);
        break;
    case 1:
        if (choice == 1)
            set_pending_pause(player, 2);
        else
            set_pending_pause(0, 0);
        break;
    default:
        if (choice == 2) leave_match = 1, match_abandoned = 1;
        set_pending_pause(0, 0);
        break;
    }
}

void refresh_fielder_stances() {
    if (batter_actor && batter_actor->render->visible && sequence_frame_missing(batter_actor)) batter_idle_timer();
    for (int role = 1; role <= 9; ++role) {
        const ActorRoleEntry* e = actor_role(role);
        Actor* f = e && e->global ? *e->global : nullptr;
        if (!f || !f->render->visible || !sequence_frame_missing(f)) continue;
        if (role == ROLE_PITCHER)
            pitcher_take_stance(f);
        else
            face_the_play(f);
    }
}

void restart_pitcher_set(Actor* pitcher, int side) {
    if (!pitcher || (batting_side & 1) == (side & 1) || program_state != PS_HUMAN_FIELDS) return;
    const uint16_t a = pitcher->motion->action;
    if (a == 90 || a == 91 || a == 92 || a == 97 || a == 126) {
        pitcher->motion->action = 90;
        post_event_next(EV_PITCHER_READY);
    }
}
