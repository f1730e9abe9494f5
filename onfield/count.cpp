/*
 * Keeps the balls, strikes and outs of the half inning and turns each change into events, sounds,
 * banners and statistics. Pitch results enter through add_ball and add_strike, batted balls
 * through foul_ball and catch_out, tags through tag_attempt. Outs from strikes, catches and tags
 * meet in record_out, which raises the out count and detects the end of the half. The count moves
 * only in a match, so the derby and practices get the show without the bookkeeping. The runner
 * helpers rely on base_code, whose low bit means that the runner is between bases.
 */
#include "onfield/count.h"

#include "foundation/options.h"
#include "foundation/sound.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/banners.h"
#include "match/commentary.h"
#include "match/layout.h"
#include "match/match_driver.h"
#include "match/match_queries.h"
#include "match/match_state.h"
#include "onfield/actor_pass.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/fielding.h"
#include "onfield/flight.h"
#include "onfield/helpers.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/script_builtins.h"
#include "onfield/scripts.h"
#include "onfield/sequence.h"
#include "onfield/side_change.h"

uint8_t balls;
uint8_t strikes;
uint8_t outs;
uint8_t hit_by_pitch;
StrikeZone strike_zone;
int16_t play_call_code;
uint32_t foul_calls_enabled = 1;
Actor* flyout_fielder;

namespace {

// Events of the count.
constexpr GameEvent EV_BALL = 56, EV_COUNT = 81, EV_FOUL = 88, EV_STRIKEOUT = 109,
                    EV_STRIKE = 138, EV_RUN_WAITS = 166, EV_AWARD = 167, EV_CALL_FIRST = 171, EV_CALL_SECOND = 172,
                    EV_CALL_THIRD = 173, EV_CALL_HOME = 174;
// Effects.
constexpr int32_t SFX_BALL = 7, SFX_BALL_FOUR = 8, SFX_STRIKE = 9, SFX_STRIKE_THREE = 10, SFX_YER_OUT = 11;
// Banners.
constexpr uint8_t BANNER_GOOD_CATCH = 0, BANNER_STRIKE = 2, BANNER_BALL = 3, BANNER_OUT = 4, BANNER_FOUL = 6;
constexpr int16_t BANNER_TICKS = 20;
// Commentary.
constexpr uint16_t CLIP_TWO_OUTS = 577, CLIP_THREE_OUTS = 578;
constexpr uint8_t SCRIPT_HIT_RESULT = 20, SCRIPT_DERBY_RESULT = 30;
// Actions.
constexpr uint16_t OFF_FIELD = 100, RUNNING = 79, STANDING = 80, MARKED = 204, TAGGED_STOPPING = 214;
constexpr uint8_t ANIM_BACK_ON_BASE = 45, SET_RUNNER = 29;
constexpr int PRESET_HIGH_HOME = 10, PRESET_HIGH_CENTRE = 8;
constexpr int16_t CORNER = 540;
constexpr int16_t FIELD_EDGE = 1440;

bool in_match() { return !is_derby_or_practice(); }

void banner(uint8_t kind, int16_t height) {
    show_banner(kind, BANNER_TICKS, static_cast<int16_t>(scale_x(640) / 2), static_cast<int16_t>(scale_y(height) / 2));
}

// Both ids are masked, so bits outside PLAYER_ID_MASK in either one cannot spoil the match.
bool is_play_batter(const Actor* a) {
    return a && (a->motion->player_id & PLAYER_ID_MASK) == (play_record.batter & PLAYER_ID_MASK);
}

bool on_field(const Actor* r) { return r && r->motion->action != OFF_FIELD; }

// The first empty (0xFFFF) entry of a list of slots takes the value.
template <size_t N>
void fill_first(uint16_t* (&slots)[N], uint16_t value) {
    // A full list drops the value without notice, and nothing looks for duplicates, so one value
    // may fill two entries.
    for (uint16_t* s : slots) {
        if (*s != NO_PLAYER) continue;
        *s = value;
        return;
    }
}

}  // namespace

// Bits 3 to 5 of the batter's body byte pick the zone; without a batter the byte counts as 0 and
// gives the default. Value 1, for example, spans 18 to 42 inches.
void set_strike_zone() {
    const uint8_t body = batter_actor ? player_of(batter_actor->motion->player_id).bytes[PB_BODY] : 0;
    StrikeZone& z = strike_zone;
    switch ((body >> 3) & 7) {
        case 1: z.centre = 30; z.half = 12; break;
        case 2: z.centre = 26; z.half = 11; break;
        case 3: z.centre = 24; z.half = 10; break;
        default: z.centre = 27; z.half = 11; break;
    }
    // The shift has to come before bottom and top are derived, so that the whole zone rises: value
    // 1 then spans 26 to 50.
    if (program_state == PS_HUMAN_FIELDS || game_mode == GM_PITCHING_PRACTICE) z.centre += 8;
    z.width = 18;
    z.bottom = z.centre - z.half;
    z.top = z.centre + z.half;
}

void add_ball() {
    post_event_next(EV_BALL);
    if (in_match() && balls < 4) ++balls;
    // The fourth ball only changes the sound here; moving the runners is the work of award_bases.
    // Outside a match the plain ball sound plays.
    play_sfx(in_match() && balls == 4 ? SFX_BALL_FOUR : SFX_BALL, 0, 0);
    post_event_next(EV_COUNT);
    banner(BANNER_BALL, 300);
}

// In a match, a strike beyond the third or after a hit batsman is ignored before any event goes
// out. A strike that is not called ends after the count event, which lets foul_ball add one
// without a second banner or sound.
void add_strike(uint8_t called) {
    if (in_match()) {
        if (strikes == 3 || hit_by_pitch == 1) return;
        ++strikes;
    }
    post_event_next(EV_COUNT);
    if (called != 1) return;
    sfx_queue_clear();
    if (strikes == 3 && in_match()) {
        post_event_next(EV_STRIKEOUT);
        sfx_queue_add(SFX_STRIKE_THREE);
        sfx_queue_add(SFX_YER_OUT);
        if (batter_actor) {
            const ActorMotion& b = *batter_actor->motion;
            // Sound is 0 because the out call already waits in the queue behind the strike-three
            // call. Strikes must already be 3 here: record_out reads it to tell a strikeout from
            // an unfinished plate appearance.
            record_out(0, b.x, b.y, b.z, 0, batter_actor);
        }
        crowd_set_level(CROWD_HOLDING, 100, 450, 750);
        play_record.strikeout = 1;
    } else {
        banner(BANNER_STRIKE, 300);
        sfx_queue_add(SFX_STRIKE);
        crowd_set_level(CROWD_HOLDING, 55, 90, 750);
        post_event_next(EV_STRIKE);
    }
    sfx_queue_play();
}

void record_out(uint8_t show, int16_t, int16_t, int16_t, uint32_t sound, Actor* out) {
    // Once three outs stand, further outs of the same play change neither the count nor the
    // statistics.
    if (!in_match() || outs == 3) return;
    ++outs;
    TeamGameRecord& fielding = team_game_records[(batting_side & 1) ^ 1];
    fielding.pitcher_outs = add_u16_saturating(fielding.pitcher_outs, 1);
    count_pitcher_out();
    ++outs_on_play;
    if (outs_on_play == 2 || outs_on_play == 3) {
        comment_add_clip(outs_on_play == 2 ? CLIP_TWO_OUTS : CLIP_THREE_OUTS);
        play_commentary_clips();
    }
    if (outs == 3) {
        // A third out in play_phase 2 with fewer than three strikes is not a plate appearance for
        // the batter, so the batting order steps back by one. A strikeout arrives with strikes at
        // 3 and leaves the order alone.
        if (play_phase == 2 && strikes < 3) {
            play_record.no_plate_appearance = 1;
            batting_order_prev();
        }
        if (game_over_check_b()) {
            play_state = 10;
            game_over = 1;
        } else {
            play_state = 2;
        }
        // The third out ends the half: a waiting run does not count, even one
        // already posted again for the next frame.
        clear_event_both(EV_RUN_WAITS);
        pending_run = {NO_PLAYER, 0, 0};
    }
    if (out) {
        if (is_play_batter(out))
            play_record.batter_outs = add_u16_saturating(play_record.batter_outs, 1);
        else
            play_record.runner_outs = add_u8_saturating(play_record.runner_outs, 1);
    }
    post_event_next(EV_COUNT);
    if (show == 1) banner(BANNER_OUT, 275);
    if (sound == 1) play_sfx(SFX_YER_OUT, 0, 0);
}

void post_award_bases() {
    post_event_now(EV_AWARD);
    count_double_play();
}

void award_bases() {
    // While the camera is still on its way to one of the two high presets, the event is only
    // posted again for the next frame. The test thus repeats frame by frame until the camera
    // arrives or no longer heads there.
    if (!camera_at_preset(PRESET_HIGH_HOME) && !camera_at_preset(PRESET_HIGH_CENTRE) &&
        (camera_moving_to_preset(PRESET_HIGH_HOME) || camera_moving_to_preset(PRESET_HIGH_CENTRE))) {
        post_event_next(EV_AWARD);
        return;
    }
    clear_event(EV_AWARD);
    if (!in_match()) return;
    if (!hit_by_pitch) play_record.walk = 1;
    play_phase = 1;
    // Runners already under way are marked first, to tell the forced ones from the rest: the loop
    // below sends the forced on with RUNNING, and whoever is still MARKED at the end goes back to
    // his base.
    for (Actor* r : runner_slots)
        if (r && r->motion->action == RUNNING) r->motion->action = MARKED;
    batter_to_runner();
    // Forced runners move up, from the batter-runner's base on.
    Actor* r = nullptr;
    // The chain ends at the first base without a runner: with men on first and third, only the one
    // on first moves up.
    for (int base = 1; base <= 3 && runner_at_base(base, &r); ++base) run_to_next_base(r, RUNNING);
    for (Actor* m : runner_slots)
        if (m && m->motion->action == MARKED) return_to_base(m);
}

void credit_fielder_in_play(Actor* fielder) {
    if (!fielder || !match_in_play()) return;
    PlayRecord& p = play_record;
    uint16_t* involved[] = {&p.kept56, &p.kept60};
    fill_first(involved, fielder->motion->role);
    if (p.kept72) {
        // The posting credits put-outs to players: the slot holds his player id.
        uint16_t* credits[] = {&p.put_outs[0], &p.put_outs[1], &p.put_outs[2]};
        fill_first(credits, static_cast<uint16_t>(fielder->motion->player_id & PLAYER_ID_MASK));
    }
}

void count_pitcher_out() {
    if (PitchingLine* line = current_pitcher_record()) line->outs = add_u16_saturating(line->outs, 1);
}

// The fielder is credited even when there is no runner. The mark and the umpire's call do not
// depend on record_out, so a tag after the third out still shows them without counting a fourth.
void tag_out(Actor* runner, Actor* fielder, uint8_t mark, uint8_t call) {
    crowd_set_level(CROWD_HOLDING, 80, 240, 750);
    if (fielder) credit_fielder_in_play(fielder);
    if (!runner) return;
    if (mark == 1) runner->motion->out = 1;
    const ActorMotion& m = *runner->motion;
    record_out(1, m.x, m.y, m.z, 1, runner);
    if (call == 1) umpire_call_event(runner);
}

void tag_attempt(Actor* fielder, Actor* runner, uint8_t keep, uint8_t call) {
    if (!runner) return;
    ActorMotion& m = *runner->motion;
    // An even base_code with off_base clear means that the runner is on his base and cannot be
    // tagged out; the next test keeps a marked runner from being charged twice.
    if ((m.base_code & 1) == 0 && !m.off_base) return;
    if (m.out) return;
    tag_out(runner, fielder, keep ? 0 : 1, call);
    if (keep == 1) {
        m.action = TAGGED_STOPPING;
        m.sub_state = 10;
    }
}

void catch_out(Actor* fielder) {
    if (!ball_actor || ball_actor->motion->action != BALL_BATTED || ball_has_bounced) return;
    if (game_mode == GM_FIELDING_PRACTICE) banner(BANNER_GOOD_CATCH, 275);
    crowd_set_level(CROWD_HOLDING, 95, 300, 750);
    if (in_match()) {
        // While batter_actor is still this play's batter and on the field, he is out and leaves.
        // Otherwise the trailing runner, the one with the lowest base code, is charged in his
        // place. In both cases the other runners between bases must go back.
        if (is_play_batter(batter_actor) && batter_actor->motion->action != OFF_FIELD) {
            credit_fielder_in_play(fielder);
            crowd_set_level(CROWD_HOLDING, 80, 240, 750);
            const ActorMotion& b = *batter_actor->motion;
            record_out(1, b.x, b.y, b.z, 1, batter_actor);
            leave_field(batter_actor);
            flag_running_runners(nullptr);
        } else {
            Actor* t = trailing_runner();
            if (on_field(t) && !t->motion->out) tag_out(t, nullptr, 1, 0);
            flag_running_runners(t);
        }
    }
    play_record.caught_fly = 1;
    play_record.catcher_fielder = fielder ? static_cast<uint16_t>(fielder->motion->player_id & PLAYER_ID_MASK) : NO_PLAYER;
    // Compared unsigned, because 0x8040 held in an int16_t reads as -32704 and would equal none of
    // these constants.
    const uint16_t code = static_cast<uint16_t>(play_call_code);
    const bool fly_call = code == 0x8040 || code == 0x8042 || code == 0x8043 || (code >= 0x8045 && code <= 0x8048);
    if (!play_record.kept82 && fly_call) flyout_commentary(fielder);
}

void flyout_commentary(Actor* fielder) {
    flyout_fielder = fielder;
    if (in_match()) {
        // A 0x8042 call landing short of 1440 on both axes gets no commentary, nor does a bunt.
        // The function sets kept82 all the same, so catch_out will not ask again while it stands.
        const bool short_fly = static_cast<uint16_t>(play_call_code) == 0x8042 && predicted_landing.x < FIELD_EDGE &&
                               predicted_landing.z < FIELD_EDGE;
        if (!play_record.bunt && !short_fly) {
            run_commentary_script(SCRIPT_HIT_RESULT, &commentary_clip_ring);
            play_commentary_clips();
        }
    } else if (game_mode == GM_DERBY) {
        run_commentary_script(SCRIPT_DERBY_RESULT, &commentary_clip_ring);
        play_commentary_clips();
    }
    play_record.kept82 = 1;
}

Actor* trailing_runner() {
    if (is_derby_or_practice()) return nullptr;
    Actor* best = nullptr;
    for (Actor* r : runner_slots)
        if (on_field(r) && (!best || r->motion->base_code < best->motion->base_code)) best = r;
    return best;
}

void flag_running_runners(const Actor* except) {
    for (Actor* r : runner_slots)
        if (on_field(r) && r != except && (r->motion->base_code & 1)) r->motion->must_return = 1;
}

// The bases form a 1080-inch square with home at the origin, first along x and third along z. A
// runner is on a path only while his velocity points along it and he is no more than about a foot
// inside its line, so a standing runner is on none.
int runner_on_path_to(const Actor* runner, int base) {
    if (!runner) return 0;
    const ActorMotion& m = *runner->motion;
    switch (base) {
        case 1: return m.vel_x >= 1 && m.z < 12;
        case 2: return m.vel_z >= 1 && m.x >= 1069;
        case 3: return m.vel_x < 0 && m.z >= 1069;
        case 4: return m.vel_z < 0 && m.x <= 12;
        default: return 0;
    }
}

Actor* runner_heading_to(int base) {
    for (Actor* r : runner_slots)
        if (on_field(r) && runner_on_path_to(r, base)) return r;
    return nullptr;
}

// Measures along the one axis of the path: x = 1000 leaves 80 to first. A runner past first or
// second gets a negative distance, as x = 1090 gives -10.
int32_t distance_to_base(const Actor* runner, int base) {
    if (!runner) return 65535;
    const ActorMotion& m = *runner->motion;
    switch (base) {
        case 1: return 1080 - m.x;
        case 2: return 1080 - m.z;
        case 3: return m.x;
        case 4: return m.z;
        default: return 65535;
    }
}

void runner_back_to_base(Actor* runner) {
    ActorMotion& m = *runner->motion;
    // Halving drops the between-bases bit and leaves the base last held: code 3 gives first base,
    // codes 0 and 1 the batter's box, and 8 or more spot 0.
    const int b = m.base_code / 2;
    int16_t x, z;
    if (b == 0) {
        batter_box_offsets(runner, &x, &z);
    } else {
        const int spot = b >= 4 ? 0 : b;
        x = base_spots_x[spot];
        z = base_spots_z[spot];
    }
    set_actor_position(runner, x, 0, z);
    // The target moves along with the position, so that no old running target outlives the reset.
    m.target_x = x;
    m.target_y = 0;
    m.target_z = z;
    m.action = STANDING;
    m.off_base = 0;
    m.base_code &= static_cast<uint8_t>(~1u);
    start_sequence_in_set(runner, ANIM_BACK_ON_BASE, SET_RUNNER, SET_RUNNER, 1);
}

void runners_back_to_bases() {
    for (Actor* r : runner_slots)
        if (on_field(r)) runner_back_to_base(r);
}

void foul_ball() {
    if (foul_calls_enabled) banner(BANNER_FOUL, 300);
    if (in_match()) {
        // Below two strikes a foul adds a quiet strike. With two, only a bunt adds one, and it is
        // passed as called so that add_strike records the strikeout.
        if (strikes < 2)
            add_strike(0);
        else if (strikes == 2 && play_record.bunt)
            add_strike(1);
    }
    runners_back_to_bases();
    post_event_next(EV_FOUL);
    // Tested after the strike was added, so a batter just out on a foul bunt is not put back in
    // the box.
    if (!batter_actor || batter_actor->motion->action == OFF_FIELD || strikes == 3) return;
    ActorMotion& b = *batter_actor->motion;
    batter_box_offsets(batter_actor, &b.target_x, &b.target_z);
    batter_back_to_box(batter_actor);
}

void umpire_call_event(const Actor* actor) {
    const ActorMotion& m = *actor->motion;
    GameEvent ev = EV_CALL_HOME;
    // CORNER is half the 1080-inch side. Points on a border go to the first test that fits, so the
    // exact centre is called at first; below 540 on both axes leaves the call at home.
    if (m.x >= CORNER && m.z <= CORNER)
        ev = EV_CALL_FIRST;
    else if (m.x >= CORNER && m.z >= CORNER)
        ev = EV_CALL_SECOND;
    else if (m.x <= CORNER && m.z >= CORNER)
        ev = EV_CALL_THIRD;
    post_event_next(ev);
}
