/*
 * Moves the runners and keeps track of the base each one belongs to. The key is base_code: twice
 * the base last touched, plus 1 while he runs from it or back to it, so 0 is the batter at the
 * plate, 3 is between first and second, and 8 has scored. runner_update handles one runner per
 * call and branches on his action; the step functions read the events, the pad or the computer's
 * decision and pass him to the next action, largely through run_to_next_base and return_to_base.
 * arrival_test then stops him, sends him on or scores him. Most of this works on the shared
 * runner_slots, whose index also selects a runner's entry in runner_slot_bytes and runner_may_run.
 */
#include "onfield/base_running.h"

#include <utility>

#include "league/match_stats.h"
#include "league/players.h"
#include "match/match_queries.h"
#include "onfield/actors.h"
#include "onfield/bases.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/helpers.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/sequence.h"
#include "engine/platform/pads.h"
#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/sound.h"
#include "match/banners.h"
#include "match/game_frame.h"
#include "match/layout.h"
#include "onfield/actor_pass.h"
#include "onfield/anim.h"
#include "onfield/ball.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/catcher.h"
#include "onfield/cues.h"
#include "onfield/field_helpers.h"
#include "onfield/fielding.h"
#include "onfield/flight.h"
#include "onfield/pitcher.h"
#include "onfield/play_flow.h"
#include "onfield/random.h"
#include "onfield/runner_ai.h"
#include "onfield/scripts.h"
#include "onfield/side_change.h"

int runner_is_done(const Actor* runner) {
    const uint16_t a = runner->motion->action;
    return a == RUNNER_WALKING_OFF || a == RUNNER_OFF_FIELD || a == RUNNER_OUT_SLIDING || a == RUNNER_OUT_STOPPING ||
                   a == RUNNER_OUT_ON_SLIDE
               ? 1
               : 0;
}

// Matches the exact code, so a runner who has left first (3) is not found under 2. The earliest
// slot wins, and *out stays untouched when nobody matches.
int runner_on_base(int16_t base_code, Actor** out) {
    if (is_derby_or_practice()) return 0;
    for (Actor* r : runner_slots) {
        if (!r || runner_is_done(r) || r->motion->base_code != base_code) continue;
        if (out) *out = r;
        return 1;
    }
    return 0;
}

uint8_t base_occupancy;

// A runner between bases counts for the one he left: codes 2 and 5 set bits 0 and 1, giving 3.
void note_base_occupancy() {
    uint8_t bits = 0;
    for (int base = 1; base <= 3; ++base) {
        const int16_t code = static_cast<int16_t>(base * 2);
        if (runner_on_base(code, nullptr) || runner_on_base(static_cast<int16_t>(code + 1), nullptr))
            bits = static_cast<uint8_t>(bits | (1u << (base - 1)));
    }
    base_occupancy = bits;
}

int count_runners_on() {
    int n = 0;
    for (int16_t code = 2; code <= 7; ++code) {
        Actor* r = nullptr;
        if (!runner_on_base(code, &r)) continue;
        const bool batter = (r->motion->player_id & PLAYER_ID_MASK) == (play_record.batter & PLAYER_ID_MASK);
        // After a caught fly the batter is out even if his actor is still on the way.
        if (play_record.caught_fly && batter) continue;
        ++n;
    }
    return n;
}

namespace {
constexpr uint16_t RUNNING = 79, STANDING = 80, RETURNING = 109;
}  // namespace

// Lists the actions that count as still; an unlisted one counts as moving. A runner taking a lead
// step (110), overrunning first (211) or walking back to it (212) is therefore still, while one
// stopped between bases (112) is not.
int runner_is_moving(const Actor* runner) {
    if (!runner) return 0;
    switch (runner->motion->action) {
        case 66: case 80: case 100: case 110: case 211: case 212: case 213: case 214: case 218:
            return 0;
        default:
            return 1;
    }
}

// Unlike runners_settled, this lets a runner who is already out hold things up while he moves.
int no_runner_moving() {
    if (is_derby_or_practice()) return 1;
    for (const Actor* r : runner_slots)
        if (runner_is_moving(r)) return 0;
    return 1;
}

// Takes the first free entry; once the list is full, further scorers are dropped.
void note_scoring_player(uint16_t player) {
    for (uint16_t& s : play_record.scorers) {
        if (s != NO_PLAYER) continue;
        s = player;
        return;
    }
}

// By runner slot. Cleared when a human's command sends the runner on past a base or calls for a
// slide, until reset_runner_flags sets it again.
uint8_t runner_may_run[4] = {1, 1, 1, 1};
RunnerSlotBytes runner_slot_bytes[4];

void clear_runner_slot_bytes(int slot) {
    if (slot >= 0 && slot < 4) runner_slot_bytes[slot] = RunnerSlotBytes{};
}

namespace {

constexpr uint16_t LEADING = 110, STEALING = 219;
constexpr uint8_t SCORED = 8;
constexpr int32_t BASE_PATH = 1080;
constexpr GameEvent EV_BASE_CODE = 28;

bool in_play(const Actor* r) {
    if (!r) return false;
    const ActorMotion& m = *r->motion;
    return m.action != RUNNER_OFF_FIELD && m.action != RUNNER_WALKING_OFF && !m.out;
}

// How far the runner is along the path from the base he last touched.
int32_t along_path(const Actor* r) {
    // Home is (0, 0), first (1080, 0), second (1080, 1080) and third (0, 1080), so each leg runs
    // along one axis. With code 5 at x 300 he has covered 780.
    const ActorMotion& m = *r->motion;
    switch (m.base_code / 2) {
        case 0: return m.x;
        case 1: return m.z;
        case 2: return BASE_PATH - m.x;
        default: return BASE_PATH - m.z;
    }
}

bool ahead_of(const Actor* a, const Actor* b) {
    if (a->motion->base_code != b->motion->base_code) return a->motion->base_code > b->motion->base_code;
    return along_path(a) > along_path(b);
}

}  // namespace

// Fills the slots so that the index is the base a runner comes from. Runners on first and third
// are first packed into slots 0 and 1; the second pass moves the one on third to slot 3 and the
// one on first to slot 1. The count stays 2, so readers must skip empty slots instead of stopping
// at the count.
int steal_candidates(RunnersByBase* out) {
    *out = RunnersByBase{};
    int n = 0;
    for (Actor* r : runner_slots) {
        if (!in_play(r) || r->motion->base_code >= SCORED) continue;
        // By progress, the earlier runner slot first on a tie.
        int i = n++;
        for (; i > 0 && ahead_of(out->slot[i - 1], r); --i) out->slot[i] = out->slot[i - 1];
        out->slot[i] = r;
    }
    out->count = n;
    // From the top down, an empty slot takes the nearest runner below when he
    // started from that base or beyond.
    for (int s = 3; s >= 1; --s) {
        if (out->slot[s]) continue;
        int j = s - 1;
        while (j >= 0 && !out->slot[j]) --j;
        // A runner moves up only to a slot his own base justifies; someone on first never fills
        // slot 2.
        if (j < 0 || out->slot[j]->motion->base_code / 2 < s) continue;
        out->slot[s] = out->slot[j];
        out->slot[j] = nullptr;
    }
    return n;
}

// The batter still at the plate, code 0, is passed over. On equal codes the earlier slot is kept.
Actor* lead_runner_up_to(uint8_t limit) {
    Actor* lead = nullptr;
    for (Actor* r : runner_slots) {
        if (!in_play(r)) continue;
        const uint8_t code = r->motion->base_code;
        if (code == 0 || code > limit) continue;
        if (!lead || code > lead->motion->base_code) lead = r;
    }
    return lead;
}

int runners_settled(uint32_t check_leads) {
    if (is_derby_or_practice()) return 1;
    for (const Actor* r : runner_slots) {
        if (!r) continue;
        const ActorMotion& m = *r->motion;
        if (runner_is_moving(r) && !m.out) return 0;
        // With check_leads a runner on a lead also counts as unsettled, though runner_is_moving
        // calls him still.
        if (check_leads && (m.action == STANDING || m.action == LEADING) && m.off_base) return 0;
    }
    return 1;
}

// Only a runner between bases has a distance. For the rest the full path of 1080 is written and 0
// returned, so the distance pointer must be valid in either case.
int runner_distance_to_base(const Actor* runner, int32_t* distance) {
    if (!runner || runner_is_done(runner) || runner->motion->out || !(runner->motion->base_code & 1)) {
        *distance = BASE_PATH;
        return 0;
    }
    *distance = distance_to_base(runner, runner->motion->base_code / 2 + 1);
    return 1;
}

void reset_runner_flags() {
    for (uint8_t& f : runner_may_run) f = 1;
}

// Returns 1 for a force, with the forced runner in r1; 2 when one or two runners must be tagged; 0
// for no play. r1 and r2 are written in each case, with null where there is nobody.
int play_on_runners_at_base(int base, Actor** r1, Actor** r2) {
    Actor* found[2] = {nullptr, nullptr};
    int result = 0;
    if (!is_derby_or_practice() && base >= 1 && base <= 4) {
        RunnersByBase runners;
        steal_candidates(&runners);
        uint32_t force = 0;
        play_at_base(&runners, base, nullptr, &force);
        if (force) {
            found[0] = runners.slot[base - 1];
            result = 1;
        } else {
            int n = 0;
            Actor* in = runners.slot[base - 1];
            // For base 2 this is the runner with code 3, on his way from first.
            if (in && in->motion->base_code == 2 * (base - 1) + 1) found[n++] = in;
            Actor* back = base <= 3 ? runners.slot[base] : nullptr;
            // The runner who belongs to this base but is off it, either running or on a lead, can
            // be put out by a throw behind him. Home has no such runner.
            if (back && back->motion->base_code / 2 == base && ((back->motion->base_code & 1) || back->motion->off_base))
                found[n++] = back;
            result = n ? 2 : 0;
        }
    }
    if (r1) *r1 = found[0];
    if (r2) *r2 = found[1];
    return result;
}

// Posts the event only on a real change. A steal turns into an ordinary run here, since the stolen
// base has been reached.
void set_runner_base_code(Actor* runner, uint8_t code) {
    ActorMotion& m = *runner->motion;
    if (m.base_code == code) return;
    if (m.action == STEALING) m.action = RUNNING;
    m.base_code = code;
    post_event_next(EV_BASE_CODE);
}

// ---- the runners' update

uint8_t first_and_third;
// While set, running_step turns back runners with code 2 or more, and commands_taken refuses the
// human's commands unless the ball is batted or thrown.
uint8_t runners_stay;

namespace {

constexpr uint16_t WALKING_OFF = RUNNER_WALKING_OFF, OFF_FIELD = RUNNER_OFF_FIELD;
constexpr uint16_t RETURNING_AFTER_CATCH = 144, ADVANCING = 147, STOPPED = 112, WAITING_PART_WAY = 142,
                   SLIDING = 168, SLIDING_HEAD_FIRST = 174, STOPPED_AFTER_SLIDE = 182, HOLDING = 183,
                   HOLDING_PART_WAY = 210, OVERRUNNING = 211, WALKING_BACK = 212, LEADING_STEP = 110;
constexpr uint16_t CATCHER_BLOCKS = 136, PITCHER_DELIVERING = 126;
constexpr uint8_t SET_RUNNER = 29;
constexpr uint8_t ANIM_STAND = 45, ANIM_RUN = 48, ANIM_LEAD = 49, ANIM_LEAD_BACK = 50, ANIM_SLIDE = 54,
                  ANIM_SLIDE_HEAD_FIRST = 55;
constexpr GameEvent EV_HOME_RUN = 90, EV_GROUND_RULE = 103, EV_HALF_OVER = 164, EV_PICKOFF = 96,
                    EV_BACK_TO_BASES = 109, EV_BALL_HIT = 52, EV_WALL_AFTER_BOUNCE = 102, EV_RETURNING = 85,
                    EV_SLIDE_TOUCH = 125, EV_SLIDE_END = 124, EV_SAFE = 140, EV_END_OF_PLAY = 152,
                    EV_STAY = 154, EV_WINDUP = 175, EV_WAITING_RUN = 166, EV_LEAVE_FIELD = 55;
constexpr uint32_t BIT_SLIDE = 1u << 0, BIT_SLIDE_HEAD_FIRST = 1u << 1, BIT_ADVANCE = 1u << 2,
                   BIT_RETREAT = 1u << 4, BIT_BACK = 1u << 5, BIT_STEAL = 1u << 7;
constexpr uint32_t DIR_RIGHT = 1u << 25, DIR_UP = 1u << 26, DIR_LEFT = 1u << 27, DIR_DOWN = 1u << 28;
constexpr uint32_t THROW_TARGET_SPEED = 0x0B20;  // 11.125 inches per tick
constexpr int32_t LEAD_STEP = 36, APPROACH = 72, PART_WAY = 540;
constexpr uint8_t SCRIPT_BASE_RUN = 16;

struct Masks {
    uint32_t base[4];  // by base 1..3; index 0 all runners
};
Masks masks;

// Shared by the runners, so a double steal plays one clip.
uint32_t last_steal_clip_tick;

// An actor outside runner_slots gets 0 and would share the first runner's bytes, so pass runners
// from the slots.
int slot_of(const Actor* r) {
    for (int i = 0; i < 4; ++i)
        if (runner_slots[i] == r) return i;
    return 0;
}

void set_masks() {
    // With setting 0 a direction names the base the runner comes from: right is first, up second,
    // left third, and down means everyone. Otherwise it names the base he is going to, so up moves
    // the man from first, down the man from third, and right means everyone.
    if (prefs_head.base_running == 0)
        masks = {{DIR_DOWN, DIR_RIGHT, DIR_UP, DIR_LEFT}};
    else
        masks = {{DIR_RIGHT, DIR_UP, DIR_LEFT, DIR_DOWN}};
}

bool human_runs() { return program_state == PS_HUMAN_BATS || program_state == PS_TWO_HUMANS; }
bool human_fields() { return program_state == PS_HUMAN_FIELDS; }

Pad* batting_pad() {
    Pad* pad = nullptr;
    get_player_pads(nullptr, &pad);
    return pad;
}

bool batted_in_air() {
    return ball_actor && ball_actor->motion->action == BALL_BATTED && !ball_has_bounced;
}

// True while the outcome of a pitch or a fly is still open. The batter's own run to first, code
// below 2, is not held up by his fly.
bool ball_live_in_air(const Actor* r) {
    return (batted_in_air() && r->motion->base_code >= 2) || pitch_in_flight() ||
           (pitcher_actor && pitcher_actor->motion->action == PITCHER_DELIVERING);
}

int base_of(const Actor* r) { return r->motion->base_code / 2; }

// The runner's direction bit for his base, the all-runners bit, or none.
uint32_t mask_of(const Actor* r) {
    // The batter on his way to first has no direction of his own; he answers to the all-runners
    // direction, or to a fresh advance without a direction.
    const int b = base_of(r);
    return b >= 1 && b <= 3 ? masks.base[b] : 0;
}

bool commands_taken(const Actor* r, const Pad* pad) {
    if (!human_runs() || !pad) return false;
    const uint16_t bs = ball_actor ? ball_actor->motion->action : 0;
    // A batted or thrown ball opens the commands whatever the camera or play state; the tests
    // below apply to the quieter moments.
    if (bs == BALL_BATTED || bs == BALL_THROWN) return true;
    return !camera_at_preset(8) && !camera_at_preset(10) && !camera_moving_to_preset(8) &&
           !camera_moving_to_preset(10) && !event_is_set(EV_HOME_RUN) && bs != BALL_GROUND_RULE && !runners_stay &&
           !event_is_set(EV_STAY) && r->motion->base_code >= 2 && !event_is_set(EV_END_OF_PLAY) && play_state == 23;
}

// The command button pressed (or held) with the runner's direction or the all-runners
// direction; the advance pressed afresh with no direction commands everyone.
bool commanded(const Actor* r, const Pad* pad, uint32_t button, bool fresh) {
    if (!commands_taken(r, pad)) return false;
    // Fresh looks at buttons that went down this frame, otherwise held ones count. The direction
    // is read as held in both cases, so it may be pressed before the button.
    const uint32_t word = fresh ? pad->pressed : pad->current;
    if (!(word & button)) return false;
    const uint32_t dirs = pad->current & (DIR_RIGHT | DIR_UP | DIR_LEFT | DIR_DOWN);
    if (dirs & masks.base[0]) return true;
    if (button == BIT_ADVANCE && fresh && dirs == 0) return true;
    return (dirs & mask_of(r)) != 0;
}

int32_t progress_from(int base, const Actor* r) {
    const ActorMotion& m = *r->motion;
    switch (base) {
        case 0: return m.x;
        case 1: return m.z;
        case 2: return 1080 - m.x;
        default: return 1080 - m.z;
    }
}

// No other runner in play belongs to base b, or he is farther along from it.
bool path_clear(const Actor* r, int b) {
    for (const Actor* o : runner_slots) {
        if (!o || o == r || !in_play(o) || base_of(o) != b) continue;
        // A runner coming from first is at x 1080, so his progress measured from second is 0.
        // Someone standing on second has 0 too and blocks him; someone 36 off the bag does not.
        if (progress_from(b, o) <= progress_from(b, r)) return false;
    }
    return true;
}

Actor* runner_holding(int base, const Actor* except) {
    for (Actor* o : runner_slots) {
        if (!o || o == except || !in_play(o)) continue;
        const ActorMotion& m = *o->motion;
        // A runner on a lead still holds his base; one with an odd code does not.
        if (m.base_code == 2 * base && (m.action == STANDING || m.action == LEADING_STEP || m.action == HOLDING))
            return o;
    }
    return nullptr;
}

uint32_t speed_of(const Actor* r) {
    uint32_t s = run_speed_of(r);
    // The cap can only lower the speed; a slower runner keeps his own.
    if (r->motion->player_id == played_runner_id && s > THROW_TARGET_SPEED) s = THROW_TARGET_SPEED;
    return s;
}

void target_spot(Actor* r, int base, int16_t* x, int16_t* z) {
    // Base 0 is the batter's place in the box rather than home plate, which is reached as base 4.
    if (base == 0) {
        batter_box_offsets(r, x, z);
        return;
    }
    base_position(base >= 4 ? 4 : base, x, z);
}

void run_animation(Actor* r) { start_sequence_in_set(r, ANIM_RUN, SET_RUNNER, SET_RUNNER, 0); }

void stand_animation(Actor* r) { start_sequence_in_set(r, ANIM_STAND, SET_RUNNER, SET_RUNNER, 0); }

void move_step(Actor* r) {
    straight_step_shown(r);
    step_sequence(r);
}

void walk_off(Actor* r) {
    leave_field(r);
    show_actor(r);
}

void close_play_test(Actor* r) {
    const ActorMotion& m = *r->motion;
    if ((catcher_actor && catcher_actor->motion->action == CATCHER_BLOCKS) || event_is_set(EV_HOME_RUN) || m.out ||
        m.action == WALKING_BACK || !ball_actor)
        return;
    // Rounding up makes this work on both sides of the code change: 3, running to second, and 4,
    // standing on it, both give 2, and 7 gives 4.
    const int b = (m.base_code + 1) / 2;  // 4 home
    int16_t bx, bz;
    base_position(b, &bx, &bz);
    const ActorMotion& ball = *ball_actor->motion;
    bool held = false;
    if (ball.action == BALL_THROWN)
        held = ball.target_x == bx && ball.target_z == bz;
    else if (ball.action == BALL_HELD || ball.action == BALL_WITH_PITCHER)
        held = approx_distance(static_cast<int16_t>(ball.x - bx), static_cast<int16_t>(ball.z - bz)) < 120;
    if (!held) return;
    show_banner(5, 30, static_cast<int16_t>(scale_x(640) / 2), static_cast<int16_t>(scale_y(400) / 2));
    play_sfx(12, 0, 0);
    post_event_next(EV_SAFE);
}

bool is_batter_runner(const Actor* r) {
    return base_occupants[0] != NO_PLAYER && r->motion->player_id == base_occupants[0];
}

void runner_scores(Actor* r) {
    ActorMotion& m = *r->motion;
    const bool batter = is_batter_runner(r);
    Actor* batter_runner = nullptr;
    for (Actor* o : runner_slots)
        if (o && is_batter_runner(o) && in_play(o)) batter_runner = o;
    const bool counts = batter || play_phase != 2;
    if (counts) {
        // While the batter has not yet reached first, another runner's run is parked in
        // pending_run and announced by an event instead of being added to the score.
        const bool batter_not_past_first = batter_runner && batter_runner != r && batter_runner->motion->base_code < 2;
        if (!batter && batter_not_past_first && play_phase != 2) {
            pending_run = {m.player_id, static_cast<int16_t>(m.charged_player), m.unearned};
            post_event_now(EV_WAITING_RUN);
        } else {
            score_run(m.unearned, m.charged_player);
            note_scoring_player(m.player_id);
        }
    }
    // Code 8 keeps the scored runner out of steal_candidates and out of the half-over scoring in
    // runner_update.
    m.base_code = 8;
    post_event_both(EV_LEAVE_FIELD);
    walk_off(r);
}

// Puts him exactly on the bag and rounds his code up: 3 becomes 4, while an even code stays. A
// slide animation is left to play on, and its close-play test is left to sliding_step.
void stand_on_base(Actor* r, int16_t bx, int16_t bz, bool test_close) {
    ActorMotion& m = *r->motion;
    set_actor_position(r, bx, 0, bz);
    stop_at_position(r);
    stop_actor(r);
    set_runner_base_code(r, static_cast<uint8_t>((m.base_code + 1) & ~1u));
    // A runner who still owes a return after a catch does not become an ordinary standing runner,
    // who could lead off or steal.
    m.action = m.must_return ? STOPPED_AFTER_SLIDE : STANDING;
    m.start_base_code = m.base_code;
    m.off_base = 0;
    const uint8_t a = r->sequence->animation;
    const bool sliding = a == ANIM_SLIDE || a == ANIM_SLIDE_HEAD_FIRST;
    if (!sliding) stand_animation(r);
    if (test_close && !sliding) close_play_test(r);
}

bool told_to_go_on(const Actor* r, const Pad* pad) {
    if (human_runs())
        return commanded(r, pad, BIT_ADVANCE, false) || commanded(r, pad, BIT_STEAL, false) ||
               (pad && (pad->current & mask_of(r)) && commands_taken(r, pad));
    // The computer's decision comes from the approach script that approach_base ran shortly before
    // the bag.
    return human_fields() && runner_slot_bytes[slot_of(r)].approach_decision == 1;
}

void arrive_at_base(Actor* r, bool go_on, int16_t bx, int16_t bz, const Pad* pad) {
    ActorMotion& m = *r->motion;
    const int s = slot_of(r);
    if (human_runs() && go_on) runner_may_run[s] = 0;
    if (m.base_code == 1 && is_batter_runner(r)) play_record.batter_reached = 1;
    // With a pitch or fly undecided he may not go on, so he waits on the bag in HOLDING, which
    // runner_update resolves when the ball is settled.
    if (ball_live_in_air(r)) {
        stand_on_base(r, bx, bz, false);
        m.action = HOLDING;
        return;
    }
    if (m.action == ADVANCING) {
        // Awards two bases from where he started. A batter with start code 0 goes on at first,
        // since 3 > 1, and stops at second, where 3 > 3 fails. start_base_code must therefore stay
        // unchanged on the way.
        if ((m.start_base_code / 2) * 2 + 3 > m.base_code) {
            set_actor_position(r, bx, 0, bz);
            // The even code of the reached base has to be set first: run_to_next_base takes its
            // target from the code and would otherwise send him to the same bag again.
            set_runner_base_code(r, static_cast<uint8_t>(m.base_code + 1));
            run_to_next_base(r, ADVANCING);
        } else {
            stand_on_base(r, bx, bz, true);
        }
        return;
    }
    if (!event_is_set(EV_HOME_RUN) && !(go_on || told_to_go_on(r, pad))) {
        // The batter runs through first instead of stopping on it. He already owns the base with
        // code 2, and sub_state holds 10 ticks for the overrun.
        if (m.base_code == 1 && is_batter_runner(r) && area_of_point(predicted_landing.x, predicted_landing.z) < 7 &&
            !event_is_set(EV_STAY)) {
            set_runner_base_code(r, 2);
            m.sub_state = 10;
            close_play_test(r);
            m.action = OVERRUNNING;
            return;
        }
        stand_on_base(r, bx, bz, true);
        return;
    }
    set_actor_position(r, bx, 0, bz);
    set_runner_base_code(r, static_cast<uint8_t>(m.base_code + 1));
    m.start_base_code = m.base_code;
    run_to_next_base(r, RUNNING);
}

void count_moving_on(const Actor* r) {
    const ActorMotion& m = *r->motion;
    if (play_phase == 2 || is_batter_runner(r)) return;
    // Velocity towards second (z rising) or third (x falling) marks an advance; the batter and
    // runs in play phase 2 are not counted.
    if (m.vel_z > 0 || m.vel_x < 0) play_record.runner_advanced = static_cast<uint8_t>(play_record.runner_advanced + 1);
}

// The arrival at the base of the runner's code; 1 when he arrived.
bool arrival_test(Actor* r, const Pad* pad) {
    ActorMotion& m = *r->motion;
    const bool go_on = human_runs() && commanded(r, pad, BIT_ADVANCE, false) && path_clear(r, base_of(r) + 1);
    switch (m.base_code) {
        case 1:
            // The batter starts from his box, off the line; this brings him back onto the line
            // from home to first.
            if (m.z > 9 && m.x <= 1079) m.z = 0;
            if (m.x <= 1079) return false;
            arrive_at_base(r, go_on, 1080, 0, pad);
            return true;
        case 3:
            if (m.z <= 1079) return false;
            count_moving_on(r);
            arrive_at_base(r, go_on, 1080, 1080, pad);
            return true;
        case 5:
            if (m.x >= 1 || m.z <= 1079) return false;
            count_moving_on(r);
            arrive_at_base(r, go_on, 0, 1080, pad);
            return true;
        case 7:
            // Home plate is his run's target, so he arrives at z 0.
            if (m.z > 0) return false;
            // A fly still in the air may be caught, so he does not score yet. He waits with code 7
            // in HOLDING, which scores him once the ball is down or sends him back after a catch.
            if (batted_in_air()) {
                m.base_code = 6;
                run_to_next_base(r, RUNNING);  // reset the leg, then back to third to hold
                return_to_base(r);
                m.action = HOLDING;
                return true;
            }
            close_play_test(r);
            runner_scores(r);
            return true;
        default:
            return false;
    }
}

void steal_call_consumed(const Actor* r) {
    // A call of 1 to 3 names the base stolen from, so call 1 is used up when a runner nears
    // second. Call 5 ends with the first runner to near a base.
    const int next = base_of(r) + 1;
    if (steal_call == 5 || (steal_call >= 1 && steal_call <= 3 && steal_call + 1 == next)) steal_call = 0;
}

// Nearing the base ahead: the approach script once per base, and the stops that
// keep two runners off one base.
void approach_base(Actor* r) {
    ActorMotion& m = *r->motion;
    const int ahead = base_of(r) + 1;
    int32_t d = 0;
    if (!runner_distance_to_base(r, &d)) return;
    RunnerSlotBytes& bytes = runner_slot_bytes[slot_of(r)];
    // last_base_seen limits the script to one run per base, so the decision does not change from
    // frame to frame within the last 72.
    if (d <= APPROACH && bytes.last_base_seen != ahead) {
        bytes.last_base_seen = static_cast<uint8_t>(ahead);
        bytes.approach_decision = static_cast<uint8_t>(run_approach_script(r));
        steal_call_consumed(r);
    }
    const bool held_next = ahead <= 3 && runner_holding(ahead, r);
    const bool held_after = ahead + 1 <= 3 && runner_holding(ahead + 1, r);
    // On a fly, a runner holding the base after the next also stops him, because the line ahead
    // may have to stay put.
    bool stop = batted_in_air() && (held_next || held_after);
    if (held_next) {
        Actor* o = runner_holding(ahead, r);
        if (o && !o->motion->out) stop = true;
    }
    if (stop && d <= APPROACH) {
        stop_actor(r);
        stop_at_position(r);
        m.action = STOPPED;
        stand_animation(r);
    }
}

// 1 when he starts a slide this frame.
bool slide_into_base(Actor* r, const Pad* pad) {
    ActorMotion& m = *r->motion;
    if (event_is_set(EV_HOME_RUN) || ball_live_in_air(r)) return false;
    int kind = 0;
    if (human_runs() && pad && commands_taken(r, pad)) {
        Actor* lead = nullptr;
        // A human's slide button goes to the foremost runner between bases. The search starts at
        // base 1, so the batter running to first is not included.
        for (int b = 3; b >= 1 && !lead; --b)
            for (Actor* o : runner_slots)
                if (o && in_play(o) && base_of(o) == b && (o->motion->base_code & 1)) lead = o;
        if (lead == r) {
            if (pad->current & BIT_SLIDE) kind = 2;
            if (pad->current & BIT_SLIDE_HEAD_FIRST) kind = 3;
            if (kind) runner_may_run[slot_of(r)] = 0;
        }
    } else if (human_fields() && !(catcher_actor && catcher_actor->motion->action == CATCHER_BLOCKS)) {
        const uint8_t d = runner_slot_bytes[slot_of(r)].approach_decision;
        if (d == 2 || d == 3) kind = d;
    }
    if (!kind) return false;
    if (kind == 2 && rand16() % 100 < 75) kind = 4;
    const uint8_t animation = kind == 4 ? ANIM_SLIDE_HEAD_FIRST : ANIM_SLIDE;
    const int32_t loop = anim_duration(animation);
    // Where he would be when the slide animation ends. At 18 per tick over 10 ticks a runner to
    // second at z 901 would reach 1081, past 1080, so the slide starts now; at 900 he runs one
    // more frame.
    const int32_t px = m.x + m.vel_x * loop, pz = m.z + m.vel_z * loop;
    int16_t bx, bz;
    target_spot(r, base_of(r) + 1, &bx, &bz);
    const int next = base_of(r) + 1;
    // Being within 12 of the bag is enough in each direction, and it is the sole test on the way
    // to first.
    bool passes = approx_distance(static_cast<int16_t>(m.x - bx), static_cast<int16_t>(m.z - bz)) <= 12;
    if (next == 2) passes = passes || pz > 1080;
    if (next == 3) passes = passes || px < 0;
    if (next >= 4) passes = passes || pz < 0;
    if (!passes) return false;
    start_sequence_in_set(r, animation, SET_RUNNER, SET_RUNNER, 1);
    m.action = kind == 3 ? SLIDING_HEAD_FIRST : SLIDING;
    return true;
}

void out_step(Actor* r) {
    ActorMotion& m = *r->motion;
    if (!m.out) return;
    const int32_t loop = anim_duration(ANIM_SLIDE);
    const int32_t px = m.x + m.vel_x * loop, pz = m.z + m.vel_z * loop;
    int16_t bx, bz;
    const int next = base_of(r) + 1;
    target_spot(r, next, &bx, &bz);
    const bool past = (next == 1 && px > bx) || (next == 2 && pz > bz) || (next == 3 && px < bx) ||
                      (next >= 4 && pz < bz);
    Actor* owner = ball_owner_actor();
    // Home is base 4 for the fielder's position. He slides only when the ball is waiting at the
    // bag he runs to and the half is not over; otherwise he slows down for 15 ticks, or 5 after
    // the third out.
    const bool ball_holds = owner && base_under_actor(owner) == (next >= 4 ? 4 : next);
    if (m.base_code >= 2 && outs < 3 && past && ball_holds) {
        start_sequence_in_set(r, ANIM_SLIDE, SET_RUNNER, SET_RUNNER, 1);
        m.action = RUNNER_OUT_SLIDING;
        return;
    }
    if (!velocity_is_zero(r)) {
        m.action = RUNNER_OUT_STOPPING;
        m.sub_state = outs >= 3 ? 5 : 15;
        return;
    }
    walk_off(r);
}

// Slows the runner's velocity by the per cent each tick of this frame.
void slow_down(Actor* r, int percent) {
    ActorMotion& m = *r->motion;
    const int16_t ticks = frame_ticks();
    for (int i = 0; i < ticks; ++i) {
        // Joins whole part and 1/256 fraction before scaling, so slow speeds do not lose their
        // fraction. At 5 per cent, 10 is 2560, becomes 2432 and splits into 9 and 128, which is
        // 9.5. Running once per tick keeps the slowing independent of the frame length.
        int32_t vx = int32_t{m.vel_x} * 256 + m.vel_frac_x, vz = int32_t{m.vel_z} * 256 + m.vel_frac_z;
        vx = vx * (100 - percent) / 100;
        vz = vz * (100 - percent) / 100;
        m.vel_x = static_cast<int16_t>(vx >> 8);
        m.vel_frac_x = static_cast<uint16_t>(vx & 0xFF);
        m.vel_z = static_cast<int16_t>(vz >> 8);
        m.vel_frac_z = static_cast<uint16_t>(vz & 0xFF);
    }
}

void count_down_timer(Actor* r) {
    uint16_t& t = r->motion->sub_state;
    const int16_t ticks = frame_ticks();
    // Stops at 0, since the unsigned timer would otherwise wrap to a large value.
    t = ticks >= t ? 0 : static_cast<uint16_t>(t - ticks);
}

bool fly_caught_must_return(const Actor* r) { return play_record.caught_fly && r->motion->must_return; }

void back_after_catch(Actor* r) {
    return_to_base(r);
    // Set after return_to_base, which writes the plain RETURNING. returning_step needs the
    // difference: in this action he is out if the ball is at his base first.
    r->motion->action = RETURNING_AFTER_CATCH;
}

// The steal command of a human runner.
void human_steal(Actor* r) {
    ActorMotion& m = *r->motion;
    // A standing runner may not steal a base somebody holds; one already between bases is not
    // stopped by this test.
    if (!(m.base_code & 1) && runner_holding(base_of(r) + 1, r)) return;
    m.base_code = static_cast<uint8_t>(m.base_code & ~1u);
    run_to_next_base(r, STEALING);
    // At most one clip in 60 ticks, however many runners break.
    if (match_ticks - last_steal_clip_tick >= 60) {
        last_steal_clip_tick = match_ticks;
        cue_runner_breaks_clip();
    }
}

// The human's commands to a runner on or off his base; 1 when one was taken.
bool human_commands(Actor* r, const Pad* pad) {
    ActorMotion& m = *r->motion;
    if (!human_runs()) return false;
    // The order sets the priority: a full return beats a step back, then comes the steal, then the
    // advance. One command is taken per call.
    if (commanded(r, pad, BIT_BACK, true)) {
        return_to_base(r);
        return true;
    }
    if (commanded(r, pad, BIT_RETREAT, true)) {
        if (m.base_code & 1) {
            return_to_base(r);
        } else if (m.off_base) {
            // Each press gives up one step of 36, so a lead of 2 shrinks to a spot 36 off the bag.
            // With no lead left the command is still consumed.
            --m.off_base;
            start_sequence_in_set(r, ANIM_LEAD_BACK, SET_RUNNER, SET_RUNNER, 1);
            int16_t x, z;
            base_path_point(base_of(r), static_cast<int16_t>(LEAD_STEP * m.off_base), &x, &z);
            move_actor_to(speed_of(r) / 2, r, x, 0, z);
            m.action = LEADING_STEP;
        }
        return true;
    }
    if (commanded(r, pad, BIT_STEAL, false)) {
        human_steal(r);
        return true;
    }
    if (commanded(r, pad, BIT_ADVANCE, true) && path_clear(r, base_of(r) + 1)) {
        const uint16_t bs = ball_actor ? ball_actor->motion->action : 0;
        if (bs != BALL_BATTED && !(m.base_code & 1)) {
            ++m.off_base;
            // Before the pitch the first three presses lengthen the lead to 36, 72 and 108; the
            // fourth sends him running. In another play phase the first press does, and
            // run_to_next_base clears the step count.
            if (m.off_base < 4 && play_phase == 0) {
                int16_t x, z;
                base_path_point(base_of(r), static_cast<int16_t>(LEAD_STEP * m.off_base), &x, &z);
                move_actor_to(speed_of(r) / 2, r, x, 0, z);
                start_sequence_in_set(r, ANIM_LEAD, SET_RUNNER, SET_RUNNER, 1);
                m.action = LEADING_STEP;
            } else {
                run_to_next_base(r, RUNNING);
            }
        } else {
            run_to_next_base(r, RUNNING);
        }
        return true;
    }
    return false;
}

bool batter_set() {
    if (!batter_actor) return false;
    int16_t x, z;
    batter_box_offsets(batter_actor, &x, &z);
    // Needs the exact box position, so computer runners take no lead while the batter is still
    // walking in.
    return batter_actor->motion->x == x && batter_actor->motion->z == z &&
           (camera_at_preset(0) || camera_at_preset(1)) && play_state == 23;
}

void on_base_step(Actor* r, const Pad* pad) {
    ActorMotion& m = *r->motion;
    const uint16_t bs = ball_actor ? ball_actor->motion->action : 0;
    if (bs == BALL_GROUND_RULE) {
        move_step(r);
        return;
    }
    // Against a human fielder, the computer's runners give up their leads on a pickoff or throw.
    if (human_fields() && (event_is_set(EV_PICKOFF) || bs == BALL_THROWN) && m.off_base) {
        return_to_base(r);
        return;
    }
    if (event_is_set(EV_BACK_TO_BASES)) {
        return_to_base(r);
        return;
    }
    if (m.out) {
        out_step(r);
        return;
    }
    if (m.action == STANDING) {
        if (human_runs()) {
            if (human_commands(r, pad)) return;
        } else if (human_fields()) {
            if (m.off_base == 0 && batter_set() && m.base_code >= 2 && m.base_code < 8) {
                const int32_t lead = leadoff_for(r);
                // At most 4 steps, 144 from the bag.
                m.off_base = static_cast<uint8_t>(lead < 0 ? 0 : lead > 4 ? 4 : lead);
                if (m.off_base) {
                    int16_t x, z;
                    base_path_point(base_of(r), static_cast<int16_t>(LEAD_STEP * m.off_base), &x, &z);
                    move_actor_to(speed_of(r) / 2, r, x, 0, z);
                    start_sequence_in_set(r, ANIM_LEAD, SET_RUNNER, SET_RUNNER, 1);
                    m.action = LEADING_STEP;
                    return;
                }
            }
            if (steal_now(r)) return;
        }
    }
    move_step(r);
    // The award of two bases counts from this code, so it stops following him once the ball is off
    // the field.
    if (!ball_off_field()) m.start_base_code = static_cast<uint8_t>(m.base_code & ~1u);
    if (event_is_set(EV_BALL_HIT) && (human_runs() || human_fields())) {
        // After this event he goes halfway, 540, and waits there; otherwise the running script
        // decides for him.
        if (event_is_set(EV_WALL_AFTER_BOUNCE)) {
            int16_t x, z;
            base_path_point(base_of(r), PART_WAY, &x, &z);
            m.base_code |= 1;
            move_actor_to(speed_of(r), r, x, 0, z);
            run_animation(r);
            m.action = WAITING_PART_WAY;
        } else {
            run_bsrunnr_script(r);
        }
    }
    if (event_is_set(EV_HOME_RUN)) run_to_next_base(r, RUNNING);
}

// The point of his path he can reach on a fly ball and still get back before the throw.
void hold_point_step(Actor* r) {
    ActorMotion& m = *r->motion;
    post_event_next(28);
    const uint32_t s = speed_of(r);
    const int b = base_of(r);
    // The ground he can cover in the flight time left, less 30 ticks: with 60 ticks left and 10
    // inches per tick that is 300. It is capped at halfway, 540.
    int32_t reach = (fly_ticks_left - 30) * static_cast<int32_t>(s) / 256;
    const int32_t to_next = s ? 1080 * 256 / static_cast<int32_t>(s) : 0;
    Actor* chaser = catch_candidates[0].slot >= 0 && catch_candidates[0].slot < 9
                        ? *actor_role(catch_candidates[0].slot + 1)->global
                        : nullptr;
    const int32_t throw_ticks = chaser ? throw_time(chaser, distance_to_base_spot(chaser, b + 1)) : 0;
    // If he could run the whole leg less than 12 ticks after the throw from the catcher of the
    // fly, he waits on the bag so that he can leave right after the catch. At 10 inches per tick
    // the leg takes 108 ticks.
    if (to_next < throw_ticks + 12 || reach < 0) reach = 0;
    Actor* owner = ball_owner_actor();
    if (owner && approx_distance(static_cast<int16_t>(owner->motion->x - m.x),
                                 static_cast<int16_t>(owner->motion->z - m.z)) <= 73)
        reach = 0;
    if (reach > PART_WAY) reach = PART_WAY;
    int16_t x, z;
    base_path_point(b, static_cast<int16_t>(reach), &x, &z);
    if (reach == 0) target_spot(r, b, &x, &z);
    const int32_t away = approx_distance(static_cast<int16_t>(x - m.x), static_cast<int16_t>(z - m.z));
    // The target shifts each frame with the flight time, so small changes up to 72 are ignored;
    // going back to the bag is not.
    if (away > APPROACH || reach == 0) move_actor_to(s, r, x, 0, z);
    move_step(r);
    if (progress_from(b, r) <= 25 && reach == 0) {
        int16_t bx, bz;
        target_spot(r, b, &bx, &bz);
        m.base_code = static_cast<uint8_t>(b * 2 + 1);
        m.base_code = static_cast<uint8_t>(b * 2 - 1 >= 0 ? m.base_code : 0);
        stand_on_base(r, bx, bz, false);
        m.base_code = static_cast<uint8_t>(b * 2);
    }
    if (event_is_set(EV_HOME_RUN)) run_to_next_base(r, RUNNING);
}

void running_step(Actor* r, const Pad* pad) {
    ActorMotion& m = *r->motion;
    // Awarded bases skip the checks for outs, catches and slides, since no play can be made on
    // him.
    if (m.action != ADVANCING) {
        show_actor(r);
        if (fly_caught_must_return(r)) {
            back_after_catch(r);
            return;
        }
        if (runners_stay && m.base_code >= 2) {
            return_to_base(r);
            return;
        }
        if (m.out) {
            out_step(r);
            return;
        }
        if (slide_into_base(r, pad)) return;
        // A runner who goes with no pitch in the air starts a play of his own: the phase becomes 2
        // and the fielders cover the bases.
        if (play_phase == 0 && !pitch_in_flight()) {
            play_phase = 2;
            set_base_coverage(1);
        }
    }
    approach_base(r);
    // approach_base may have just stopped him; moving on would carry him off the spot.
    if (m.action == STOPPED) return;
    move_step(r);
    if (human_runs() && (commanded(r, pad, BIT_BACK, true) || commanded(r, pad, BIT_RETREAT, true))) {
        return_to_base(r);
        return;
    }
    arrival_test(r, pad);
}

void returning_step(Actor* r, const Pad* pad) {
    ActorMotion& m = *r->motion;
    if (!m.out) post_event_next(EV_RETURNING);
    move_step(r);
    if (!arrived(r)) {
        if (human_commands(r, pad)) return;
        return;
    }
    // A frame can carry him past the bag, so he is put on the target before standing.
    snap_to_target(r);
    stop_actor(r);
    const int b = base_of(r);
    Actor* owner = ball_owner_actor();
    // Doubled off: the ball was at his base when he got back after the catch. The batter's base 0
    // is compared as home, 4.
    if (m.action == RETURNING_AFTER_CATCH && owner && base_under_actor(owner) == (b == 0 ? 4 : b)) {
        m.out = 1;
        record_out(1, m.x, m.y, m.z, 1, r);
        walk_off(r);
        return;
    }
    // Someone else has taken the base meanwhile, so he has to go forward again.
    if (runner_holding(b, r)) {
        run_to_next_base(r, RUNNING);
        return;
    }
    m.action = STANDING;
    // Touching the base settles the duty to return, so he may run again.
    m.must_return = 0;
    set_runner_base_code(r, m.start_base_code);
    m.off_base = 0;
    stand_animation(r);
}

void sliding_step(Actor* r) {
    ActorMotion& m = *r->motion;
    move_step(r);
    if (event_is_set(EV_SLIDE_TOUCH)) {
        // The touch of the bag stops him and judges the play, while the code changes only at the
        // end of the slide, in a later event.
        stop_actor(r);
        play_record.kept100[1] = m.player_id;
        close_play_test(r);
    }
    if (!event_is_set(EV_SLIDE_END)) return;
    if (m.action == RUNNER_OUT_ON_SLIDE) {
        walk_off(r);
        return;
    }
    uint8_t code = m.base_code;
    if (code & 1) code = static_cast<uint8_t>(code + 1);
    if (code >= 8) {
        // A runner who still owes a return does not score by sliding home; he waits for the
        // command to go back.
        if (m.must_return) {
            m.action = STOPPED_AFTER_SLIDE;
            return;
        }
        runner_scores(r);
        return;
    }
    int16_t bx, bz;
    target_spot(r, code / 2, &bx, &bz);
    set_actor_position(r, bx, 0, bz);
    stop_at_position(r);
    set_runner_base_code(r, code);
    m.start_base_code = code;
    m.action = STANDING;
}

}  // namespace

// Decides for a standing runner whether his steal starts this frame. A call of 1 to 3 means the
// runner on that base and 5 means everybody, except the man on third when first_and_third is set;
// other values are dropped. Returns 1 only when he has been sent.
int steal_now(Actor* r) {
    ActorMotion& m = *r->motion;
    if (hit_and_run_flag) steal_call = 5;
    const int b = m.base_code >= 6 ? 3 : m.base_code >= 4 ? 2 : 1;
    if (steal_call == 4 || steal_call >= 6) steal_call = 0;
    const bool his = steal_call == b || (steal_call == 5 && !(first_and_third && b == 3));
    if (!his) return 0;
    const ActorMotion* ball = ball_actor ? ball_actor->motion : nullptr;
    // No break while the ball is held at this spot and the pitcher has not begun his delivery.
    if (ball && (ball->action == BALL_HELD || ball->action == BALL_WITH_PITCHER) && ball->x == 513 &&
        ball->z == 513 && pitcher_actor && pitcher_actor->motion->action != PITCHER_DELIVERING)
        return 0;
    uint16_t& t = m.sub_state;
    bool go = false;
    if (t == STEAL_DELAY_UNDECIDED) {
        if (!event_is_set(EV_WINDUP)) return 0;
        // The delay is drawn once, at the windup: 0 to 6 ticks, with 0 leaving at once. It lives
        // in sub_state, which other actions use as a timer, so STEAL_DELAY_UNDECIDED must be put
        // back afterwards.
        t = static_cast<uint16_t>(rand16() % 7);
        go = t == 0;
    } else {
        const int16_t ticks = frame_ticks();
        go = ticks >= t;
        t = go ? 0 : static_cast<uint16_t>(t - ticks);
    }
    if (!go) return 0;
    t = STEAL_DELAY_UNDECIDED;
    m.base_code = static_cast<uint8_t>(m.base_code & ~1u);
    run_to_next_base(r, STEALING);
    return 1;
}

void run_to_next_base(Actor* runner, uint16_t action) {
    ActorMotion& m = *runner->motion;
    int16_t x, z;
    target_spot(runner, base_of(runner) + 1, &x, &z);
    uint32_t speed = speed_of(runner);
    // Not faster than the runner just ahead who left the same base.
    for (const Actor* o : runner_slots) {
        // Only a runner from the same starting base who is between bases and not behind him sets
        // the limit.
        if (!o || o == runner || !in_play(o) || o->motion->start_base_code != m.start_base_code) continue;
        if (!(o->motion->base_code & 1) || o->motion->base_code < m.base_code) continue;
        const uint32_t ahead = speed_of(o);
        // One inch per tick slower: a runner at 3072 behind one at 2816 gets 2560 and cannot run
        // into him.
        if (speed >= ahead && ahead > 256) speed = ahead - 256;
    }
    move_actor_to(speed, runner, x, 0, z);
    m.base_code = static_cast<uint8_t>(m.base_code | 1);
    m.off_base = 0;
    run_animation(runner);
    show_actor(runner);
    m.action = action;
}

void return_to_base(Actor* runner) {
    ActorMotion& m = *runner->motion;
    const int base = base_of(runner);
    int16_t x, z;
    target_spot(runner, base, &x, &z);
    move_actor_to(speed_of(runner), runner, x, 0, z);
    m.action = RETURNING;
    // The code stays odd on the way back, so he counts as off base and can be put out until he
    // arrives.
    m.base_code = static_cast<uint8_t>(m.base_code | 1);
    m.off_base = 0;
    run_animation(runner);
    // A runner on his way to this base goes back too.
    for (Actor* other : runner_slots) {
        if (!other || other == runner || other->motion->action == RETURNING || !in_play(other)) continue;
        // Clears the way down the line: a runner returning to second also turns back the man with
        // code 3. RETURNING is set before the recursion, so nobody is turned twice.
        if (base > 0 && other->motion->base_code == 2 * base - 1 && other->motion->action != RETURNING_AFTER_CATCH)
            return_to_base(other);
    }
}

// Finds a base for each human-run runner who was left waiting between bases. Bases that are held
// or being run to are marked first, then the waiting ones are settled from the rear. With the
// batter on first and runners waiting past first and second, the first of them finds his base
// taken and goes to second, which pushes the other on to third.
void settle_runners_left_between_bases() {
    if (!human_runs() || is_derby_or_practice()) return;
    bool taken[5] = {};
    Actor* left[4] = {};
    int count = 0;
    for (Actor* o : runner_slots) {
        if (!in_play(o)) continue;
        const ActorMotion& m = *o->motion;
        const int b = base_of(o);
        if (!(m.base_code & 1)) {
            if (b <= 4) taken[b] = true;
        } else if (m.action == WAITING_PART_WAY || m.action == STOPPED) {
            left[count++] = o;
        } else {
            const bool back = m.action == RETURNING || m.action == RETURNING_AFTER_CATCH;
            // A runner under way claims the base he is heading for, not the one he left; past
            // third that is home.
            taken[back ? b : b + 1 > 4 ? 4 : b + 1] = true;
        }
    }
    // The trailing runner first: he decides whether the one ahead of him can go back.
    auto behind = [](const Actor* a, const Actor* b) {
        const int ba = base_of(a), bb = base_of(b);
        return ba != bb ? ba < bb : progress_from(ba, a) < progress_from(bb, b);
    };
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && behind(left[j], left[j - 1]); --j) std::swap(left[j], left[j - 1]);
    for (int i = 0; i < count; ++i) {
        Actor* r = left[i];
        const int b = base_of(r);
        if (b >= 1 && !taken[b]) {
            taken[b] = true;
            return_to_base(r);
        } else {
            // Home is not reserved, since more than one runner may go there.
            if (b + 1 < 4) taken[b + 1] = true;
            run_to_next_base(r, RUNNING);
        }
    }
}

void runner_update(Actor* r) {
    ActorMotion& m = *r->motion;
    // Set anew on each update, so a changed base-running setting takes effect at once.
    set_masks();
    const Pad* pad = batting_pad();
    if (in_play(r) && event_is_set(EV_GROUND_RULE)) {
        m.base_code = static_cast<uint8_t>(m.base_code & ~1u);
        run_to_next_base(r, ADVANCING);
    }
    if (event_is_set(EV_HALF_OVER) && m.action != OFF_FIELD) {
        if (m.action != WALKING_OFF && !m.out && m.base_code < 8) {
            score_run(m.unearned, m.charged_player);
            note_scoring_player(m.player_id);
        }
        // Leaving him in OFF_FIELD makes this block run once per runner, so no run is counted
        // twice while the event lasts.
        m.action = OFF_FIELD;
    }
    switch (m.action) {
        case WALKING_OFF:
            show_actor(r);
            move_step(r);
            // He need not reach the edge: once the others have settled and the camera is back at
            // preset 0, he is simply hidden.
            if (arrived(r) || (runners_settled(0) && camera_at_preset(0))) {
                m.action = OFF_FIELD;
                hide_actor(r);
            }
            break;
        case OFF_FIELD:
            hide_actor(r);
            return;
        case RUNNING:
        case STEALING:
        case ADVANCING:
            running_step(r, pad);
            break;
        case STANDING:
            on_base_step(r, pad);
            break;
        case RETURNING:
        case RETURNING_AFTER_CATCH:
            returning_step(r, pad);
            break;
        case LEADING_STEP:
            if (!arrived(r)) {
                move_step(r);
            } else {
                snap_to_target(r);
                stop_actor(r);
                // on_base_step takes commands only in STANDING, so the change has to come before
                // the call below.
                m.action = STANDING;
            }
            if (fly_caught_must_return(r)) {
                back_after_catch(r);
                break;
            }
            on_base_step(r, pad);
            break;
        case STOPPED: {
            // Works the code out anew from where he stopped: (1080, 400) gives 3 and (500, 1080)
            // gives 5.
            m.base_code = m.x < 1080 && m.z == 0 ? 1 : m.x >= 1080 && m.z < 1080 ? 3 : m.z >= 1080 && m.x > 0 ? 5 : 7;
            if (m.out) {
                walk_off(r);
                break;
            }
            if (fly_caught_must_return(r)) {
                back_after_catch(r);
                break;
            }
            if (human_commands(r, pad)) break;
            const uint8_t d = runner_slot_bytes[slot_of(r)].approach_decision;
            // A decision other than 0 sends him on as soon as the next base is free and no fly is
            // in the air.
            if (d != 0 && !runner_holding(base_of(r) + 1, r) && !batted_in_air()) run_to_next_base(r, RUNNING);
            break;
        }
        case WAITING_PART_WAY:
            move_step(r);
            if (arrived(r)) stop_actor(r);
            if (fly_caught_must_return(r)) {
                back_after_catch(r);
                break;
            }
            if (event_is_set(EV_HOME_RUN)) {
                run_to_next_base(r, RUNNING);
                break;
            }
            human_commands(r, pad);
            break;
        case SLIDING:
        case SLIDING_HEAD_FIRST:
        case RUNNER_OUT_ON_SLIDE:
            sliding_step(r);
            break;
        case STOPPED_AFTER_SLIDE:
            if (human_runs() && commanded(r, pad, BIT_BACK, true)) return_to_base(r);
            break;
        case HOLDING:
            if (fly_caught_must_return(r)) {
                back_after_catch(r);
                break;
            }
            if (human_runs() && commanded(r, pad, BIT_BACK, true)) {
                return_to_base(r);
                break;
            }
            if ((ball_actor && ball_actor->motion->action == BALL_THROWN) || pitch_in_flight() ||
                (pitcher_actor && pitcher_actor->motion->action == PITCHER_DELIVERING) || batted_in_air())
                break;
            if (m.base_code < 7) {
                // A runner on the bag keeps his even code; one held at home still has 7 and scores
                // instead.
                m.base_code = static_cast<uint8_t>((m.base_code + 1) & ~1u);
                m.start_base_code = m.base_code;
                m.action = STANDING;
            } else {
                runner_scores(r);
            }
            break;
        case HOLDING_PART_WAY:
            hold_point_step(r);
            break;
        case OVERRUNNING:
            move_step(r);
            // Over the 10 ticks set on arrival, 5 per cent a tick leaves about 60 per cent of his
            // speed; then he walks back at half his running speed.
            slow_down(r, 5);
            count_down_timer(r);
            if (m.sub_state == 0) {
                // Hands the shared field back to the steal delay; a leftover 0 would read as a
                // delay that has run out.
                m.sub_state = STEAL_DELAY_UNDECIDED;
                m.action = WALKING_BACK;
                move_actor_to(speed_of(r) / 2, r, 1080, 0, 0);
            }
            break;
        case WALKING_BACK:
            move_step(r);
            if (m.x < 1080) {
                // Code 1 makes stand_on_base see a change to 2, so the base-code event is posted
                // on his return.
                m.base_code = 1;
                stand_on_base(r, 1080, 0, false);
                on_base_step(r, pad);
            }
            break;
        case RUNNER_OUT_SLIDING:
            move_step(r);
            if (approx_distance(static_cast<int16_t>(m.target_x - m.x), static_cast<int16_t>(m.target_z - m.z)) <= 12)
                stop_actor(r);
            if (event_is_set(EV_SLIDE_END)) walk_off(r);
            break;
        case RUNNER_OUT_STOPPING:
            move_step(r);
            // A batter put out before first runs on at full speed until he reaches the bag, unless
            // that was the third out.
            if (m.base_code >= 2 || outs >= 3 || m.x > 1079) slow_down(r, 2);
            count_down_timer(r);
            if (m.sub_state == 0) walk_off(r);
            break;
        default:
            break;
    }
    // Runs after the movement, so scale and culling use this frame's position.
    set_actor_world_scale(r);
    cull_actor_near_camera(r);
}
