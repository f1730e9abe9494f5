#include "onfield/pitcher.h"

#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "match/match_queries.h"
#include "onfield/events.h"

namespace {
constexpr GameEvent EV_END_OF_PLAY = 152;
}

void get_player_pads(Pad** fielding, Pad** batting) {
    Pad* f = nullptr;
    Pad* b = nullptr;
    switch (game_mode) {
        case GM_PITCHING_PRACTICE:
        case GM_FIELDING_PRACTICE:
            f = player_one_pad;
            b = player_two_pad;
            break;
        case GM_DERBY:
        case GM_BATTING_PRACTICE:
            b = player_one_pad;  // nobody fields
            break;
        default:
            if (side0_batting()) {
                f = player_two_pad;
                b = player_one_pad;
            } else {
                f = player_one_pad;
                b = player_two_pad;
            }
            break;
    }
    if (fielding) *fielding = f;
    if (batting) *batting = b;
}

void end_play_now() { post_event_now(EV_END_OF_PLAY); }

void end_of_play_reset() {}  // the reset comes with the pitcher's update
