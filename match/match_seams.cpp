// Until the overlays, the pause menus, the replay, the commentary, network
// play and tapes are built: the overlays hide themselves (the pitch cursor
// and meter play their part of a pitch),
// the menus leave the match as it is, and no peer or tape speaks.
#include "engine/platform/pads.h"
#include "foundation/options.h"
#include "foundation/sprites.h"
#include "match/commentary.h"
#include "match/layout.h"
#include "match/network.h"
#include "match/overlays.h"
#include "match/pause_menu.h"
#include "match/replay.h"
#include "match/tape.h"
#include "frontend/frontend_seams.h"
#include "frontend/main_loop.h"
#include "match/match_queries.h"
#include "onfield/actors.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/pitch.h"
#include "onfield/pitcher.h"


void fielder_marker_update(Actor* actor) { hide_actor(actor); }
void pitcher_box_update(Actor* actor) { hide_actor(actor); }
void count_box_update(Actor* actor) { hide_actor(actor); }
void signals_update(Actor* actor) { hide_actor(actor); }
void swing_gauge_update(Actor* actor) { hide_actor(actor); }
void ball_holder_marker_update(Actor* actor) { hide_actor(actor); }


uint8_t pending_pause_player;
uint8_t pending_pause_stage;
uint32_t substitution_menu_visits;

void pause_menu(uint8_t) {}
void substitution_menu(uint8_t) { ++substitution_menu_visits; }
void show_derby_standings() {}

void alloc_user_demo() {}
void free_user_demo() {}
void reset_user_demo() {}

void announce_batter() {}
void comment_between_innings() {}
void comment_postgame() {}
void comment_base_running() {}
void crowd_ambience_step() {}
uint32_t batting_side_favoured() { return 0; }

uint32_t net_recv_frame(uint32_t*, uint32_t*) { return 1; }
void net_send_frame(uint32_t, uint32_t) {}
void net_close() {}

void return_to_network_menu() {
    last_front_end_action = "return_to_network_menu";
    ++front_end_action_calls;
    next_action = nullptr;
}

void open_tape(const char*, uint8_t) {}
void tape_frame() {}

namespace {

constexpr GameEvent EV_TARGET_SET = 99;
constexpr uint16_t PITCHER_CHOSEN = 91;
constexpr uint32_t BIT_PITCH = 1u << 10;

}  // namespace

// The target: the middle of the zone, at the first pitch press once the pitch is chosen.
void pitch_target_cursor_update(Actor* cursor) {
    hide_actor(cursor);
    if (!pitcher_actor || pitcher_actor->motion->action != PITCHER_CHOSEN) {
        cursor->motion->sub_state = 0;
        return;
    }
    Pad* fielding = nullptr;
    get_player_pads(&fielding, nullptr);
    if (cursor->motion->sub_state || !fielding || !(fielding->pressed & BIT_PITCH)) return;
    cursor->motion->sub_state = 1;
    pitch_request.x = 0;
    pitch_request.y = static_cast<int16_t>(strike_zone.centre);
    pitch_request.z = 0;
    post_event_next(EV_TARGET_SET);
}
