/*
 * Runs the batter from his stance to a swing, bunt or take, turns a contact into a launched ball
 * and hands him over to a runner slot. batter_update branches on his action number; the step
 * functions move him on by writing the next action, and many of them wait for an event first. A
 * swing or bunt goes through try_contact to compute_contact, which fills contact_result, and then
 * to hit_ball_into_play. start_play_after_contact launches the same result a second time, so
 * contact_result must stay untouched between the two. Camera moves after the hit and the fungo of
 * fielding practice are handled here too.
 */
#include "onfield/batting.h"

#include <algorithm>

#include "engine/platform/pads.h"
#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/sound.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/commentary.h"
#include "match/banners.h"
#include "match/game_frame.h"
#include "match/layout.h"
#include "match/match_queries.h"
#include "onfield/actor_pass.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/cues.h"
#include "onfield/events.h"
#include "onfield/field_helpers.h"
#include "onfield/field_view.h"
#include "onfield/fielding.h"
#include "onfield/flight.h"
#include "onfield/helpers.h"
#include "onfield/interception.h"
#include "onfield/launch.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/pitch.h"
#include "onfield/pitcher.h"
#include "onfield/play_flow.h"
#include "onfield/random.h"
#include "onfield/scripts.h"
#include "frontend/derby.h"
#include "onfield/sequence.h"
#include "onfield/side_change.h"
#include "onfield/walls.h"

// Set once the batter has gone for a live pitch by swinging, squaring or bunting; a swing checked
// early enough clears it again. The third strike reads it to tell a pitch he took from one he went
// for.
uint8_t batter_offered;
uint8_t ball_batted;
// The fielder picked for the ball, null after a foul. set_ball_holder writes him and his role
// together; a write to one alone would let the camera choice go by another man's role.
Actor* ball_holder;
uint8_t ball_holder_role = NO_HOLDER_ROLE;

uint32_t swing_tick;
uint32_t contact_tick;
// A one-shot flag: batter_update clears it as it takes it, so each crossing is tested against the
// batter's body once.
uint8_t plate_cross_new;
// Spent by a swing at a pitch in flight and given back by a quick check, which limits the human to
// one full swing at a pitch.
uint8_t swing_allowed;
uint8_t bunt_contact;
uint16_t batter_idle_delay;
int32_t batter_contact_bonus;
int32_t batter_power_bonus;
uint32_t flight_flags;

namespace {

constexpr uint16_t OFF_FIELD = 100, WALKING_OFF = 66;
constexpr uint16_t RUN_TO_NEXT_BASE = 79;
constexpr uint16_t CATCHER_HAS_PITCH = 208, PITCHER_DELIVERING = 126;

constexpr GameEvent EV_LEAVE_FIELD = 55, EV_PITCH_RELEASED = 25, EV_BALL_HIT = 52, EV_SWING_END = 68,
                    EV_FUNGO_CONTACT = 71, EV_NEXT_FUNGO = 72, EV_BACK_TO_READY = 80, EV_CONTACT_MADE = 82,
                    EV_BATTER_READY = 86, EV_HIDE_BATTING_HELP = 87, EV_BATTER_SET = 89, EV_WALL_AFTER_BOUNCE = 102,
                    EV_TAKE_DONE = 118, EV_RECOVER_DONE = 114, EV_SQUARED = 115, EV_PULLED_BACK = 116,
                    EV_BUNT_MID = 117, EV_STRIKEOUT_DONE = 119, EV_HIT_BY_PITCH_DONE = 122, EV_IDLE_DONE = 145,
                    EV_CAMERA_READY = 147, EV_STRIDE = 150, EV_RUNNER_FROM_BATTER = 155, EV_SWING = 156,
                    EV_PLAY_AFTER_CONTACT = 163, EV_FIELDERS_REACT = 170;

constexpr uint8_t ANIM_STANCE = 15, ANIM_TAKE = 16, ANIM_STRIKEOUT = 17, ANIM_HIT_BY_PITCH = 20, ANIM_FUNGO = 22,
                  ANIM_STRIDE = 2, ANIM_SWING_LOW = 3, ANIM_RECOVER = 6, ANIM_SQUARE = 7, ANIM_PULL_BACK = 8,
                  ANIM_BUNT_HIGH = 9, ANIM_PULL_BACK_HIGH = 10, ANIM_BUNT_HIGH_TO_MID = 11, ANIM_BUNT_MID_TO_LOW = 12,
                  ANIM_PULL_BACK_LOW = 13, ANIM_BUNT_LOW_TO_MID = 14, ANIM_STRIDE_END = 120, ANIM_TO_DUGOUT = 117;
constexpr uint8_t BATTER_WALK_SET = SET_WALK, BATTER_WALK_FRAME = 8;

constexpr uint32_t BUTTON_BUNT = 1u << 1, BUTTON_SWING = 1u << 11;
constexpr int BATTING_VIEW = 0, PITCHING_VIEW = 1, SIDE_VIEW = 8;
constexpr int16_t PLAY_UNDER_WAY = 23;
constexpr uint8_t SKILL_T_BALL = 1, SKILL_FARM = 2, SKILL_SHOW = 3;


struct HitBox {
    int8_t x_near, y_low, x_far, y_high;
};
// Each body class has a lower box and one that starts where it ends, such as heights 10 to 40 and
// 40 to 58 for class 0. The x values are counted from a point 26 inches to the side of the batter.
constexpr HitBox HIT_BOXES[2][4] = {
    {{28, 10, 42, 40}, {24, 10, 38, 46}, {23, 10, 39, 38}, {25, 9, 38, 33}},
    {{18, 40, 36, 58}, {17, 46, 37, 64}, {13, 38, 37, 58}, {18, 33, 38, 50}},
};

// Each family: its three pitching-view sets and its behind-view set; its idle pair.
struct BatterFamily {
    uint8_t pitching[3];
    uint8_t behind;
    uint8_t idle[2];
};
constexpr BatterFamily FAMILIES[4] = {
    {{SET_OBTAA, SET_OBTAB, SET_OBTAC}, SET_DBTAA, {18, 19}},
    {{SET_OBTBA, SET_OBTBB, SET_OBTBC}, SET_DBTBA, {111, 112}},
    {{SET_OBTCA, SET_OBTCB, SET_OBTCC}, SET_DBTCA, {113, 114}},
    {{SET_OBTDA, SET_OBTDB, SET_OBTDC}, SET_DBTDA, {115, 116}},
};

bool loaded(int set) { return set >= 0 && set < SPRITE_SETS && sprite_sets[set].loaded != 0; }

int loaded_family() {
    for (int f = 0; f < 4; ++f) {
        const BatterFamily& fam = FAMILIES[f];
        if (loaded(fam.behind) || loaded(fam.pitching[0]) || loaded(fam.pitching[1]) || loaded(fam.pitching[2]))
            return f;
    }
    return 0;
}

bool pitching_view_set(uint8_t set) {
    for (const BatterFamily& f : FAMILIES)
        for (uint8_t s : f.pitching)
            if (s == set) return true;
    return false;
}

bool behind_view_set(uint8_t set) {
    for (const BatterFamily& f : FAMILIES)
        if (f.behind == set) return true;
    return false;
}

bool camera_in_batting_view() { return camera_at_preset(BATTING_VIEW) || camera_at_preset(PITCHING_VIEW); }

bool human_played() {
    return program_state == PS_HUMAN_BATS || program_state == PS_HUMAN_FIELDS || program_state == PS_TWO_HUMANS;
}

bool human_bats() {
    return game_mode == GM_DERBY || game_mode == GM_BATTING_PRACTICE || program_state == PS_HUMAN_BATS ||
           program_state == PS_TWO_HUMANS;
}

bool pitch_live() {
    if (game_mode == GM_FIELDING_PRACTICE) return false;
    return (catcher_actor && catcher_actor->motion->action == CATCHER_HAS_PITCH) || pitch_in_flight();
}

uint8_t batting_skill() {
    return side0_batting() ? game_options.batter_skill_1 : game_options.batter_skill_2;
}

uint16_t& timer_of(Actor* a) { return a->motion->sub_state; }
uint8_t& swing_ticks_of(Actor* a) { return a->motion->bat_flags[BAT_SWING_TICKS]; }

// A countdown by this frame's ticks that stops at 0, however many ticks pass.
void count_down(uint16_t* timer, int16_t ticks) {
    *timer = ticks >= *timer ? 0 : static_cast<uint16_t>(*timer - ticks);
}

// A countdown start that is never below 0.
uint16_t countdown_start(int32_t ticks) { return static_cast<uint16_t>(ticks < 0 ? 0 : ticks); }

Pad* batting_pad() {
    Pad* pad = nullptr;
    get_player_pads(nullptr, &pad);
    return pad;
}
bool held(const Pad* pad, uint32_t bit) { return pad && (pad->current & bit); }
bool pressed(const Pad* pad, uint32_t bit) { return pad && (pad->pressed & bit); }

int body_class(const Actor* batter) {
    const uint16_t id = batter->motion->player_id;
    const int c = id == NO_PLAYER ? 0 : (player_of(id).bytes[3] >> 3) & 7;
    return c >= 1 && c <= 3 ? c : 0;
}

// This is more than a change of picture: a batter who is out stays in his box until the camera has
// left the batting views, so some path has to start this move.
void first_base_view() {
    if (program_state == PS_HUMAN_FIELDS)
        camera_move_to(1300, 450, 1300, 13, 0, 225, 0, 0, 0, 30);
    else
        camera_move_to(-500, 300, -500, 10, 0, 45, 0, 0, 0, 60);
}

void start_batter_animation(Actor* batter, uint8_t animation) {
    batter->sequence->sprite_set = batter_sprite_set(0);
    start_actor_sequence(animation, batter, 1);
    batter->render->sprite_set = batter->sequence->sprite_set;
}

void animate(Actor* batter) { step_sequence(batter); }

// height is 0, 1 or 2 and is added to ANIM_SWING_LOW, giving 3, 4 or 5; a height of 3 would run
// into ANIM_RECOVER.
void start_swing(Actor* batter, int height) {
    batter->motion->action = 85;
    swing_tick = match_ticks;
    play_sfx(0, 0, 0);
    post_event_next(EV_SWING);
    start_batter_animation(batter, static_cast<uint8_t>(ANIM_SWING_LOW + height));
}

void start_stride(Actor* batter) {
    start_batter_animation(batter, ANIM_STRIDE);
    batter->motion->action = 83;
    swing_ticks_of(batter) = 0;
    post_event_next(EV_STRIDE);
}

void swing_recover(Actor* batter) {
    batter->motion->action = 153;
    start_batter_animation(batter, ANIM_RECOVER);
}

// Action 162 lasts no longer than the next update, which resets the stance there and falls through
// to 17, the ready state.
void batter_back_to_ready(Actor* batter) {
    post_event_next(EV_BACK_TO_READY);
    batter->motion->action = 162;
}

// Times the computer's swing by the pitch. With pitch_ticks at 30 he waits 19 ticks in action 215
// and strides after that. At 11 or below the wait is 0 and the stride starts at once with
// pitch_ticks - 6 on its timer, so 9 leaves 3 ticks to the swing and 6 or less leaves none.
void cpu_swing_timer(Actor* batter) {
    timer_of(batter) = countdown_start(pitch_ticks - 11);
    if (timer_of(batter) != 0) {
        batter->motion->action = 215;
        return;
    }
    timer_of(batter) = countdown_start(pitch_ticks - 6);
    start_stride(batter);
}

// The batter's sets: he goes off the field and his look passes to a runner.
void send_out_batter_to_dugout(Actor* runner) {
    if (program_state != PS_HUMAN_FIELDS && game_mode != GM_DERBY) first_base_view();
    post_event_next(EV_LEAVE_FIELD);
    leave_field(runner);
}

void batter_leaves_box(Actor* batter) {
    batter->motion->action = 198;
    if (runners_settled(0)) first_base_view();
}

void batter_out_or_ready(Actor* batter) {
    if (play_record.caught_fly) {
        batter_leaves_box(batter);
        record_out(1, batter->motion->x, batter->motion->y, batter->motion->z, 1, batter);
    } else {
        batter_back_to_ready(batter);
    }
}

// allow is 0 from the states that follow a swing or a pulled-back bunt. Only a human side's batter
// who did not offer at the pitch can stay for the strikeout animation in action 164; the others
// leave the box directly.
void strike_three_reaction(Actor* batter, uint32_t allow) {
    if (program_state != PS_HUMAN_BATS && program_state != PS_TWO_HUMANS) {
        batter_leaves_box(batter);
        return;
    }
    if (allow && !batter_offered && rand_range(100) < 100) {
        start_batter_animation(batter, ANIM_STRIKEOUT);
        batter->motion->action = 164;
        return;
    }
    batter_leaves_box(batter);
}

}  // namespace

void apply_batter_side(Actor* batter) {
    if (game_mode == GM_FIELDING_PRACTICE && game_options.view == 0 && game_options.practice_position == 0) {
        batter->motion->mirror = camera_heading() >= 91 ? 0 : 1;
        return;
    }
    batter->motion->mirror = static_cast<uint8_t>(1 - bats_left_of(batter));
}

namespace {

void hit_by_pitch_test(Actor* batter) {
    ActorMotion& m = *batter->motion;
    if (m.action == 165) return;
    const int c = body_class(batter);
    const bool left = bats_left_of(batter) != 0;
    const bool side_view = camera_at_preset(PITCHING_VIEW);
    for (const auto& boxes : HIT_BOXES) {
        const HitBox& b = boxes[c];
        int32_t x0, x1;
        // The left-handed box is the mirror image. For class 0 and a batter at x 0 the lower box
        // runs from 2 to 16 when he bats right and from -16 to -2 when he bats left.
        if (!left) {
            x0 = m.x - 26 + b.x_near;
            x1 = m.x - 26 + b.x_far;
        } else {
            x0 = m.x + 26 - b.x_far;
            x1 = m.x + 26 - b.x_near;
        }
        int32_t y0 = b.y_low, y1 = b.y_high;
        // In the pitching view the boxes move 8 inches across and 7 up, so that right-handed box
        // becomes -6 to 8 across and 17 to 47 high.
        if (side_view) {
            const int32_t shift = left ? 8 : -8;
            x0 += shift;
            x1 += shift;
            y0 += 7;
            y1 += 7;
        }
        const PlatePoint& p = plate_crossing_point;
        if (p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1) {
            play_sfx(15, 0, 0);
            start_batter_animation(batter, ANIM_HIT_BY_PITCH);
            m.action = 165;
            hit_by_pitch = 1;
            if (!is_derby_or_practice()) first_base_view();
            count_double_play();
            return;
        }
    }
}

// Plays small idle movements between pitches. The delay falls by 1 per call whatever the frame's
// ticks, and at 0 one of the family's two idles starts; the delay then rests at 0 until
// EV_IDLE_DONE restarts stance and delay. Once a pitch is coming or the meter is up, a running
// idle is cut short so that he is back in his stance.
void batter_idle_step(Actor* batter) {
    const bool meter_up = pitch_meter_actor && pitch_meter_actor->render->visible;
    if ((pitcher_actor && pitcher_actor->motion->action == PITCHER_DELIVERING) || pitch_in_flight() || meter_up) {
        if (batter_adjusting()) batter_idle_timer();
        return;
    }
    if (batter_idle_delay != 0) {
        if (--batter_idle_delay == 0) {
            const BatterFamily& f = FAMILIES[loaded_family()];
            const uint8_t animation = looks_random.range(100) > 50 ? f.idle[1] : f.idle[0];
            start_actor_sequence(animation, batter, 1);
        }
        return;
    }
    if (event_is_set(EV_IDLE_DONE)) batter_idle_timer();
}

void ready_step(Actor* batter) {
    // Tested before human_bats, which is true in every derby and would make a computer hitter wait
    // for a pad.
    if (is_derby_mode()) {
        if (event_is_set(EV_PITCH_RELEASED)) cpu_swing_timer(batter);
        return;
    }
    if (human_bats()) {
        batter_idle_step(batter);
        if (!camera_at_preset(BATTING_VIEW) || play_state != PLAY_UNDER_WAY) return;
        const Pad* pad = batting_pad();
        if (pressed(pad, BUTTON_SWING) && swing_allowed) {
            if (pitch_in_flight()) swing_allowed = 0;
            // At SKILL_SHOW the press starts the stride and the release swings; at the other
            // skills the press swings at once, at middle height.
            if (batting_skill() == SKILL_SHOW)
                start_stride(batter);
            else
                start_swing(batter, 1);
        } else if (pressed(pad, BUTTON_BUNT) && swing_allowed && game_mode != GM_DERBY) {
            start_batter_animation(batter, ANIM_SQUARE);
            batter->motion->action = 159;
        } else if (pitch_crossed_plate && pitch_in_flight()) {
            start_batter_animation(batter, ANIM_TAKE);
            batter->motion->action = 75;
        }
        return;
    }
    if (!event_is_set(EV_PITCH_RELEASED)) return;
    // The script is asked in the frame of the release only, since both answers leave action 17:
    // for 215 or 83 on a swing, for 75 on a take.
    if (batter_script_swings(batter))
        cpu_swing_timer(batter);
    else
        batter->motion->action = 75;
}

void stride_step(Actor* batter, int16_t ticks) {
    post_event_next(EV_BATTER_SET);
    animate(batter);
    if (strikes >= 3) {
        strike_three_reaction(batter, 1);
        return;
    }
    if (!human_bats() || is_derby_mode()) {
        uint16_t& t = timer_of(batter);
        // A value of 100 or more is cut to 0, so he swings in this same frame rather than standing
        // in his stride.
        if (t >= 100) t = 0;
        count_down(&t, ticks);
        if (t == 0) start_swing(batter, 1);
    } else {
        const Pad* pad = batting_pad();
        if (!held(pad, BUTTON_SWING)) {
            // The cursor's height picks the swing: 29 and up is high, 22 to 28 middle, below 22
            // low. A missing cursor reads as 0 and gives the low swing.
            const int16_t y = batting_cursor_actor ? batting_cursor_actor->motion->shown_y : 0;
            start_swing(batter, y > 28 ? 2 : y < 22 ? 0 : 1);
        } else if (catcher_actor && catcher_actor->motion->action == CATCHER_HAS_PITCH) {
            start_batter_animation(batter, ANIM_STRIDE_END);
            batter->motion->action = 153;
        }
    }
    // Counts how long the stride lasted, the frame of the release included, since start_swing has
    // already run by now. compute_contact turns it into strength at SKILL_SHOW; the stop at 25
    // keeps the byte from wrapping.
    uint8_t& s = swing_ticks_of(batter);
    const int32_t n = s + (ticks > 0 ? ticks : 0);
    s = static_cast<uint8_t>(n > 25 ? 25 : n);
}

void swing_step(Actor* batter) {
    animate(batter);
    const bool may_check = game_mode != GM_DERBY && game_mode != GM_BATTING_PRACTICE &&
                           game_mode != GM_PITCHING_PRACTICE && program_state != PS_HUMAN_FIELDS;
    if (human_bats() && !is_derby_mode() && may_check && pressed(batting_pad(), BUTTON_SWING)) {
        batter_back_to_ready(batter);
        // A second press checks the swing. Up to 4 ticks after its start the offer is withdrawn
        // and he may swing again; from 5 on he still returns to ready, but batter_offered stays
        // set.
        if (match_ticks - swing_tick < 5) {
            swing_allowed = 1;
            batter_offered = 0;
        }
        return;
    }
    if (pitch_live()) batter_offered = 1;
    if (event_is_set(EV_SWING_END)) {
        swing_recover(batter);
        return;
    }
    if (!try_contact(batter, 0)) return;
    // A ball off the field posts the follow-up at once and he finishes the swing in 199. A fair
    // one goes to 154 and then 187, where the same event waits for contact_settled.
    if (ball_off_field()) {
        post_event_now(EV_PLAY_AFTER_CONTACT);
        batter->motion->action = 199;
    } else {
        batter->motion->action = 154;
    }
}

void batter_runs_when_view_clear(Actor* batter) {
    // Action 190 brings him back here each frame until the camera is at rest outside the batting
    // views; only then does the event go out.
    if (camera_in_batting_view() || camera_moving) {
        batter->motion->action = 190;
        return;
    }
    post_event_now(EV_RUNNER_FROM_BATTER);
}

void pull_back(Actor* batter, uint8_t animation) {
    start_batter_animation(batter, animation);
    batter->motion->action = 160;
}

void bunt_step(Actor* batter) {
    ActorMotion& m = *batter->motion;
    post_event_next(EV_BATTER_SET);
    const int height = m.action - 156;  // 0 low, 1 middle, 2 high
    static constexpr uint8_t PULL[3] = {ANIM_PULL_BACK_LOW, ANIM_PULL_BACK, ANIM_PULL_BACK_HIGH};
    if (strikes >= 3) {
        pull_back(batter, PULL[height]);
        return;
    }
    animate(batter);
    if (camera_at_preset(BATTING_VIEW) && pressed(batting_pad(), BUTTON_BUNT)) {
        pull_back(batter, PULL[height]);
        return;
    }
    // The bat follows the cursor one height per frame, with dead spots against flicker: at exactly
    // 28 both low and middle stay as they are, and at 38 both middle and high. A cursor jump from
    // low to 45 goes through middle and takes two frames.
    const int16_t y = batting_cursor_actor ? batting_cursor_actor->motion->shown_y : 27;
    if (height == 0 && y > 28) {
        start_batter_animation(batter, ANIM_BUNT_LOW_TO_MID);
        m.action = 157;
    } else if (height == 1 && y >= 39) {
        start_batter_animation(batter, ANIM_BUNT_HIGH);
        m.action = 158;
    } else if (height == 1 && y < 28) {
        start_batter_animation(batter, ANIM_BUNT_MID_TO_LOW);
        m.action = 156;
    } else if (height == 2 && y < 38) {
        start_batter_animation(batter, ANIM_BUNT_HIGH_TO_MID);
        m.action = 157;
    }
    if (!try_contact(batter, 1)) return;
    // The height is taken from the action again, as the bat may have moved this frame after height
    // was read.
    pull_back(batter, PULL[(m.action - 156) % 3]);
    // 161 replaces the 160 set by pull_back: its end leads to 187 and on to the run, where 160
    // would send him back to ready.
    if (human_played()) m.action = 161;
}

// Fielding practice: the fungo hit towards the practised position.
void fungo_hit() {
    Actor* ball = ball_actor;
    ActorMotion& b = *ball->motion;
    ball_put_in_play();
    chosen_fielder_role = NO_FIELDER_ROLE;
    set_actor_position(ball, 0, 36, 0);
    const uint8_t position = game_options.practice_position;
    const int16_t sx = role_home_spots_x[position + 1], sz = role_home_spots_z[position + 1];
    const int32_t d = approx_distance(sx, sz);
    // The upward speed grows with the distance: a spot 1500 away gives 15 to 22, one nearer than
    // 1201 gives 7 to 14. With 10 the flight figure t is 2560 / 110 = 23 ticks, and the spread r
    // is 276 inches to either side of the spot.
    const int32_t up = (d >= 1201 ? d / 100 : 7) + (rand16() & 7);
    b.vel_y = static_cast<int16_t>(up);
    b.vel_frac_y = 0;
    const int32_t t = up * 256 / 110;
    const int32_t r = t * 12;
    int32_t x = sx, z = sz;
    // Draw until the point is inside the park (and fair unless the catcher is
    // practised); past the cap the ball goes to the spot itself.
    constexpr int FUNGO_TRIES = 64;
    bool found = false;
    for (int i = 0; i < FUNGO_TRIES && r > 0; ++i) {
        x = sx - r + rand16() % (2 * r);
        z = sz - r + rand16() % (2 * r);
        if (beyond_wall(static_cast<int16_t>(x), static_cast<int16_t>(z))) continue;
        if (position != 0 && (x < 0 || z < 0)) continue;
        found = true;
        break;
    }
    if (!found) {
        x = sx;
        z = sz;
    }
    const int32_t tt = t > 0 ? t : 1;
    // These speeds cover the distance in t ticks, in 8.8: 1080 in 23 ticks is 12020, stored as 46
    // whole and 244 parts. The shift rounds down and the mask keeps a positive rest, so negative
    // speeds hold together too: -384 is stored as -2 and 128, which is -1.5.
    const int32_t vx = x * 256 / tt, vz = z * 256 / tt;
    b.vel_x = static_cast<int16_t>(vx >> 8);
    b.vel_frac_x = static_cast<uint16_t>(vx & 0xFF);
    b.vel_z = static_cast<int16_t>(vz >> 8);
    b.vel_frac_z = static_cast<uint16_t>(vz & 0xFF);
    b.action = BALL_BATTED;
    FlightPoint landing, rest, end;
    uint32_t ticks = 0;
    flight_flags = predict_ball_flight(ball, &landing, &rest, &end, &ticks, 1) & FLIGHT_OVER_ON_FLY;
    predict_rest_point(ball);
    set_ball_holder(*actor_role(position + 1)->global);
    post_event_next(EV_BALL_HIT);
    if (game_options.view)
        hit_camera_choice();
    else if (game_options.camera_speed != 2)
        frame_hit_camera(0, 0, 0);
}

void fungo_wait_step(Actor* batter, int16_t ticks) {
    animate(batter);
    if (event_is_set(EV_FUNGO_CONTACT)) {
        fungo_hit();
        batter->motion->action = 88;
        return;
    }
    uint16_t& t = timer_of(batter);
    count_down(&t, ticks);
    if (t != 0) return;
    // Should EV_FUNGO_CONTACT not come before these 30 ticks run out, the animation and the banner
    // start again.
    t = 30;
    start_batter_animation(batter, ANIM_FUNGO);
    show_banner(11, 30, static_cast<int16_t>(scale_x(640) / 2), static_cast<int16_t>(scale_y(400) / 2));
}

void next_fungo(Actor* batter, int16_t ticks) {
    batter_reset();
    batter->motion->action = 86;
    timer_of(batter) = 30;
    set_actor_position(ball_actor, 0, 36, 0);
    ball_actor->motion->action = BALL_HIDDEN;
    fungo_wait_step(batter, ticks);
}

// A free runner slot takes over the batter's look; null when none is free.
Actor* runner_from_batter() {
    if (is_derby_or_practice()) return nullptr;
    for (int i = 0; i < 4; ++i) {
        // OFF_FIELD marks a slot as free. The whole motion is copied and the runner's own fields
        // are then put right, but not the action, so the caller has to give him a new one: a copy
        // still at OFF_FIELD would be taken as free again.
        Actor* r = runner_slots[i];
        if (!r || r->motion->action != OFF_FIELD) continue;
        *r->motion = *batter_actor->motion;
        r->motion->role = ROLE_RUNNER;
        r->sequence->animation = ANIM_NONE;
        r->motion->out = 0;
        r->motion->must_return = 0;
        r->motion->base_code = 0;
        r->motion->start_base_code = 0;
        // The copy brings the batter's swing timer; a new runner has no steal delay.
        r->motion->sub_state = STEAL_DELAY_UNDECIDED;
        clear_runner_slot_bytes(i);
        return r;
    }
    return nullptr;
}

void leave_box_after_out(Actor* batter) {
    // Put out while a runner still ran, he never got the camera's first move: it comes once they settle.
    if (camera_in_batting_view() && !camera_moving && runners_settled(0)) first_base_view();
    if (camera_in_batting_view() || camera_moving) return;
    // With no slot free he stays in 198 and tries again next frame. The copy comes before
    // OFF_FIELD is written, so the runner does not inherit it.
    Actor* r = runner_from_batter();
    if (!r) return;
    batter->motion->action = OFF_FIELD;
    hide_actor(batter);
    send_out_batter_to_dugout(r);
    start_sequence_in_set(r, ANIM_TO_DUGOUT, SET_WALK, SET_WALK, 0);
}

}  // namespace

void set_ball_holder(Actor* fielder) {
    ball_holder = fielder;
    ball_holder_role = fielder ? static_cast<uint8_t>(fielder->motion->role) : NO_HOLDER_ROLE;
}

// The fair quarter is x and z of 0 and above, with first on the x axis and third on the z axis.
// The second point counts as well: a ball landing at (300, 20) whose other point has z -5 is off
// the field.
int ball_off_field() {
    const FlightPoint &l = predicted_landing, &w = predicted_wall_or_rest;
    return l.x < 0 || l.z < 0 || w.x < 0 || w.z < 0 ? 1 : 0;
}

int batter_adjusting() {
    if (!batter_actor) return 0;
    // These numbers are the idle pairs in FAMILIES, so a new pair there has to be added here as
    // well. A missing frame counts as not adjusting, which lets batter_reset restore the stance.
    const uint8_t a = batter_actor->sequence->animation;
    const bool adjusting = a == 18 || a == 19 || (a >= 111 && a <= 116);
    return adjusting && !sequence_frame_missing(batter_actor) ? 1 : 0;
}

// A behind-view set, once loaded, wins over the pitching-view ones whatever the variant; a variant
// outside 0 to 2 is taken as 0.
uint8_t batter_sprite_set(int variant) {
    const int f = loaded_family();
    for (const BatterFamily& fam : FAMILIES)
        if (loaded(fam.behind)) return FAMILIES[f].behind;
    return FAMILIES[f].pitching[variant < 0 || variant > 2 ? 0 : variant];
}

// True only while a hitter not marked as human is up in the derby, not for the derby as a whole.
// The mask keeps the index within 0 to 7.
bool is_derby_mode() { return game_mode == GM_DERBY && human_hitter[derby_hitter & 7] != 1; }

int contact_settled() { return match_ticks - contact_tick > 5 ? 1 : 0; }

void batter_idle_timer() {
    if (batter_actor) start_batter_animation(batter_actor, ANIM_STANCE);
    // Counted in calls of batter_idle_step, so an idle starts 120 calls from here at the earliest.
    batter_idle_delay = static_cast<uint16_t>(120 + looks_random.range(240));
}

void batter_reset() {
    if (!batter_actor) return;
    if (batter_adjusting()) return;
    start_batter_animation(batter_actor, ANIM_STANCE);
    apply_batter_side(batter_actor);
}

void batter_into_box_ready(Actor* batter) {
    snap_to_target(batter);
    stop_actor(batter);
    batter_back_to_ready(batter);
}

int camera_to_pitch_view() {
    if (program_state == PS_HUMAN_BATS || program_state == PS_TWO_HUMANS || game_mode == GM_DERBY ||
        game_mode == GM_BATTING_PRACTICE)
        camera_move_to(-175, 36, -175, -2, 0, 45, 0, 0, 0, 40);
    else if (program_state == PS_HUMAN_FIELDS)
        camera_move_to(1060, 181, 1060, 8, 0, 225, 0, 0, 0, 18);
    post_event_next(EV_CAMERA_READY);
    return 1;
}

// The ball can be struck only while a pitch that has crossed the plate is still live. A bunt
// counts as an offer even when it misses. A return of 1 means that the ball is already launched
// and its flight predicted.
int try_contact(Actor* batter, uint32_t bunt) {
    if (pitch_crossed_plate != 1 || !pitch_live()) return 0;
    if (batter->motion->action == 165) return 0;
    if (bunt) batter_offered = 1;
    if (!compute_contact(batter, bunt)) return 0;
    hit_ball_into_play(batter);
    return 1;
}

int compute_contact(Actor* batter, uint32_t bunt) {
    bunt_contact = static_cast<uint8_t>(bunt);
    const uint16_t id = batter->motion->player_id;
    const uint8_t* rec = id == NO_PLAYER ? nullptr : player_of(id).bytes;
    auto byte = [rec](int i) -> int32_t { return rec ? rec[i] : 0; };
    // The rating is a 16-bit value, high byte first: bytes 1 and 44 make 300. Without a player
    // every byte reads 0 and only the bonus is left.
    const int32_t average = (byte(7) << 8 | byte(8)) + batter_contact_bonus;
    // Miles per hour to inches per tick: 63360 inches in a mile over 3600 seconds of 30 ticks, so
    // 90 mph becomes 52.
    const int32_t pitch_speed = int32_t{released_pitch.mph} * 63360 / 108000;
    const bool human = program_state != PS_HUMAN_FIELDS && game_mode != GM_PITCHING_PRACTICE && !is_derby_mode();
    if (human) {
        const uint8_t skill = batting_skill();
        const PlatePoint& c = plate_crossing_point;
        const ActorMotion* cursor = batting_cursor_actor ? batting_cursor_actor->motion : nullptr;
        int32_t dx = c.x - (cursor ? cursor->shown_x : 0);
        int32_t dy = c.y - (cursor ? cursor->shown_y : 0);
        // The miss is scaled by skill. A pitch 3 across and 2 above the cursor gives 24 and 12 at
        // SKILL_FARM, and 30 and 22 at SKILL_SHOW. SKILL_T_BALL ignores the cursor: only the
        // distance from height 27 counts, times 4, so a pitch at 30 gives 12.
        if (skill == SKILL_T_BALL) {
            dx = 0;
            dy = (c.y - 27) * 4;
        } else if (skill == SKILL_FARM) {
            dx *= 8;
            dy *= 6;
        } else {
            dx *= 10;
            dy *= 11;
        }
        SwingInput in{};
        // The two ticks are now and the start of the swing, which together give the swing's age at
        // contact.
        in.swing_frame = static_cast<int32_t>(match_ticks);
        in.pitch_frame = static_cast<int32_t>(swing_tick);
        in.timing_offset = 5;
        in.timing_window = 2;
        in.contact_rating = average;
        in.ratings[0] = byte(10);
        in.ratings[1] = byte(11);
        in.ratings[2] = byte(12);
        in.bat_speed = byte(9) * 3;
        // At SKILL_SHOW the strength is earned by the length of the stride, held to the last table
        // entry; the other skills draw it at random, from 85 up in the derby and from 70 up
        // elsewhere.
        if (skill == SKILL_SHOW)
            in.strength = STRIDE_QUALITY[std::min<int>(swing_ticks_of(batter), STRIDE_QUALITY_LAST)];
        else if (game_mode == GM_DERBY)
            in.strength = 85 + rand_range(15);
        else
            in.strength = 70 + rand_range(30);
        in.h_miss = dx;
        in.v_miss = dy;
        in.power = pitch_speed;
        in.bunt = static_cast<int32_t>(bunt);
        in.side = bats_left_of(batter) ? 0 : 1;
        player_contact(&in, &contact_result);
    } else {
        CpuSwingInput in{};
        in.hit_rating[0] = in.hit_rating[1] = in.hit_rating[2] = average;
        in.spray_right = byte(13);
        in.spray_middle = byte(14);
        in.rating5 = byte(15);
        in.grounder = byte(10);
        in.liner = byte(11);
        in.rating8 = byte(12);
        in.bat_speed = byte(9) * 3 + batter_power_bonus;
        in.spare = 0;
        in.power = pitch_speed;
        in.kind = is_derby_mode() ? DERBY_SWING : 0;
        in.bunt = static_cast<int32_t>(bunt);
        cpu_contact(&in, &contact_result);
    }
    return contact_result.hit ? 1 : 0;
}

void launch_batted_ball(Actor* ball, uint32_t sound) {
    ActorMotion& b = *ball->motion;
    const PlatePoint& c = plate_crossing_point;
    // The start is the crossing point at each call, so the relaunch at the start of the play
    // repeats the first one as long as contact_result and that point are unchanged.
    set_actor_position(ball, c.x, c.y, c.z);
    b.frac_x = b.frac_y = b.frac_z = 0;
    // Each whole-inch component times 1.5, into 8.8.
    const int32_t v[3] = {contact_result.vx, contact_result.vy, contact_result.vz};
    int16_t* vi[3] = {&b.vel_x, &b.vel_y, &b.vel_z};
    uint16_t* vf[3] = {&b.vel_frac_x, &b.vel_frac_y, &b.vel_frac_z};
    for (int i = 0; i < 3; ++i) {
        // 384 is 1.5 in 8.8: 21 becomes 8064, or 31 whole and 128 parts, which is 31.5. Negative
        // values work the same way, -3 giving -5 and 128, which is -4.5.
        const int64_t scaled = int64_t{v[i]} * 384;
        *vi[i] = static_cast<int16_t>(scaled >> 8);
        *vf[i] = static_cast<uint16_t>(scaled & 0xFF);
    }
    if (sound) {
        crowd_set_level(CROWD_HOLDING, 60, 300, 750);
        play_sfx(1, 0, 0);
    }
    ball_put_in_play();
}

void hit_ball_into_play(Actor* batter) {
    note_runners_on_base();
    contact_tick = match_ticks;
    batter->motion->start_base_code = 0;
    post_event_next(EV_HIDE_BATTING_HELP);
    hide_actor(batting_cursor_actor);
    // Order matters from here. The launch gives the ball the position and speed that the
    // predictions start from, the recording flag is up only around the first prediction, and
    // ball_off_field is asked after both because it reads the predicted points.
    launch_batted_ball(ball_actor, 1);
    ball_batted = 1;
    ball_actor->motion->action = BALL_BATTED;
    FlightPoint landing, rest, end;
    uint32_t ticks = 0;
    // The batted flight is recorded into the ball path, which the play then plays back.
    recording_path = 1;
    flight_flags = predict_ball_flight(ball_actor, &landing, &rest, &end, &ticks, 1) &
                   (FLIGHT_FOUL | FLIGHT_OVER_ON_FLY | FLIGHT_OVER_AFTER_BOUNCE);
    recording_path = 0;
    predict_rest_point(ball_actor);
    ball_has_bounced = 0;
    if (!ball_off_field()) play_record.in_play = 1;
    if (!is_derby_or_practice()) {
        if (ball_off_field()) {
            // A foul has no holder, and in a match start_play_after_contact returns early on that.
            set_ball_holder(nullptr);
        } else {
            set_ball_holder(run_fldrpos_script(0));
            post_event_next(EV_BALL_HIT);
            if (flight_flags & FLIGHT_OVER_AFTER_BOUNCE) post_event_next(EV_WALL_AFTER_BOUNCE);
        }
    }
    if (match_in_play() && !bunt_contact) cue_commentary(19);
    if (game_mode == GM_DERBY) cue_commentary(29);
    post_event_next(EV_CONTACT_MADE);
}

void batter_update(Actor* batter) {
    ActorMotion& m = *batter->motion;
    const int16_t ticks = frame_ticks();
    if (plate_cross_new) {
        plate_cross_new = 0;
        hit_by_pitch_test(batter);
    }
    switch (m.action) {
        case 16:
            hide_actor(batter);
            return;
        case 162:
            batter_reset();
            batter_idle_delay = 30;
            m.action = 17;
            [[fallthrough]];
        case 17:
            if (strikes >= 3) {
                strike_three_reaction(batter, 1);
                break;
            }
            animate(batter);
            post_event_next(EV_BATTER_SET);
            post_event_next(EV_BATTER_READY);
            ready_step(batter);
            break;
        case 75:
            animate(batter);
            if (strikes >= 3) {
                strike_three_reaction(batter, 1);
                break;
            }
            if (game_mode == GM_PITCHING_PRACTICE || game_mode == GM_FIELDING_PRACTICE ||
                program_state == PS_HUMAN_FIELDS) {
                if (ball_actor && ball_actor->motion->action == BALL_WITH_PITCHER) batter_back_to_ready(batter);
            } else if (event_is_set(EV_TAKE_DONE)) {
                // The take is over but the pitch still flies: the event is posted again for the
                // next frame, as otherwise he would stay in 75 with nothing to release him.
                if (pitch_in_flight())
                    post_event_next(EV_TAKE_DONE);
                else
                    batter_back_to_ready(batter);
            }
            break;
        case 82:
            return;
        case 83:
            stride_step(batter, ticks);
            break;
        case 85:
            swing_step(batter);
            break;
        case 153:
            animate(batter);
            // After a miss the recovery is cut off here and he goes back to ready at once. With a
            // batted ball it runs to its end, and he then waits in 200 until the ball leaves that
            // state.
            if (!ball_actor || ball_actor->motion->action != BALL_BATTED) {
                batter_out_or_ready(batter);
                if (m.action != 153) break;
            }
            if (event_is_set(EV_RECOVER_DONE)) {
                if (strikes >= 3)
                    strike_three_reaction(batter, 0);
                else if (ball_actor && ball_actor->motion->action == BALL_BATTED)
                    m.action = 200;
                else
                    batter_back_to_ready(batter);
            }
            break;
        case 154:
            animate(batter);
            if (event_is_set(EV_SWING_END)) m.action = 187;
            break;
        case 187:
            animate(batter);
            if (contact_settled()) {
                if (human_played())
                    batter_runs_when_view_clear(batter);
                else
                    swing_recover(batter);
                post_event_now(EV_PLAY_AFTER_CONTACT);
            }
            break;
        case 190:
            batter_runs_when_view_clear(batter);
            break;
        case 159:
            post_event_next(EV_BATTER_SET);
            animate(batter);
            if (camera_at_preset(BATTING_VIEW) && pressed(batting_pad(), BUTTON_BUNT)) {
                pull_back(batter, ANIM_PULL_BACK);
            } else if (event_is_set(EV_SQUARED)) {
                m.action = 157;
                if (pitch_live()) batter_offered = 1;
            }
            break;
        case 156:
        case 157:
        case 158:
            bunt_step(batter);
            break;
        case 160:
            animate(batter);
            if (event_is_set(EV_PULLED_BACK)) {
                if (strikes >= 3)
                    strike_three_reaction(batter, 0);
                else
                    batter_back_to_ready(batter);
            }
            break;
        case 161:
            animate(batter);
            if (event_is_set(EV_BUNT_MID)) m.action = 187;
            break;
        case 164:
            animate(batter);
            if (event_is_set(EV_STRIKEOUT_DONE)) {
                post_event_next(EV_LEAVE_FIELD);
                batter_leaves_box(batter);
                batter->render->render_kind = 9;
            }
            break;
        case 165:
            animate(batter);
            if (event_is_set(EV_HIT_BY_PITCH_DONE)) {
                if (!is_derby_or_practice()) {
                    post_award_bases();
                } else {
                    hit_by_pitch = 0;
                    batter_back_to_ready(batter);
                    camera_to_pitch_view();
                }
            }
            break;
        case 186:
            animate(batter);
            if (event_is_set(EV_TAKE_DONE)) post_award_bases();
            break;
        case 198:
            // Returns past the mirroring at the end, as his actor may just have been hidden and
            // his look given to a runner.
            leave_box_after_out(batter);
            return;
        case 199:
            animate(batter);
            if (event_is_set(EV_SWING_END)) swing_recover(batter);
            break;
        case 200:
            if (!ball_actor || ball_actor->motion->action != BALL_BATTED) batter_out_or_ready(batter);
            break;
        case 215:
            animate(batter);
            if (strikes >= 3) {
                strike_three_reaction(batter, 1);
                break;
            }
            count_down(&timer_of(batter), ticks);
            if (timer_of(batter) == 0) {
                timer_of(batter) = countdown_start(pitch_ticks - 6);
                start_stride(batter);
            }
            break;
        case 86:
            fungo_wait_step(batter, ticks);
            break;
        case 88:
            animate(batter);
            if (event_is_set(EV_SWING_END)) batter_reset();
            if (event_is_set(EV_NEXT_FUNGO)) m.action = 163;
            break;
        case 163:
            next_fungo(batter, ticks);
            break;
        default:
            batter_walk_off_step(batter);
            return;
    }
    if (m.action != OFF_FIELD && m.action != WALKING_OFF) apply_batter_side(batter);
}

void batter_to_runner() {
    if (!batter_actor) return;
    ActorMotion& b = *batter_actor->motion;
    // The batter's own actor is taken off before the runner is made. A caught fly overwrites this
    // with 198, the state that waits for the camera and then sends him to the dugout.
    b.action = OFF_FIELD;
    hide_actor(batter_actor);
    if (play_record.caught_fly) {
        batter_leaves_box(batter_actor);
        record_out(120, b.x, b.y, b.z, 1, batter_actor);
        return;
    }
    Actor* r = runner_from_batter();
    if (!r) return;
    ActorMotion& m = *r->motion;
    // Puts him on the line from home to first, where z is 0, whichever box he batted from.
    m.z = 0;
    m.charged_player = pitcher_actor ? pitcher_actor->motion->player_id : NO_PLAYER;
    show_actor(r);
    run_to_next_base(r, RUN_TO_NEXT_BASE);
}

void start_play_after_contact() {
    if (match_in_play() && !ball_holder) return;
    chosen_fielder_role = NO_FIELDER_ROLE;
    if (!is_derby_or_practice() || game_mode == GM_DERBY) {
        // The ball goes back to the plate and is launched again without sound, and both flight
        // ticks restart at 0, so the play runs from the first moment of the flight.
        launch_batted_ball(ball_actor, 0);
        flight_tick = 0;
        flight_tick_companion = 0;
        ball_actor->motion->action = BALL_BATTED;
        predict_rest_point(ball_actor);
    }
    if (!is_derby_or_practice()) {
        post_event_next(EV_FIELDERS_REACT);
        ticks_since_contact = 0;
    }
    hit_camera_choice();
}

void hit_camera_choice() {
    if (game_options.camera_speed == 2) return;
    // A human batter runs only once the camera leaves the batting view, and in
    // the HOME PLATE view too the fixed views are the ones that take it away.
    if (program_state == PS_HUMAN_BATS) {
        hit_camera_fixed_view();
        return;
    }
    if (game_mode == GM_PITCHING_PRACTICE) {
        camera_move_to(-1440, 1800, -1440, 30, 0, 45, 0, 0, 0, 60);
        return;
    }
    if (game_mode == GM_BATTING_PRACTICE || game_mode == GM_DERBY) {
        camera_move_to(-340, 260, -340, 7, 0, 45, 0, 0, 0, 70);
        return;
    }
    if ((program_state == PS_HUMAN_FIELDS || program_state == PS_TWO_HUMANS) && ball_holder) {
        face_point(ball_holder, ball_actor->motion->x, ball_actor->motion->z);
        frame_hit_camera(0, 0, 0);
    }
}

void frame_hit_camera(uint32_t use_rest_point, uint32_t a, uint32_t b) {
    if (game_options.camera_speed == 2 || !ball_holder) return;
    const ActorMotion& h = *ball_holder->motion;
    const FlightPoint& p = use_rest_point ? predicted_wall_or_rest : predicted_landing;
    const uint32_t mode = approx_distance(p.x, p.z) < 1380 ? 1 : 2;
    int16_t cx, cy, cz, pitch, yaw, roll, fov;
    get_camera_params(&cx, &cy, &cz, &pitch, &yaw, &roll, &fov);
    // The move takes longer the farther the camera is from the fielder: 2500 inches give 25
    // frames, and less than 100 gives 0.
    const uint32_t frames = static_cast<uint32_t>(approx_distance(cx - h.x, cz - h.z) / 100);
    frame_fielding_play(h.x, h.z, mode, a, b, frames, b);
}

void hit_camera_fixed_view() {
    const int role = ball_holder ? ball_holder_role : 0;
    if (game_mode == GM_FIELDING_PRACTICE && role >= 3 && role <= 6) {
        camera_move_towards(-1340, 1200, -1340, 15, 45, 0, 60, 0, 0, 0, 0, 1, 0, 0, 0, 0);
        return;
    }
    const FlightPoint& l = predicted_landing;
    int index;
    // The corner tests come first. For role 7 a landing at (1500, 900) gives view 0, but (1500,
    // 1200) fails the z test and falls through to the middle view 1. Role 9 is the same with x and
    // z exchanged. A short ball that no role test claims ends at 3, seen from behind the plate.
    if (role == 7 && !(l.z >= 1080 || l.x <= 1320))
        index = 0;
    else if (role == 9 && !(l.x >= 1080 || l.z <= 1320))
        index = 2;
    else if (role == 2)
        index = 3;
    else if (role == 8 || l.x > 1320 || l.z > 1320)
        index = 1;
    else
        index = 3;
    struct View {
        int16_t x, y, z, pitch, yaw, fov;
    };
    auto move = [](const View& v, int16_t flag) {
        camera_move_towards(v.x, v.y, v.z, v.pitch, v.yaw, 0, v.fov, 0, 0, 0, 0, flag, 0, 0, 0, 0);
    };
    const bool catcher_holds = ball_holder && ball_holder == catcher_actor;
    if (!ball_off_field()) {
        static constexpr View FAIR[3] = {
            {400, 350, 150, 10, 75, 60}, {400, 350, 400, 10, 45, 60}, {150, 350, 400, 10, 15, 60}};
        if (index < 3)
            move(FAIR[index], 1);
        else if (catcher_holds && game_mode == GM_FIELDING_PRACTICE)
            move({-1480, 1560, -1480, 33, 45, 60}, 0);
        else
            move({-1000, 600, -1000, 15, 45, 60}, 0);
        return;
    }
    if (index == 0)
        move({-550, 350, 175, 10, 100, 60}, 1);
    else if (index == 2)
        move({375, 350, -550, 10, 350, 60}, 1);
    else if (catcher_holds)
        camera_to_preset(5);
    else
        move({-1342, 1140, -1342, 25, 45, 60}, 1);
}

void batter_view_step() {
    if (!batter_actor) return;
    Actor* batter = batter_actor;
    set_actor_world_scale(batter);
    const uint8_t set = batter->render->sprite_set;
    const bool pitching_set = pitching_view_set(set), behind_set = behind_view_set(set);
    // Each set belongs to one view. With the camera resting in the other view he does not get
    // RENDER_WORLD, and his action is left alone.
    if ((camera_at_preset(BATTING_VIEW) && pitching_set) || (camera_at_preset(PITCHING_VIEW) && behind_set)) {
        batter->render->render_kind = 9;
        return;
    }
    const uint16_t a = batter->motion->action;
    const bool in_hit_by_pitch = batter->sequence->animation == ANIM_HIT_BY_PITCH;
    const bool ball_loose = ball_actor && ball_actor->motion->action == BALL_BATTED;
    const bool first = !ball_loose && game_mode != GM_DERBY && game_mode != GM_BATTING_PRACTICE && !in_hit_by_pitch &&
                       a != 186 && !camera_near_preset(BATTING_VIEW) && pitching_set;
    const bool second = !camera_at_preset(PITCHING_VIEW) && !camera_at_preset(SIDE_VIEW) &&
                        !camera_moving_to_preset(SIDE_VIEW) && behind_set;
    // The camera is away from the view his set belongs to. Outside fielding practice a frame of
    // the walking set stands in, and the ready, swinging and bunting actions go back to 162, whose
    // reset picks the set anew and starts him from the stance.
    if (first || second) {
        if (game_mode != GM_FIELDING_PRACTICE) {
            set_actor_frame(batter, BATTER_WALK_SET, BATTER_WALK_FRAME, batter->render->facing, 1, 1);
            switch (a) {
                case 17: case 215: case 83: case 85: case 153: case 159: case 156: case 157: case 158: case 160:
                case 162:
                    batter->motion->action = 162;
                    break;
                default:
                    break;
            }
        }
        return;
    }
    batter->render->render_kind = RENDER_WORLD;
}

void batter_back_to_box(Actor* batter) {
    int16_t x, z;
    batter_box_offsets(batter, &x, &z);
    send_actor_to(run_speed_of(batter), batter, x, z, batter->motion->action);
}

int batter_script_swings(Actor* batter) {
    if (game_mode == GM_DERBY) return 1;
    // Zeroed first, so a script that writes no decision means a take.
    BatterDecision result{};
    run_batter_script(batter, &result);
    return result.decision == 2 ? 1 : 0;
}

void place_batter_in_box() {
    if (!batter_actor) return;
    Actor* batter = batter_actor;
    int16_t x, z;
    batter_box_offsets(batter, &x, &z);
    ActorMotion& m = *batter->motion;
    // Start and target are the same point, so he is placed and not walked there. Action 16 then
    // keeps him hidden at each update until another action is given.
    init_actor_move(batter, x, 0, z, x, 0, z);
    snapshot_position(batter);
    m.off_base = 0;
    post_event_next(EV_LEAVE_FIELD);
    m.action = 16;
    batter_reset();
    post_event_next(81);
}
