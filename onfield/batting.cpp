#include "onfield/batting.h"

#include "foundation/options.h"
#include "match/match_queries.h"
#include "onfield/actor_pass.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/fielding.h"
#include "onfield/flight.h"
#include "onfield/helpers.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/sequence.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "onfield/base_running.h"

uint8_t batter_offered;
uint8_t ball_batted;
Actor* ball_holder;
uint8_t ball_holder_role = NO_HOLDER_ROLE;

namespace {
constexpr uint16_t OFF_FIELD = 100;
constexpr uint16_t BATTER_OUT = 198;
constexpr uint16_t RUN_TO_NEXT_BASE = 79;
constexpr GameEvent EV_FIELDERS_REACT = 170;
}  // namespace

void set_ball_holder(Actor* fielder) {
    ball_holder = fielder;
    ball_holder_role = fielder ? static_cast<uint8_t>(fielder->motion->role) : NO_HOLDER_ROLE;
}

int ball_off_field() {
    const FlightPoint &l = predicted_landing, &w = predicted_wall_or_rest;
    return l.x < 0 || l.z < 0 || w.x < 0 || w.z < 0 ? 1 : 0;
}

int batter_adjusting() {
    if (!batter_actor) return 0;
    const uint8_t a = batter_actor->sequence->animation;
    const bool adjusting = a == 18 || a == 19 || (a >= 111 && a <= 116);
    return adjusting && !sequence_frame_missing(batter_actor) ? 1 : 0;
}

// Until the batter's own states are built he only walks off when he is out.
void batter_update(Actor* batter) { batter_walk_off_step(batter); }

void batter_to_runner() {
    if (!batter_actor) return;
    ActorMotion& b = *batter_actor->motion;
    if (play_record.caught_fly) {
        b.action = BATTER_OUT;
        record_out(0, b.x, b.y, b.z, 1, batter_actor);
        return;
    }
    for (Actor* r : runner_slots) {
        if (!r || r->motion->action != OFF_FIELD) continue;
        ActorMotion& m = *r->motion;
        m.player_id = b.player_id;
        set_actor_position(r, b.x, 0, b.z);
        m.base_code = 0;
        m.out = 0;
        m.must_return = 0;
        m.charged_player = pitcher_actor ? pitcher_actor->motion->player_id : NO_PLAYER;
        run_to_next_base(r, RUN_TO_NEXT_BASE);
        return;
    }
}

void start_play_after_contact() {
    if (!ball_actor || (!ball_holder && match_in_play())) return;
    ball_actor->motion->action = BALL_BATTED;
    flight_tick = 0;
    ball_has_bounced = 0;
    predict_rest_point(ball_actor);
    if (!is_derby_or_practice()) {
        post_event_next(EV_FIELDERS_REACT);
        ticks_since_contact = 0;
    }
}

void batter_view_step() {
    if (batter_actor) set_actor_world_scale(batter_actor);
}

void batter_back_to_box(Actor* batter) {
    int16_t x, z;
    batter_box_offsets(batter, &x, &z);
    send_actor_to(run_speed_of(batter), batter, x, z, batter->motion->action);
}

void frame_hit_camera(uint32_t, uint32_t, uint32_t) {}  // the fielding camera comes with the batter's states
