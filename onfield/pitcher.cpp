#include "onfield/pitcher.h"

#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/sprites.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/match_queries.h"
#include "match/match_state.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/cues.h"
#include "onfield/events.h"
#include "onfield/fielding.h"
#include "onfield/helpers.h"
#include "onfield/interception.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/pitch.h"
#include "onfield/play_flow.h"
#include "onfield/random.h"
#include "onfield/scripts.h"
#include "onfield/sequence.h"

const uint8_t pitcher_stance_sets[16] = {21, 28, 45, 49, 50, 46, 51, 52, 47, 53, 54, 48, 22, 55, 56, 57};

namespace {

constexpr GameEvent EV_END_OF_PLAY = 152, EV_IDLE_DONE = 112, EV_FIELDERS_RESET = 137;
constexpr uint16_t ON_MOUND = 39, BACK_TO_MOUND = 227;
constexpr uint16_t PITCH_WAIT_FRAMES = 30;
constexpr int16_t ON_THE_MOUND = 24;
constexpr uint16_t OFF_FIELD = 100, WALKING_OFF = 66, BATTER_RUNS = 165;
constexpr uint16_t DELIVERING = 126, FOLLOWING_THROUGH = 155, STANDING = 131;
constexpr uint8_t ANIM_STRETCH = 34, ANIM_PRACTICE_DELIVERY = 30, ANIM_DELIVERY = 25;
constexpr uint8_t ANIM_WINDUP_A = 41, ANIM_WINDUP_B = 42, ANIM_FOLLOW_A = 43, ANIM_FOLLOW_B = 44;
constexpr uint8_t ANIM_IDLE_RUNNERS_ON = 35;
constexpr uint8_t SCRIPT_PITCH_CALL = 24;
constexpr uint8_t FRAME_SET_POSITION = 23;  // the stance frame with runners on
constexpr uint16_t IDLE_WAIT_FRAMES = 45;
constexpr int BATTING_VIEW = 0;
constexpr uint8_t WARM = 8;
constexpr int16_t MOUND = 513, MOUND_RADIUS = 108, MOUND_RISE = 10, MOUND_LOW = 405, MOUND_HIGH = 621;

bool set_loaded(int set) { return set >= 0 && set < SPRITE_SETS && sprite_sets[set].loaded != 0; }

bool user_pitches() { return program_state == PS_HUMAN_FIELDS || program_state == PS_TWO_HUMANS; }

bool count_empty() { return balls == 0 && strikes == 0; }

void raise_warm_up(PitchingLine* line) {
    if (line && line->warm_up < WARM) ++line->warm_up;
}

}  // namespace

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

void end_of_play_reset() {
    if (!pitcher_actor || (!is_derby_or_practice() && outs >= 3)) return;
    if (!is_derby_or_practice()) {
        reset_fielders_to_positions();
        post_event_next(EV_FIELDERS_RESET);
    }
    ActorMotion& p = *pitcher_actor->motion;
    p.sub_state = PITCH_WAIT_FRAMES;
    set_actor_position(ball_actor, MOUND, ball_actor->motion->y, MOUND);
    if (!actor_near_point(pitcher_actor, MOUND, MOUND, ON_THE_MOUND)) {
        send_actor_to(run_speed_of(pitcher_actor), pitcher_actor, MOUND, MOUND, BACK_TO_MOUND);
    } else {
        set_actor_position(pitcher_actor, MOUND, p.y, MOUND);
        p.action = ON_MOUND;
        pitcher_idle_reset();
        p.target_x = MOUND;
        p.target_z = MOUND;
        stop_actor(pitcher_actor);
    }
    ball_actor->motion->action = BALL_WITH_PITCHER;
    ball_owner_role = ROLE_PITCHER;
    play_phase = 0;
    reset_runner_flags();
}

void ball_to_pitcher() {
    if (game_mode == GM_FIELDING_PRACTICE || !pitcher_actor) return;
    give_ball_to(pitcher_actor);
    ball_owner_role = ROLE_PITCHER;
    if (user_pitches() || !runners_running())
        end_play_now();
    else
        hold_ball(pitcher_actor);
}

int runners_running() {
    if (batter_actor && batter_actor->motion->action == BATTER_RUNS) return 1;
    for (const Actor* r : runner_slots) {
        if (!r) continue;
        const ActorMotion& m = *r->motion;
        if (m.action != OFF_FIELD && m.action != WALKING_OFF && (m.base_code & 1)) return 1;
    }
    return 0;
}

uint8_t stance_set(int which) {
    const int k = pitcher_sprite_class();
    int entry = user_pitches() || game_mode == GM_PITCHING_PRACTICE ? 12 + k + which : k * 3 + which;
    if (entry > 15) entry = 15;  // the pitching view's sets are used with pose 0
    return pitcher_stance_sets[entry];
}

void pitcher_take_stance(Actor* pitcher) {
    set_actor_frame(pitcher, stance_set(0), runners_on_count() > 0 ? FRAME_SET_POSITION : 0, 0, 1, 0);
    set_pitcher_mirror(pitcher);
}

void set_pitcher_mirror(Actor* pitcher) { pitcher->motion->mirror = pitcher_throws_left() ? 0 : 1; }

void start_pitcher_sequence(Actor* pitcher, uint8_t animation, int which) {
    const uint8_t set = stance_set(which);
    pitcher->sequence->sprite_set = set;
    start_actor_sequence(animation, pitcher, 1);
    pitcher->sequence->sprite_set = set;
    pitcher->render->sprite_set = set;
}

void pitcher_idle_step() {
    Actor* p = pitcher_actor;
    if (!p) return;
    ActorMotion& m = *p->motion;
    if (!pitcher_idle_flag(m)) {
        pitcher_take_stance(p);
        ++pitcher_idle_counter(m);
        if (pitcher_idle_counter(m) <= IDLE_WAIT_FRAMES || !camera_at_preset(BATTING_VIEW) || user_pitches() ||
            game_mode == GM_PITCHING_PRACTICE)
            return;
        if (runners_on_count() > 0) {
            start_pitcher_sequence(p, ANIM_IDLE_RUNNERS_ON, 1);
            pitcher_idle_flag(m) = 1;
            return;
        }
        static constexpr uint8_t PAIRS[4][2] = {{104, 103}, {106, 105}, {108, 107}, {110, 109}};
        for (int i = 0; i < 4; ++i) {
            if (!set_loaded(45 + i)) continue;
            const uint8_t animation = rand16() % 100 < 51 ? PAIRS[i][0] : PAIRS[i][1];
            start_pitcher_sequence(p, animation, 2);
            pitcher_idle_flag(m) = 1;
            return;
        }
        return;
    }
    step_sequence(p);
    if (event_is_set(EV_IDLE_DONE)) pitcher_idle_reset();
    set_pitcher_mirror(p);
}

void pitcher_idle_reset() {
    if (!pitcher_actor) return;
    pitcher_idle_flag(*pitcher_actor->motion) = 0;
    pitcher_idle_counter(*pitcher_actor->motion) = 0;
}

void pitcher_start_delivery() {
    Actor* p = pitcher_actor;
    if (!p) return;
    uint8_t animation = ANIM_DELIVERY;
    if (game_mode == GM_PITCHING_PRACTICE || game_mode == GM_DERBY || game_mode == GM_BATTING_PRACTICE)
        animation = ANIM_PRACTICE_DELIVERY;
    else if (program_state == PS_HUMAN_BATS)
        animation = runners_on_count() > 0 ? ANIM_STRETCH : rand16() % 100 < 51 ? ANIM_WINDUP_B : ANIM_WINDUP_A;
    start_pitcher_sequence(p, animation, 0);
    pitcher_ready(p);
}

void pitcher_ready(Actor* pitcher) {
    pitcher->motion->action = DELIVERING;
    if (program_state == PS_HUMAN_BATS && !count_empty()) cue_commentary(SCRIPT_PITCH_CALL);
    if (program_state == PS_HUMAN_FIELDS) {
        run_steals_script();
        run_hitnrun_script();
    }
    if (is_derby_or_practice()) return;
    note_base_occupancy();
    if (Actor* first = *actor_role(ROLE_FIRST_BASE)->global) send_fielder_home(first);
}

void pitcher_follow_through() {
    Actor* p = pitcher_actor;
    if (!p) return;
    if (game_mode == GM_PITCHING_PRACTICE) {
        p->motion->action = STANDING;
        return;
    }
    if (user_pitches()) return;
    const ActorMotion& b = *ball_actor->motion;
    start_pitcher_sequence(p, b.target_z < b.target_x ? ANIM_FOLLOW_A : ANIM_FOLLOW_B, 1);
    p->motion->action = FOLLOWING_THROUGH;
}

uint8_t pitcher_catch_animation() {
    if (set_loaded(55) || set_loaded(56) || set_loaded(21) || set_loaded(22) || set_loaded(57)) return 31;
    return set_loaded(49) ? 127 : 128;
}

int line_score_showing() {
    if (game_mode == GM_PITCHING_PRACTICE || game_mode == GM_DERBY || game_mode == GM_BATTING_PRACTICE) return 0;
    return line_score_actor && line_score_actor->motion->action != OFF_FIELD ? 1 : 0;
}

void advance_pitcher_counters() {
    // Only a pitcher has a line of his own; a position player on the mound has none to warm.
    PitchingLine* current = nullptr;
    if (pitcher_actor && has_pitcher_profile(pitcher_actor->motion->player_id)) current = current_pitcher_record();
    raise_warm_up(current);
    for (int side = 0; side < 2; ++side) {
        TeamGameRecord& rec = team_game_records[side];
        for (int slot = 0; slot < 25; ++slot) {
            PitchingLine* line = rec.pitching[slot];
            if (!line || line == current || !has_pitcher_profile(rec.roster[slot])) continue;
            if (line->warm_up >= 1 && line->warm_up <= 7) ++line->warm_up;
        }
    }
}

void pitch_camera(uint32_t at_once) {
    const bool from_mound = program_state == PS_HUMAN_FIELDS;
    const CameraView v = from_mound ? CameraView{1300, 450, 1300, 13, 225, 0, 30} : CameraView{-500, 300, -500, 10, 45, 0, 60};
    if (at_once)
        camera_set(v.x, v.y, v.z, v.pitch, 0, v.yaw, 0, v.roll, 0, v.fov, 0);
    else
        camera_move_towards(v.x, v.y, v.z, v.pitch, v.yaw, v.roll, v.fov, 25, 0, 1200, 90, 2, 120, 90, 1, 0);
}

void mound_height(Actor* pitcher) {
    ActorMotion& m = *pitcher->motion;
    int16_t y = 0;
    if (m.x >= MOUND_LOW && m.x <= MOUND_HIGH && m.z >= MOUND_LOW && m.z <= MOUND_HIGH) {
        const int32_t d = distance_2d(static_cast<int16_t>(m.x - MOUND), static_cast<int16_t>(m.z - MOUND));
        if (d < MOUND_RADIUS) y = static_cast<int16_t>((MOUND_RADIUS - d) * MOUND_RISE / MOUND_RADIUS);
    }
    m.y = m.shown_y = y;
}
