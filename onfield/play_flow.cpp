/*
 * Runs the game between pitches as a state machine: play_flow_step acts on play_state once per
 * call, and a change of state takes effect on the next call. A new batter goes through 14 to 17
 * into 23, where a play's end is awaited; from there the flow leads through 6, 9 or 12 back to 21,
 * which sets up the next pitch. A side change runs 2, 5, 1, and the game's end 10, 11. The states
 * share play_state_timer, so the step that enters a timed state must load it first.
 */
#include "onfield/play_flow.h"

#include "engine/platform/io.h"
#include "foundation/flm.h"
#include "foundation/options.h"
#include "foundation/sound.h"
#include "foundation/sprites.h"
#include "foundation/stream.h"
#include "foundation/stream_hold.h"
#include "frontend/derby.h"
#include "league/match_stats.h"
#include "match/commentary.h"
#include "match/game_frame.h"
#include "match/match_driver.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/actor_pass.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/cues.h"
#include "onfield/events.h"
#include "onfield/helpers.h"
#include "onfield/pitcher.h"
#include "onfield/random.h"
#include "onfield/script_builtins.h"
#include "onfield/scripts.h"
#include "onfield/side_change.h"

int16_t play_state;
// Its meaning depends on the state: a countdown in most, the position along the camera path in 7,
// and a count upwards in 17.
int16_t play_state_timer;
uint32_t half_inning_over;
uint32_t game_over;
// Set by resolve_end_of_play, then read in state 9 to keep the count and the batter, and in state
// 21 to skip the new batter's set-up. State 23 clears it again.
uint8_t at_bat_continues;
uint32_t pitcher_intro_pending;
uint16_t pitch_count;
uint8_t batter_choice_armed;
uint8_t manual_fielding;
uint16_t ball_view_state;
int32_t outs_on_play;
int32_t play_phase;

uint8_t board_situation;
int32_t ball_holder_marker_angle;

namespace {

constexpr uint8_t CAMERA_SPEED_SMOOTH = 2;
constexpr GameEvent EV_LINE_SCORE_ON = 78, EV_LINE_SCORE_OFF = 79, EV_COUNT_CHANGED = 81, EV_NEW_BATTER = 83,
                    EV_HOME_RUN = 90, EV_END_OF_PLAY = 152, EV_INTRO_OVER = 157, EV_DUE_UP_NOW = 158,
                    EV_DUE_UP_NEXT = 159, EV_CELEBRATION = 164, EV_RUN_PENDING = 166;
constexpr int ROLE_INNING_OVERLAY = 24, ROLE_DUE_UP = 42;
constexpr uint16_t ACTION_GONE = 100, DERBY_PANEL_UP = 192;
constexpr int SFX_CHEERS = 14, SFX_BOOS = 15;
constexpr int16_t SHOW_TIMER = 60, BREAK_TIMER = 90;

// The frame's whole ticks; the countdowns run on them.
int16_t ticks;

// Null when the role has no entry, no slot, or no actor in the slot, so callers must test the
// result.
Actor* role_actor(int role) {
    const ActorRoleEntry* e = actor_role(role);
    return e && e->global ? *e->global : nullptr;
}

// A countdown's mark fires once: in the frame the timer comes down to it or past it.
bool mark(int16_t before, int16_t after, int16_t at) { return before > at && after <= at; }

// Speech as the flow sees it: absent while its waits would split machines apart.
AudioStream* speech() { return play_waits_for_speech() ? speech_stream : nullptr; }
// With no stream to wait for this is true at once, which keeps network games and tape playback
// moving on the timers alone.
bool speech_quiet() {
    AudioStream* s = speech();
    return !s || (!stream_is_active(s) && !stream_is_playing(s));
}
// An active stream is not done, whatever is left of it. Otherwise up to ms of buffered speech may
// remain; with playing_counts, a stream that has stopped playing passes too, whatever its buffer
// holds.
bool speech_nearly_done(int32_t ms, bool playing_counts) {
    AudioStream* s = speech();
    if (!s) return true;
    if (stream_is_active(s)) return false;
    return (playing_counts && !stream_is_playing(s)) || stream_buffered_ms(s) <= ms;
}

// A run waiting to be counted is not counted: in this frame's list or the next.
void cancel_pending_run() {
    clear_event_both(EV_RUN_PENDING);
    pending_run = PendingRun{NO_PLAYER, 0, 0};
}

// Picks the way into a half: the opening flight before the first half of a full game, a timed
// break in state 4, or straight on to 21.
void half_start() {
    ball_view_state = 1;
    ball_phase = 0;
    outs_on_play = 0;
    batter_choice_armed = 1;
    const bool full_game = game_mode == GM_SEASON || game_mode == GM_EXHIBITION || game_mode == GM_NETWORK;
    const bool in_play = match_in_play();
    if (in_play && inning == 1 && half_inning == 0 && full_game) {
        pitch_count = 0;
        strikes = balls = outs = 0;
        if (game_options.camera_speed != CAMERA_SPEED_SMOOTH) set_start_camera();
        pitcher_intro_pending = 1;
        // State 7 reads the timer as a path position, so the flight must start from 0.
        play_state_timer = 0;
        play_state = 7;
        return;
    }
    if (in_play && inning == 1 && half_inning == 1 && full_game) pitcher_intro_pending = 1;
    // After a side change the timer holds what set_half_break_timer left: 90 with two humans,
    // which leads to the break, or 0 otherwise, which skips it.
    if (play_state_timer > 0 && in_play) {
        play_state = 4;
        set_half_break_timer();
    } else {
        play_state = 21;
    }
}

void side_retired() {
    post_event_next(EV_INTRO_OVER);
    at_bat_continues = 0;
    count_double_play();
    if (Actor* a = role_actor(ROLE_INNING_OVERLAY)) a->motion->action = ACTION_GONE;
    // The between-innings words speak of the half to come.
    const uint8_t side = batting_side, half = half_inning, inn = inning;
    // Moves side, half and inning on for the commentary call alone. After the second half of
    // inning 3 it sees inning 4, first half; the saved values then come back, because the
    // statistics below still belong to the side that just batted.
    batting_side ^= 1;
    half_inning ^= 1;
    if (half_inning == 0 && inning < 255) ++inning;
    comment_between_innings();
    batting_side = side;
    half_inning = half;
    inning = inn;
    post_event_next(EV_COUNT_CHANGED);
    post_event_next(EV_LINE_SCORE_ON);
    TeamGameRecord& rec = team_game_records[batting_side & 1];
    rec.left_on_base = static_cast<uint8_t>(rec.left_on_base + count_runners_on());
    record_play_statistics();
    // This route reaches the next batter without passing state 9, so the batting order and the
    // count are moved on here. The outs stay up until side_change_show clears them.
    batting_order_next();
    pitch_count = 0;
    strikes = balls = 0;
    cancel_pending_run();
    play_state_timer = SHOW_TIMER;
    play_state = 5;
}

// Counts down from 60 with two marks on the way. With 3 ticks a frame, the step from 15 to 12
// passes 14 and clears the field; the step from 6 to 3 passes 4 and moves the camera.
void side_change_show() {
    const int16_t before = play_state_timer;
    play_state_timer = static_cast<int16_t>(play_state_timer - ticks);
    if (mark(before, play_state_timer, 14)) {
        post_event_next(EV_LINE_SCORE_OFF);
        teams_leave_field();
        cancel_pending_run();
        outs = 0;
        pitch_camera(1);
    }
    if (mark(before, play_state_timer, 4)) {
        camera_move_to(1450, 250, 1450, 349, 0, static_cast<int16_t>(looks_random.next() % 100), 0, 0, 0, 45);
        if (match_in_play()) post_event_next(EV_DUE_UP_NEXT);
    }
    // The timer may run on below zero while speech finishes; the next half starts once at most
    // 1500 ms are left to hear.
    if (play_state_timer < 0 && speech_nearly_done(1500, true)) {
        half_inning_over = 1;
        set_half_break_timer();
        play_state = 1;
    }
}

// Flies the camera along the path, one point per call, with the timer as the position. At any
// camera speed but smooth the flight is skipped.
void opening_flight() {
    const CameraPath& path = program_state == PS_HUMAN_FIELDS ? fielding_side_opening : batting_side_opening;
    if (game_options.camera_speed != CAMERA_SPEED_SMOOTH) {
        play_state_timer = 2;
        play_state = 8;
        return;
    }
    const int32_t last = path.frames;
    if (play_state_timer <= last) {
        const CameraPathPoint p = camera_path_point(play_state_timer, path);
        camera_set(p.x, p.y, p.z, p.pitch, p.pitch_frac, p.yaw, 0, 0, 0, p.fov, 0);
        // The step is in 256ths of a tick. With 2 ticks, fraction 128 and speed 3, it is 640, and
        // 1920 >> 8 moves the position by 7; the remainder is dropped.
        const int32_t step = physics_step.ticks * 256 + physics_step.fraction;
        play_state_timer = static_cast<int16_t>(play_state_timer + (path.speed * step >> 8));
        return;
    }
    // The position can step past the end, so the camera is set once more on the exact last point.
    const CameraPathPoint p = camera_path_point(last, path);
    camera_set(p.x, p.y, p.z, p.pitch, 0, p.yaw, 0, 0, 0, p.fov, 0);
    play_state_timer = 2;
    play_state = 8;
}

// State 13 does not go through resolve_end_of_play, so the ball's return, the statistics and the
// check for the end of the game are done here.
void home_run_aftermath() {
    if (match_in_play() && batting_side_favoured()) {
        comment_add_clip(2661 + commentary_random.range(4));
        play_commentary_clips();
        start_video_board_animation(next_video_board_animation());
    }
    if (ball_actor) ball_actor->motion->action = BALL_WITH_PITCHER;
    ball_to_pitcher();
    record_play_statistics();
    if (game_over_check_a()) {
        play_state = 10;
        game_over = 1;
    } else {
        play_state = 20;
    }
}

void new_batter() {
    setup_new_batter();
    reset_play_record();
    at_bat_continues = 0;
    // The preference is read again for each new batter, so a change made during an at-bat takes
    // effect with the next one.
    manual_fielding = prefs_head.auto_fielding ? 0 : 1;
    play_state_timer = 0;
    const bool in_play = match_in_play();
    if (in_play || game_mode == GM_DERBY) {
        if (batter_actor) batter_actor->motion->action = ACTION_GONE;
        post_event_next(EV_NEW_BATTER);
        stream_hold_reset();
        announce_batter();
        // Holds state 15 for 30 ticks; in other modes the timer stays 0 and only speech can hold
        // it.
        play_state_timer = 30;
    }
    if (in_play && pitcher_actor) pitcher_actor->motion->sub_state = 100;
    play_state = 15;
}

// Chooses between the derby panel, the same batter and a new one. When the at-bat continues,
// new_batter is skipped, so the play record must be reset here.
void back_to_the_pitch() {
    camera_to_pitch_view();
    if (game_mode == GM_DERBY) {
        if (derby_status_actor) derby_status_actor->motion->action = DERBY_PANEL_UP;
        play_state = 19;
    } else if (at_bat_continues) {
        reset_play_record();
        play_state = 23;
    } else {
        play_state = 14;
    }
}

bool runner_still_out_there(const Actor* r) {
    const ActorMotion& m = *r->motion;
    if (m.action == RUNNER_WALKING_OFF || m.action == RUNNER_OFF_FIELD) return false;
    // Odd codes lie between bases: 3 counts as still out there, 4 does not. Code 8 is the one even
    // code that counts.
    return (m.base_code & 1) || m.base_code == 8;
}

}  // namespace

uint32_t play_waits_for_speech() {
    return game_mode == GM_NETWORK || tape_state == TAPE_PLAYING ? 0 : 1;
}

void set_half_break_timer() { play_state_timer = program_state == PS_TWO_HUMANS ? BREAK_TIMER : 0; }

// Loads the timer for state 6, which takes the line score down at 10 and goes on to state 9 below
// zero.
void show_runs_scored() {
    play_state_timer = SHOW_TIMER;
    post_event_next(EV_LINE_SCORE_ON);
    run_commentary_script(26, &commentary_clip_ring);
    play_commentary_clips();
    play_state = 6;
}

// Keeps the play open while a runner is between bases or, after a third strike, while the batter
// is still in one of four actions.
int play_still_moving() {
    if (strikes == 3 && batter_actor) {
        const uint16_t a = batter_actor->motion->action;
        if (a == 198 || a == 66 || a == 164 || a == 187) return 1;
    }
    for (Actor* r : runner_slots)
        if (r && runner_still_out_there(r)) return 1;
    return 0;
}

// Expects play_state to be 23 on entry. A branch that finishes with the batter moves it to 6 or 9;
// if it stays 23, the same batter gets the next pitch.
void resolve_end_of_play() {
    batter_choice_armed = 1;
    ball_view_state = 1;
    count_double_play();
    note_pitcher_change();
    if (match_in_play()) {
        // Runs are tested first, so a scoring play shows the line score even if the batter is
        // gone; state 6 leads to 9 anyway.
        if (play_record.runs != 0) {
            show_runs_scored();
        } else if (batter_actor && batter_actor->motion->action == ACTION_GONE) {
            play_state = 9;
        } else if (ball_off_field()) {
            // A ball off the field ends the at-bat if it was caught or was a bunt with three
            // strikes; otherwise just the view returns.
            if (play_record.caught_fly || (play_record.bunt && strikes == 3))
                play_state = 9;
            else
                camera_to_pitch_view();
        } else if (!camera_at_preset(0) && !camera_at_preset(1)) {
            camera_to_pitch_view();
        }
    } else if (game_mode == GM_DERBY) {
        if (derby_outs_left == 0) {
            if (batter_actor) batter_actor->motion->action = ACTION_GONE;
            play_state = 9;
        } else if (!camera_at_preset(0)) {
            camera_to_pitch_view();
        }
    } else if (game_mode == GM_BATTING_PRACTICE) {
        if (!camera_at_preset(0)) play_state = 9;
    }
    const PlayRecord& p = play_record;
    // True when the runs came from stealing alone and the batter's turn is undecided. A steal of
    // home on a pitch that is neither a walk nor a strikeout gives 1, so the batter keeps his
    // count after the line score.
    at_bat_continues = p.runs != 0 && p.stealers[0] != NO_PLAYER && !(p.bunt && p.in_play) && !p.walk &&
                               !p.batter_outs && !p.strikeout && !hit_by_pitch && !p.caught_fly && !p.in_play
                           ? 1
                           : 0;
    // While the state is still 23 the at-bat goes on, so its statistics wait until a play ends it.
    if (match_in_play() && play_state != 23) record_play_statistics();
}

void play_flow_step() {
    // Taken before the switch because the countdown helpers read this shared value.
    ticks = frame_ticks();
    switch (play_state) {
        case 1: half_start(); break;
        case 2: side_retired(); break;
        // The break ends when both the time and the speech are over, and the due-up card is then
        // put away.
        case 4:
            play_state_timer = static_cast<int16_t>(play_state_timer - ticks);
            if (play_state_timer < 0 && speech_quiet()) {
                if (Actor* due_up = role_actor(ROLE_DUE_UP)) {
                    hide_actor(due_up);
                    due_up->motion->action = ACTION_GONE;
                }
                play_state = 21;
            }
            break;
        case 5: side_change_show(); break;
        case 6: {
            const int16_t before = play_state_timer;
            play_state_timer = static_cast<int16_t>(play_state_timer - ticks);
            if (mark(before, play_state_timer, 10)) post_event_next(EV_LINE_SCORE_OFF);
            if (play_state_timer < 0) play_state = 9;
            break;
        }
        case 7: opening_flight(); break;
        case 8:
            play_state_timer = static_cast<int16_t>(play_state_timer - ticks);
            if (play_state_timer < 0 || game_options.camera_speed != CAMERA_SPEED_SMOOTH) {
                if (match_in_play()) post_event_next(EV_DUE_UP_NOW);
                play_state_timer = BREAK_TIMER;
                play_state = 4;
            }
            break;
        case 9:
            ball_view_state = 1;
            batter_choice_armed = 1;
            // The order and count move on unless runs came in by stealing in mid at-bat.
            if (match_in_play() && !at_bat_continues) {
                batting_order_next();
                pitch_count = 0;
                strikes = balls = 0;
            }
            if (!match_in_play() && game_mode == GM_DERBY) derby_advance_count();
            play_state = 21;
            break;
        case 10:
            count_double_play();
            record_play_statistics();
            teams_leave_field();
            comment_postgame();
            camera_move_to(-450, 300, -450, 10, 0, 45, 0, 0, 0, 60);
            play_state_timer = SHOW_TIMER;
            play_state = 11;
            break;
        case 11:
            // Counts calls here, not ticks, so 60 calls pass before speech is looked at.
            if (play_state_timer > 0)
                --play_state_timer;
            else if (speech_quiet())
                half_inning_over = 1;
            break;
        case 12:
            // Passing false means a stopped stream is not enough: its buffer must also be down to
            // 650 ms.
            if (play_record.batter_reached && speech_nearly_done(650, false)) {
                play_sfx(match_in_play() && batting_side_favoured() ? SFX_CHEERS : SFX_BOOS, 0, 0);
                post_event_next(EV_CELEBRATION);
                play_state = 13;
            }
            break;
        case 13: home_run_aftermath(); break;
        case 14: new_batter(); break;
        case 15:
            if (play_state_timer != 0) {
                play_state_timer = static_cast<int16_t>(play_state_timer - physics_step.ticks);
                // Clamped because the test below is for exactly 0; an overshoot from 1 to -1 would
                // otherwise fail it for that frame.
                if (play_state_timer < 0) play_state_timer = 0;
            }
            if (play_state_timer == 0 && (!speech() || !stream_is_active(speech()))) {
                stream_hold_begin();
                const uint32_t changed = cpu_bullpen_check();
                // A pending introduction is kept; the bullpen check can add one but not cancel it.
                if (!pitcher_intro_pending) pitcher_intro_pending = changed;
                play_state = 16;
            }
            break;
        case 16:
            // With no file open there is nothing to wait for. The hold begun in state 15 ends once
            // the loads are finished.
            if (!multi_load_file || IO_PollAsync(multi_load_file)) {
                finish_pending_loads();
                stream_hold_end();
                if (pitcher_intro_pending) {
                    pitcher_intro_pending = 0;
                    cue_pitcher_commentary();
                }
                play_state_timer = 0;
                play_state = 17;
            }
            break;
        case 17: {
            play_state_timer = static_cast<int16_t>(play_state_timer + ticks);
            AudioStream* s = speech();
            // Speech may not have started yet when this state begins, so silence counts only after
            // 60 ticks. Without a stream the batter steps in at once.
            const bool done = !s ||
                              (!stream_is_playing(s) && !stream_is_active(s) && play_state_timer >= 60);
            if (done) {
                if (batter_actor) batter_into_box_ready(batter_actor);
                if (match_in_play()) cue_batter_intro();
                post_event_next(EV_INTRO_OVER);
                play_state = 23;
            }
            break;
        }
        case 19:
            if (!derby_status_actor || derby_status_actor->motion->action != DERBY_PANEL_UP) play_state = 14;
            break;
        case 20:
            if (speech_quiet()) play_state = 9;
            break;
        case 21: back_to_the_pitch(); break;
        case 22:
            if (!play_still_moving()) {
                // Set before the call, since resolve_end_of_play takes 23 to mean that no branch
                // has moved the flow on.
                play_state = 23;
                resolve_end_of_play();
            }
            break;
        case 23:
            at_bat_continues = 0;
            // Tested before the end-of-play event, so a home run takes its own route when both are
            // set in one frame.
            if (event_is_set(EV_HOME_RUN) && !is_derby_or_practice()) {
                ball_view_state = 3;
                play_state = 12;
            } else if (event_is_set(EV_END_OF_PLAY)) {
                if (play_still_moving())
                    play_state = 22;
                else
                    resolve_end_of_play();
            }
            break;
        default: break;  // 24: the practice loop drives the pitches
    }
}
