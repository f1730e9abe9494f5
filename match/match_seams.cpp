// Until the batting-side overlays, the pause menus, the replay, the commentary,
// network play and tapes are built: those overlays hide themselves (the batting
// cursor aims at the middle of the zone),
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
#include "frontend/frontend_seams.h"
#include "frontend/main_loop.h"
#include "match/match_queries.h"
#include "onfield/actors.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/pitch.h"
#include "onfield/pitcher.h"




uint32_t substitution_menu_visits;

void pause_menu(uint8_t) {}
void substitution_menu(uint8_t) { ++substitution_menu_visits; }
void show_derby_standings() {}



uint32_t net_recv_frame(uint32_t*, uint32_t*) { return 1; }
void net_send_frame(uint32_t, uint32_t) {}
void net_close() {}

void return_to_network_menu() {
    last_front_end_action = "return_to_network_menu";
    ++front_end_action_calls;
    next_action = nullptr;
}

