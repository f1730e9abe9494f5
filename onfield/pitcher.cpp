/*
 * Runs the pitcher frame by frame, from waiting on the mound through choosing, winding up and
 * delivering to catching the return ball or picking off a runner. pitcher_update switches on his
 * motion action, and events carry him from one action to the next. Actions it does not handle go
 * to fielder_update, which is how he joins a play as an ordinary fielder. end_of_play_reset and
 * ball_to_pitcher bring him and the ball back for the next pitch. The steps share the ball's
 * action, play_phase and the idle flag and counter.
 */
#include "onfield/pitcher.h"

#include "engine/platform/pads.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/sound.h"
#include "foundation/sprites.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/layout.h"
#include "match/pitch_meter.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/catcher.h"
#include "onfield/count.h"
#include "onfield/cues.h"
#include "onfield/events.h"
#include "onfield/fielder.h"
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
#include "onfield/throws.h"

// The first twelve entries are three poses for each of the four sprite classes, the last four one
// mound-view set per class; stance_set does the indexing.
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
// The low and high bounds are the centre less and plus the radius, 513 - 108 = 405 and 513 + 108 =
// 621, so a change to one has to reach the others.
constexpr int16_t MOUND = 513, MOUND_RADIUS = 108, MOUND_RISE = 10, MOUND_LOW = 405, MOUND_HIGH = 621;

constexpr uint16_t HOLDING = 69, PITCH_RELEASED = 71, ABOUT_TO_WALK = 82, ANIMATING = 84, SHOWN_STILL = 86;
constexpr uint16_t CHOOSING = 90, WINDING_UP = 91, SET_FOR_METER = 92, METER = 97, CATCHING_BACK = 150;
constexpr uint16_t TO_HOLDING = 223, HOLDING_AFTER_CATCH = 89, THROW_MOTION = 169, ABOUT_TO_THROW = 203;
// METER_AWAY is written to the meter's actor, so it does not clash with the pitcher's own action
// 82.
constexpr uint16_t GOING_HOME = 67, DERBY_PANEL_UP = 192, METER_AWAY = 82;
constexpr GameEvent EV_PITCH_CALLED = 52, EV_ON_THE_WAY = 55, EV_RELEASE_PITCH = 70, EV_METER_PRESSED = 74;
constexpr GameEvent EV_METER_DELIVERY = 75, EV_CATCHER_SET = 76, EV_PITCH_CHOSEN = 77, EV_BATTER_READY = 89;
constexpr GameEvent EV_PITCHER_SET = 92, EV_PICKOFF = 96, EV_WINDUP_DONE = 99, EV_METER_SET = 100;
constexpr GameEvent EV_CATCHER_HAS_BALL = 105, EV_GLOVE_CLOSES = 106, EV_CATCH_BACK_ENDS = 107, EV_STRIKEOUT = 109;
constexpr GameEvent EV_AFTER_PITCH = 111, EV_FOLLOW_DONE = 113, EV_STRIKEOUT_SHOWN = 132, EV_VIEW_SET = 147;
constexpr uint8_t ANIM_AFTER_PITCH = 24, ANIM_USER_WINDUP = 23, ANIM_USER_WINDUP_ON = 33, ANIM_STRIKEOUT = 36;
constexpr uint8_t ANIM_NOD = 39, ANIM_SHAKE = 40;
constexpr uint32_t BUTTON_0 = 1u << 0, PITCH_BUTTON = 1u << 10, RIGHT = 1u << 25, UP = 1u << 26, LEFT = 1u << 27;
constexpr uint32_t DOWN = 1u << 28;
constexpr int PITCHING_VIEW = 1, HIGH_CENTRE = 8, OVERHEAD = 10;
constexpr int16_t PLAY_STATE_PITCH = 23, PLAY_STATE_PITCH_B = 24, STEP_OFF = 30, CATCH_BACK_REACH = 120;
constexpr int32_t SFX_GLOVE = 3;

bool set_loaded(int set) { return set >= 0 && set < SPRITE_SETS && sprite_sets[set].loaded != 0; }

bool user_pitches() { return program_state == PS_HUMAN_FIELDS || program_state == PS_TWO_HUMANS; }

// The pitcher's sets seen from the mound are loaded only while the one human
// pitches and in pitching practice; two humans watch from behind the plate.
bool mound_view_sets() { return program_state == PS_HUMAN_FIELDS || game_mode == GM_PITCHING_PRACTICE; }

bool count_empty() { return balls == 0 && strikes == 0; }

void raise_warm_up(PitchingLine* line) {
    if (line && line->warm_up < WARM) ++line->warm_up;
}

}  // namespace

// In the derby and batting practice the fielding pad comes back null, so its users must test it,
// as pressed_bits does. Either output pointer may be null when the caller wants just one pad.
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

// Does nothing once a game has three outs. In the derby and the practices the outs are not looked
// at and the fielders are left where they are.
void end_of_play_reset() {
    if (!pitcher_actor || (!is_derby_or_practice() && outs >= 3)) return;
    if (!is_derby_or_practice()) {
        reset_fielders_to_positions();
        post_event_next(EV_FIELDERS_RESET);
        settle_runners_left_between_bases();
    }
    ActorMotion& p = *pitcher_actor->motion;
    // on_mound_step counts these frames down before the computer or a practice pitcher delivers.
    p.sub_state = PITCH_WAIT_FRAMES;
    set_actor_position(ball_actor, MOUND, ball_actor->motion->y, MOUND);
    // Near the centre he is placed on it and stopped; farther off he walks back under action 227.
    // In both cases the ball counts as his at once, even while he is still walking.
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
    ball_phase = BALL_PHASE_WITH_PITCHER;
    play_phase = 0;
    reset_runner_flags();
}

// With runners still going, the computer's pitcher holds the ball and the play goes on; when a
// user pitches, the play ends at once.
void ball_to_pitcher() {
    if (game_mode == GM_FIELDING_PRACTICE || !pitcher_actor) return;
    give_ball_to(pitcher_actor);
    ball_owner_role = ROLE_PITCHER;
    ball_phase = BALL_PHASE_WITH_PITCHER;
    if (user_pitches() || !runners_running())
        end_play_now();
    else
        hold_ball(pitcher_actor);
}

namespace {

uint32_t pressed_bits(const Pad* pad) { return pad ? pad->pressed : 0; }

bool may_pitch_now() { return play_state == PLAY_STATE_PITCH || play_state == PLAY_STATE_PITCH_B; }

uint16_t ball_state() { return ball_actor->motion->action; }

// Action 39: on the mound between pitches.
void on_mound_step(Actor* p, Pad* fielding, Pad* batting) {
    ActorMotion& m = *p->motion;
    pitcher_idle_step();
    ball_actor->motion->action = BALL_WITH_PITCHER;
    const bool practice_pitches = game_mode == GM_DERBY || game_mode == GM_BATTING_PRACTICE;
    // The practice pitcher delivers when the wait runs out or when the batter presses up. The wait
    // stands still while the derby panel is up.
    if (practice_pitches && camera_at_preset(BATTING_VIEW) && play_state == PLAY_STATE_PITCH) {
        const bool panel_up = derby_status_actor && derby_status_actor->motion->action == DERBY_PANEL_UP;
        if (ball_state() == BALL_WITH_PITCHER && !panel_up && m.sub_state > 0) --m.sub_state;
        if ((pressed_bits(batting) & UP) || m.sub_state == 0) pitcher_start_delivery();
    } else if (user_pitches() || game_mode == GM_PITCHING_PRACTICE) {
        // A user's pitcher does not count frames; he goes on to the choice of pitch as soon as the
        // view, the ball and the batter are in place.
        if (!event_is_set(EV_ON_THE_WAY) && (camera_at_preset(PITCHING_VIEW) || camera_at_preset(BATTING_VIEW)) &&
            ball_state() == BALL_WITH_PITCHER && !line_score_showing() && may_pitch_now() && batter_actor &&
            batter_actor->motion->action != OFF_FIELD) {
            m.action = CHOOSING;
            post_event_next(EV_CATCHER_SET);
        }
    } else if (!event_is_set(EV_ON_THE_WAY) && camera_at_preset(BATTING_VIEW) && !line_score_showing() &&
               !batter_adjusting() && may_pitch_now()) {
        if (m.sub_state > 0) --m.sub_state;
        // The count rests at 0 until the batter's ready event is set, so the delivery may come
        // later than the wait.
        if (m.sub_state == 0 && outs < 3 && event_is_set(EV_BATTER_READY)) pitcher_start_delivery();
    }
    if (ball_state() == BALL_WITH_PITCHER)
        pickoff_step(p, fielding);
    else if (ball_in_glove_range(p))
        ball_actor->motion->action = BALL_WITH_PITCHER;
}

// Action 90: the user chooses a pitch from the repertoire.
void choosing_step(Actor* p, Pad* fielding) {
    ActorMotion& m = *p->motion;
    pitcher_idle_step();
    // Cleared on each frame of choosing, so the last pitch's type cannot carry over.
    pitch_request.type = PITCH_NONE_CHOSEN;
    // Tried before the choice because the directions serve both: with button 0 held they name a
    // base, alone they name a pitch.
    if (pickoff_step(p, fielding)) return;
    const uint32_t pr = pressed_bits(fielding);
    const int slot = pr & UP ? 0 : pr & RIGHT ? 1 : pr & DOWN ? 2 : pr & LEFT ? 3 : -1;
    if (slot < 0) {
        pickoff_step(p, fielding);
        return;
    }
    pitch_request.type = pitch_repertoire[slot];
    m.action = WINDING_UP;
    post_event_next(EV_PITCH_CHOSEN);
    uint8_t animation = 0;
    if (program_state == PS_HUMAN_FIELDS || game_mode == GM_PITCHING_PRACTICE) {
        if (game_options.signals) animation = slot == catcher_sign ? ANIM_NOD : ANIM_SHAKE;
    } else {
        // With two humans the gesture is drawn at random, 0 to 50 for a shake and 51 to 99 for a
        // nod, and tells nothing about the pitch chosen.
        animation = rand16() % 100 < 51 ? ANIM_SHAKE : ANIM_NOD;
    }
    if (animation) {
        start_pitcher_sequence(p, animation, 0);
        // Makes pitcher_idle_step play this sequence to its end during the next action instead of
        // putting him back in the stance.
        pitcher_idle_flag(m) = 1;
    }
}

// Watches for the return ball after the pitch. A catch on its path leads to action 150. Once the
// camera has left the views listed below he becomes a fielder, since pitcher_update has no case
// for action 131 and passes it to fielder_update.
void released_step(Actor* p) {
    ActorMotion& m = *p->motion;
    if (p->sequence->animation == ANIM_STRIKEOUT) post_event_next(EV_STRIKEOUT_SHOWN);
    if (event_is_set(EV_AFTER_PITCH))
        start_pitcher_sequence(p, ANIM_AFTER_PITCH, 0);
    else if (event_is_set(EV_PITCH_CALLED))
        pitcher_follow_through();
    step_sequence(p);
    const int16_t reach =
        program_state == PS_HUMAN_FIELDS || game_mode == GM_PITCHING_PRACTICE ? CATCH_BACK_REACH : 60;
    const uint8_t catch_animation = pitcher_catch_animation();
    if (can_catch_on_path(catch_animation, m.x, 48, m.z, reach, 36, p)) {
        m.action = CATCHING_BACK;
        start_actor_sequence(catch_animation, p, 1);
    } else if (!camera_at_preset(BATTING_VIEW) && !camera_at_preset(PITCHING_VIEW) && !camera_at_preset(HIGH_CENTRE) &&
               !camera_at_preset(OVERHEAD) && !camera_moving_to_preset(HIGH_CENTRE) &&
               !camera_moving_to_preset(OVERHEAD)) {
        m.action = STANDING;
        // The plate lies towards the origin, so taking 30 off both axes moves him from the mound
        // towards it.
        m.x = static_cast<int16_t>(m.x - STEP_OFF);
        m.z = static_cast<int16_t>(m.z - STEP_OFF);
        face_the_play(p);
    }
}

// Unless event 92 ends the play, the delivery gives way to the strikeout animation, to the
// after-pitch animation once the catcher has the ball or the batter is hit, or to the
// follow-through when the pitch is called. When one human fields alone, a strikeout takes the
// ordinary after-pitch animation.
void delivering_step(Actor* p) {
    ActorMotion& m = *p->motion;
    pitcher_idle_reset();
    step_sequence(p);
    if (event_is_set(EV_PITCHER_SET)) {
        end_play_now();
    } else if (!event_is_set(EV_STRIKEOUT) || program_state == PS_HUMAN_FIELDS) {
        if (!event_is_set(EV_CATCHER_HAS_BALL) && !hit_by_pitch && !event_is_set(EV_STRIKEOUT)) {
            if (event_is_set(EV_PITCH_CALLED)) pitcher_follow_through();
        } else {
            m.action = PITCH_RELEASED;
            start_pitcher_sequence(p, ANIM_AFTER_PITCH, 0);
        }
    } else {
        start_pitcher_sequence(p, ANIM_STRIKEOUT, 0);
        m.action = PITCH_RELEASED;
    }
}

void catching_back_step(Actor* p, Pad* fielding) {
    ActorMotion& m = *p->motion;
    step_sequence(p);
    if (event_is_set(EV_GLOVE_CLOSES) ||
        ball_reaches_fielder(static_cast<int16_t>(m.x - 120), static_cast<int16_t>(m.z - 120), p->sequence->animation)) {
        // The catch test can hold for several frames; checking the ball's action first keeps the
        // sound from repeating.
        if (ball_state() != BALL_WITH_PITCHER) play_sfx(SFX_GLOVE, 0, 0);
        ball_actor->motion->action = BALL_WITH_PITCHER;
        stop_actor(ball_actor);
        if (no_runner_moving()) play_phase = 0;
    }
    if (event_is_set(EV_CATCH_BACK_ENDS)) {
        set_actor_position(p, MOUND, 0, MOUND);
        ball_to_pitcher();
    }
    if (ball_state() == BALL_WITH_PITCHER) pickoff_step(p, fielding);
}

}  // namespace

// One frame of the pitcher. The release event is served before the switch, so the pitch leaves
// whatever action he is in, and the mound height is set last because the steps above may have
// moved him.
void pitcher_update(Actor* p) {
    Pad* fielding = nullptr;
    Pad* batting = nullptr;
    get_player_pads(&fielding, &batting);
    if (event_is_set(EV_RELEASE_PITCH)) fetch_and_release_pitch(p);
    ActorMotion& m = *p->motion;
    switch (m.action) {
        case ON_MOUND:
            on_mound_step(p, fielding, batting);
            break;
        case GOING_HOME:
            step_sequence(p);
            if (!arrived(p) && !event_is_set(EV_VIEW_SET)) {
                straight_step_shown(p);
                break;
            }
            // Runs on the first frame after arrival: stopping him clears the velocity, so the
            // event is not posted again while later frames renew the stance.
            if (!velocity_is_zero(p)) {
                post_event_next(EV_PITCHER_SET);
                snap_to_target(p);
                stop_actor(p);
            }
            pitcher_take_stance(p);
            if (ball_in_glove_range(p) && ball_catchable_now(p) && ball_state() != BALL_WITH_PITCHER)
                ball_actor->motion->action = BALL_WITH_PITCHER;
            if (!event_is_set(EV_ON_THE_WAY) && !runners_running()) end_play_now();
            break;
        case HOLDING:
            if (!runners_running()) {
                end_play_now();
            } else {
                decide_run_or_throw(p);
                step_sequence(p);
            }
            break;
        case PITCH_RELEASED:
            released_step(p);
            break;
        case ABOUT_TO_WALK:
            if (game_mode == GM_BATTING_PRACTICE) {
                end_play_now();
                pitcher_take_stance(p);
            } else {
                m.action = GOING_HOME;
                pose_for_run(p, 0);
                pitcher_idle_reset();
            }
            break;
        case ANIMATING:
            step_sequence(p);
            break;
        case SHOWN_STILL:
            set_actor_frame(p, 21, 0, 0, 1, 0);
            break;
        case CHOOSING:
            choosing_step(p, fielding);
            break;
        case WINDING_UP:
            pitcher_idle_step();
            if (event_is_set(EV_WINDUP_DONE)) {
                m.action = METER;
                start_pitcher_sequence(p, runners_on_count() > 0 ? ANIM_USER_WINDUP_ON : ANIM_USER_WINDUP, 0);
            }
            pickoff_step(p, fielding);
            break;
        case SET_FOR_METER:
            step_sequence(p);
            // A pickoff takes precedence: leaving here keeps the meter events from starting a
            // delivery after he has turned to throw.
            if (pickoff_step(p, fielding)) break;
            if (event_is_set(EV_METER_SET)) {
                if (!count_empty() && (program_state == PS_HUMAN_FIELDS || program_state == PS_HUMAN_BATS ||
                                       program_state == PS_TWO_HUMANS))
                    cue_commentary(SCRIPT_PITCH_CALL);
                start_pitcher_sequence(p, runners_on_count() > 0 ? ANIM_STRETCH : ANIM_PRACTICE_DELIVERY, 0);
                pitcher_ready(p);
            }
            if (event_is_set(EV_METER_DELIVERY)) {
                start_pitcher_sequence(p, ANIM_DELIVERY, 0);
                pitcher_ready(p);
            }
            break;
        case METER:
            step_sequence(p);
            draw_overlay_box(0, 0, pitch_meter_actor, 0, 0);
            if (pressed_bits(fielding) & PITCH_BUTTON) {
                post_event_next(EV_METER_PRESSED);
                m.action = SET_FOR_METER;
                if (runners_on_count() == 0) start_pitcher_sequence(p, ANIM_USER_WINDUP, 0);
            }
            pickoff_step(p, fielding);
            break;
        case DELIVERING:
            delivering_step(p);
            break;
        case CATCHING_BACK:
            catching_back_step(p, fielding);
            break;
        case FOLLOWING_THROUGH:
            step_sequence(p);
            if (event_is_set(EV_FOLLOW_DONE)) m.action = STANDING;
            if (!camera_at_preset(BATTING_VIEW) && !camera_at_preset(PITCHING_VIEW)) m.action = STANDING;
            break;
        case TO_HOLDING:
            m.action = HOLDING_AFTER_CATCH;
            break;
        case BACK_TO_MOUND:
            // Posted on each frame of the walk; on_mound_step holds the next pitch back while it
            // is set.
            post_event_next(EV_ON_THE_WAY);
            straight_step(p);
            if (arrived(p) || event_is_set(EV_VIEW_SET)) {
                snap_to_target(p);
                stop_actor(p);
                m.action = ON_MOUND;
                pitcher_idle_reset();
                pitcher_idle_step();
            } else {
                step_sequence(p);
            }
            break;
        default:
            fielder_update(p);
            break;
    }
    mound_height(p);
}

// Returns 1 when he has turned from the pitch to a runner, so the caller must not go on to a
// delivery. The base comes from the pad when a user pitches and from a script for the computer.
// BASE_PITCHER means that no throw was asked for, and then a steal of home is the one thing that
// draws him off.
int pickoff_step(Actor* p, Pad* pad) {
    ActorMotion& m = *p->motion;
    int base = BASE_PITCHER;
    if (user_pitches()) {
        if (!(camera_at_preset(BATTING_VIEW) || camera_at_preset(PITCHING_VIEW)) || play_state != PLAY_STATE_PITCH)
            return 0;
        if (pad && (pad->current & BUTTON_0)) {
            // On the frame button 0 goes down, directions already held count; after that a
            // direction has to be newly pressed, so holding both does not ask for a throw on every
            // frame.
            const uint32_t w = pad->pressed & BUTTON_0 ? pad->current : pad->pressed;
            const int direction = w & DOWN ? 2 : w & LEFT ? 3 : w & UP ? 0 : w & RIGHT ? 1 : -1;
            if (direction >= 0) base = direction_to_base(p, direction);
        }
    } else if (program_state == PS_HUMAN_BATS) {
        // The first pickoff throw below sets phase 2; while that lasts, decide_run_or_throw picks
        // the play instead of the script.
        if (play_phase == 2) {
            base = 5;
        } else {
            switch (run_pickoff_script()) {
                case 2: base = BASE_FIRST; break;
                case 3: base = BASE_SECOND; break;
                case 5: base = BASE_THIRD; break;
                default: base = BASE_PITCHER; break;
            }
        }
    }
    if (base == BASE_PITCHER) {
        if (!frame_steal_of_home()) return 0;
        if (ball_state() == BALL_WITH_PITCHER && m.action != DELIVERING) {
            m.action = TO_HOLDING;
            if (pitch_meter_actor) pitch_meter_actor->motion->action = METER_AWAY;
        }
        post_event_next(EV_PICKOFF);
        return 1;
    }
    if (base == 5) {
        if (decide_run_or_throw(p) != 1) return 0;
        post_event_next(EV_PICKOFF);
        return 1;
    }
    // Opens the pickoff once: with play_phase at 2, a further throw leaves the record and the
    // coverage as they are. pickoff_throw_running relies on kept15.
    if (play_phase == 0) {
        play_phase = 2;
        play_record.kept15 = 1;
        set_base_coverage(1);
    }
    if (program_state == PS_HUMAN_BATS) {
        RunnersByBase runners{};
        steal_candidates(&runners);
        choose_throw(&runners, p);
    }
    throw_keeping_pose(p, base, 1);
    if (pitch_meter_actor) pitch_meter_actor->motion->action = METER_AWAY;
    post_event_next(EV_PICKOFF);
    return 1;
}

int pickoff_throw_running() {
    if (!play_record.kept15 || !pitcher_actor) return 0;
    const uint16_t a = pitcher_actor->motion->action;
    return a == THROW_MOTION || a == ABOUT_TO_THROW ? 1 : 0;
}

// Saves the sprite set and frame around set_up_throw and puts them back, so setting up the throw
// does not change his picture.
void throw_keeping_pose(Actor* fielder, int base, uint32_t frame) {
    const uint8_t set = fielder->render->sprite_set, shown = fielder->render->frame;
    set_up_throw(fielder, base, frame);
    fielder->render->sprite_set = set;
    fielder->render->frame = shown;
    ball_owner_role = ROLE_PITCHER;
}

// An odd base_code counts as on the move. Runners off the field or walking off are passed over,
// and the batter counts while his action is 165.
int runners_running() {
    if (batter_actor && batter_actor->motion->action == BATTER_RUNS) return 1;
    for (const Actor* r : runner_slots) {
        if (!r) continue;
        const ActorMotion& m = *r->motion;
        if (m.action != OFF_FIELD && m.action != WALKING_OFF && (m.base_code & 1)) return 1;
    }
    return 0;
}

// Behind the plate, class 2 with pose 1 reads entry 2 * 3 + 1 = 7, set 52; from the mound, class 2
// with pose 0 reads entry 12 + 2 = 14, set 56. The cap keeps class 3 with a higher pose inside the
// table.
uint8_t stance_set(int which) {
    const int k = pitcher_sprite_class();
    int entry = mound_view_sets() ? 12 + k + which : k * 3 + which;
    if (entry > 15) entry = 15;  // the pitching view's sets are used with pose 0
    return pitcher_stance_sets[entry];
}

void pitcher_take_stance(Actor* pitcher) {
    set_actor_frame(pitcher, stance_set(0), runners_on_count() > 0 ? FRAME_SET_POSITION : 0, 0, 1, 0);
    set_pitcher_mirror(pitcher);
}

void set_pitcher_mirror(Actor* pitcher) { pitcher->motion->mirror = pitcher_throws_left() ? 0 : 1; }

// The set is written before and after start_actor_sequence, so it stands whatever set that call
// leaves behind.
void start_pitcher_sequence(Actor* pitcher, uint8_t animation, int which) {
    const uint8_t set = stance_set(which);
    pitcher->sequence->sprite_set = set;
    start_actor_sequence(animation, pitcher, 1);
    pitcher->sequence->sprite_set = set;
    pitcher->render->sprite_set = set;
}

// Holds the stance and counts frames while the flag is 0, and plays a sequence while it is 1,
// until event 112 resets both. Idle sequences start just in the batting view with the computer
// pitching; otherwise he keeps the stance.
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
            // Sets 45 to 48 are the third pose of classes 0 to 3, so the loaded one tells which
            // pair of animations fits. With none loaded he stays in the stance and the search is
            // repeated next frame.
            if (!set_loaded(45 + i)) continue;
            const uint8_t animation = looks_random.next() % 100 < 51 ? PAIRS[i][0] : PAIRS[i][1];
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

// Chooses the animation and hands over to pitcher_ready. In a game against a human batter that is
// 34 with runners on, and otherwise a draw: 42 for 0 to 50, 41 for 51 to 99.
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

// Marks the delivery as begun, after which a steal of home no longer changes his action in
// pickoff_step. The steal and hit-and-run scripts run here when a human fields alone, before the
// base occupancy is noted.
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

// A user's pitcher keeps his delivery animation, and in pitching practice he becomes a fielder at
// once. For the computer the side of the target decides: x 4 with z -4 picks 43, while x 0 with z
// 0 picks 44.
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

// The class 0 sets and the mound-view sets take 31; behind the plate class 1 takes 127 and the
// rest 128.
uint8_t pitcher_catch_animation() {
    if (set_loaded(55) || set_loaded(56) || set_loaded(21) || set_loaded(22) || set_loaded(57)) return 31;
    return set_loaded(49) ? 127 : 128;
}

int line_score_showing() {
    if (game_mode == GM_PITCHING_PRACTICE || game_mode == GM_DERBY || game_mode == GM_BATTING_PRACTICE) return 0;
    return line_score_actor && line_score_actor->motion->action != OFF_FIELD ? 1 : 0;
}

// Called once a pitch in a game. The current pitcher climbs from any level up to 8, the others of
// both teams just from levels 1 to 7, so a man at 0 stays there until he pitches. Skipping the
// current line in the loop keeps it from rising twice.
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
    // The first view stands beyond the mound, for a human who fields alone; the second stands
    // behind the plate, on the far side of the origin.
    const CameraView v = from_mound ? CameraView{1300, 450, 1300, 13, 225, 0, 30} : CameraView{-500, 300, -500, 10, 45, 0, 60};
    if (at_once)
        camera_set(v.x, v.y, v.z, v.pitch, 0, v.yaw, 0, v.roll, 0, v.fov, 0);
    else
        camera_move_towards(v.x, v.y, v.z, v.pitch, v.yaw, v.roll, v.fov, 25, 0, 1200, 90, 2, 120, 90, 1, 0);
}

// The height falls evenly from 10 at the centre to 0 at the radius: at distance 54 it is 54 * 10 /
// 108 = 5. The box test spares the distance for positions that cannot be on the mound. Both the
// true and the shown height are overwritten, so a height set earlier in the frame does not last.
void mound_height(Actor* pitcher) {
    ActorMotion& m = *pitcher->motion;
    int16_t y = 0;
    if (m.x >= MOUND_LOW && m.x <= MOUND_HIGH && m.z >= MOUND_LOW && m.z <= MOUND_HIGH) {
        const int32_t d = distance_2d(static_cast<int16_t>(m.x - MOUND), static_cast<int16_t>(m.z - MOUND));
        if (d < MOUND_RADIUS) y = static_cast<int16_t>((MOUND_RADIUS - d) * MOUND_RISE / MOUND_RADIUS);
    }
    m.y = m.shown_y = y;
}
