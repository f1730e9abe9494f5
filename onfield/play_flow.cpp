#include "onfield/play_flow.h"

#include "foundation/options.h"
#include "frontend/derby.h"
#include "match/commentary.h"
#include "match/match_driver.h"
#include "onfield/actors.h"
#include "league/match_stats.h"
#include "match/match_queries.h"
#include "onfield/base_running.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/scripts.h"

int16_t play_state;
int16_t play_state_timer;
uint32_t half_inning_over;
uint32_t game_over;
uint8_t at_bat_continues;
uint32_t pitcher_intro_pending;
uint16_t pitch_count;
uint8_t batter_choice_armed;
uint8_t manual_fielding;
uint16_t ball_view_state;
int32_t outs_on_play;
int32_t play_phase;

void play_flow_step() {}  // the flow comes with the decisions and flow

namespace {

constexpr GameEvent EV_LINE_SCORE_ON = 78;
constexpr int16_t SHOW_TIMER = 60, BREAK_TIMER = 90;
constexpr uint16_t ACTION_GONE = 100;

bool runner_still_out_there(const Actor* r) {
    const ActorMotion& m = *r->motion;
    if (m.action == RUNNER_WALKING_OFF || m.action == RUNNER_OFF_FIELD) return false;
    return (m.base_code & 1) || m.base_code == 8;
}

}  // namespace

uint32_t play_waits_for_speech() { return game_mode == GM_NETWORK || tape_state == TAPE_PLAYING ? 0 : 1; }

void set_half_break_timer() { play_state_timer = program_state == PS_TWO_HUMANS ? BREAK_TIMER : 0; }

void show_runs_scored() {
    play_state_timer = SHOW_TIMER;
    post_event_next(EV_LINE_SCORE_ON);
    run_commentary_script(26, &commentary_clip_ring);
    play_commentary_clips();
    play_state = 6;
}

int play_still_moving() {
    if (strikes == 3 && batter_actor) {
        const uint16_t a = batter_actor->motion->action;
        if (a == 198 || a == 66 || a == 164 || a == 187) return 1;
    }
    for (Actor* r : runner_slots)
        if (r && runner_still_out_there(r)) return 1;
    return 0;
}

uint8_t board_situation;
int32_t ball_holder_marker_angle;

void resolve_end_of_play() {
    batter_choice_armed = 1;
    ball_view_state = 1;
    count_double_play();
    note_pitcher_change();
    if (match_in_play()) {
        if (play_record.runs != 0) {
            show_runs_scored();
        } else if (batter_actor && batter_actor->motion->action == ACTION_GONE) {
            play_state = 9;
        } else if (ball_off_field()) {
            if (play_record.caught_fly || (play_record.bunt && strikes == 3))
                play_state = 9;
            else
                camera_to_pitch_view();
        } else if (!camera_at_preset(0) && !camera_at_preset(1)) {
            camera_to_pitch_view();
        }
    } else if (game_mode == GM_DERBY) {
        if (derby_outs == 0) {
            if (batter_actor) batter_actor->motion->action = ACTION_GONE;
            play_state = 9;
        } else if (!camera_at_preset(0)) {
            camera_to_pitch_view();
        }
    } else if (game_mode == GM_BATTING_PRACTICE) {
        if (!camera_at_preset(0)) play_state = 9;
    }
    const PlayRecord& p = play_record;
    at_bat_continues = p.runs != 0 && p.stealers[0] != NO_PLAYER && !(p.bunt && p.in_play) && !p.walk &&
                               !p.batter_outs && !p.strikeout && !hit_by_pitch && !p.caught_fly && !p.in_play
                           ? 1
                           : 0;
    if (match_in_play() && play_state != 23) record_play_statistics();
}
