#include "tools/scriptpad/scriptpad.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/pads.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "match/game_frame.h"
#include "match/match_queries.h"
#include "match/match_state.h"
#include "match/match_setup.h"
#include "match/pitch_meter.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/field_helpers.h"

namespace scriptpad {

namespace {

Driver* active = nullptr;

constexpr GameEvent EV_CHOOSE_PITCH = 76;
constexpr uint16_t PITCHER_CHOOSING = 90, PITCHER_CHOSEN = 91, PITCHER_SET_FOR_METER = 92, PITCHER_AIMED = 97,
                   DERBY_PANEL_UP = 192;
enum : uint8_t { STAGE_WAITING, STAGE_CHOSEN, STAGE_AIMED, STAGE_POWER, STAGE_ACCURACY, STAGE_THROWN };

// The pads' own hooks, which the driver's hook runs first: they turn the
// device's readings into bits, and the port's source sets every bit it maps,
// so the driver adds its bits last.
struct Chained {
    Pad* pad;
    PadHook hook;
};
Chained chained[CONTROLLER_PORTS];

// Each player's pad is the one of the port he owns at the poll.
void PostUpdate(Pad* pad) {
    for (const Chained& c : chained)
        if (c.pad == pad) {
            if (c.hook) c.hook(pad);
            break;
        }
    if (!active) return;
    for (const ControllerPort& p : controller_ports)
        if (p.pad == pad && p.owner == 1) pad->current |= active->NextBits();
        else if (p.pad == pad && p.owner == 2) pad->current |= active->NextBitsTwo();
}

bool EventListed(GameEvent ev) {
    for (const auto& list : game_events.list)
        for (GameEvent e : list)
            if (e == ev) return true;
    return false;
}

// Over the network the pad is this machine's player: the creator's side 0 or the joiner's side 1.
bool NetworkSideBats() { return batting_side == (net_role == 2 ? 1 : 0); }

// Two humans on this machine: player one plays side 0, player two side 1.
bool LocalTwoHumans() { return game_mode != GM_NETWORK && program_state == PS_TWO_HUMANS; }
bool PlayerSideBats(int player) { return (player == 1) == (side0_batting() != 0); }

bool DriverFields(int player) {
    if (LocalTwoHumans()) return !PlayerSideBats(player);
    if (player != 1) return false;
    if (game_mode == GM_PITCHING_PRACTICE) return true;
    if (game_mode == GM_NETWORK) return program_state == PS_TWO_HUMANS && !NetworkSideBats();
    return program_state == PS_HUMAN_FIELDS;
}

// A pitch on its way and near enough the plate to swing at.
bool PitchToSwingAt() {
    constexpr int32_t SWING_DISTANCE = 240;  // x + z: the plate at 0, the mound at 1026
    return pitch_in_flight() && ball_actor && ball_actor->motion->x + ball_actor->motion->z < SWING_DISTANCE;
}

// A runner of the batting side sent part way on a ball that reaches the wall.
constexpr uint16_t RUNNER_PART_WAY = 142;
bool RunnerWaitsPartWay() {
    for (Actor* a = actor_list.head; a; a = a->next)
        if (a->motion->role == ROLE_RUNNER && a->motion->action == RUNNER_PART_WAY) return true;
    return false;
}

// A runner of the batting side standing on his base while the runner behind
// him heads for it: a forced runner the play left standing (a fly that dropped).
bool ForcedRunnerStands() {
    bool on_base[8] = {}, heading[8] = {};
    for (Actor* a = actor_list.head; a; a = a->next) {
        const uint8_t base = static_cast<uint8_t>(a->motion->base_code);
        // A runner who scored or is out keeps his last base code once done.
        if (a->motion->role != ROLE_RUNNER || base >= 8 || runner_is_done(a)) continue;
        (base % 2 ? heading : on_base)[base] = true;
    }
    for (int base = 2; base <= 6; base += 2)
        if (on_base[base] && heading[base - 1]) return true;
    return false;
}

bool DriverBats(int player) {
    if (LocalTwoHumans()) return PlayerSideBats(player);
    if (player != 1) return false;
    if (game_mode == GM_DERBY || game_mode == GM_BATTING_PRACTICE) return true;
    if (game_mode == GM_NETWORK) return program_state == PS_TWO_HUMANS && NetworkSideBats();
    return program_state == PS_HUMAN_BATS;
}

}  // namespace

bool ParseScript(const char* text, Script* out) {
    struct Name {
        const char* name;
        uint32_t bits;
    };
    static constexpr Name names[] = {{"leave", BIT_LEAVE}, {"pitch", BIT_PITCH}, {"swing", BIT_SWING},
                                     {"bunt", BIT_BUNT},   {"pause", BIT_PAUSE}, {"pause2", BIT_PAUSE_TWO},
                                     {"up", BIT_UP},       {"down", BIT_DOWN},   {"left", BIT_LEFT},
                                     {"right", BIT_RIGHT}};
    std::string s = text ? text : "";
    size_t at = 0;
    while (at < s.size()) {
        size_t end = s.find(',', at);
        if (end == std::string::npos) end = s.size();
        const std::string item = s.substr(at, end - at);
        at = end + 1;
        if (item.empty()) continue;
        const size_t colon = item.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        char* stop = nullptr;
        const unsigned long poll = std::strtoul(item.c_str(), &stop, 10);
        if (stop != item.c_str() + colon) return false;
        std::string what = item.substr(colon + 1);
        uint8_t player = 1;
        if (what.size() > 2 && what.compare(what.size() - 2, 2, "@2") == 0) {
            player = 2;
            what.resize(what.size() - 2);
        }
        uint32_t bits = 0;
        for (const Name& n : names)
            if (what == n.name) bits = n.bits;
        if (!bits) {
            bits = static_cast<uint32_t>(std::strtoul(what.c_str(), &stop, 0));
            if (what.empty() || *stop) return false;
        }
        out->presses.push_back({static_cast<uint32_t>(poll), bits, player});
    }
    return true;
}

Driver::Driver(Script script) : script_(std::move(script)), state_(script_.seed ? script_.seed : 1) {}

Driver::~Driver() { Detach(); }

void Driver::Attach() {
    active = this;
    for (int i = 0; i < CONTROLLER_PORTS; ++i) {
        Pad* pad = controller_ports[i].pad;
        if (!pad || pad->post_update == PostUpdate) continue;
        chained[i] = {pad, pad->post_update};
        pad->post_update = PostUpdate;
    }
}

void Driver::Detach() {
    if (active != this) return;
    for (Chained& c : chained) {
        if (c.pad && c.pad->post_update == PostUpdate) c.pad->post_update = c.hook;
        c = Chained{};
    }
    active = nullptr;
}

uint16_t Driver::Random() {
    // xorshift on 16 bits: the driver's own numbers, apart from the game's.
    uint16_t x = state_;
    x ^= static_cast<uint16_t>(x << 7);
    x ^= static_cast<uint16_t>(x >> 9);
    x ^= static_cast<uint16_t>(x << 8);
    state_ = x;
    return x;
}

void Driver::StartPower(Player& me) {
    // Mostly within the power limit, now and then above it; a pitch pressed
    // in the window now and then a frame early or late.
    constexpr int LIMIT_PERCENT = 85, MISS_PERCENT = 15;
    uint16_t limit, full, low, high;
    pitch_meter_window(&limit, &full, &low, &high);
    me.power_goal = Random() % 100 < LIMIT_PERCENT ? static_cast<uint8_t>(limit - 25 + Random() % 26)
                                                     : static_cast<uint8_t>(limit + 1 + Random() % 15);
    me.accuracy_miss = Random() % 100 < MISS_PERCENT ? (Random() & 1 ? 1 : -1) : 0;
    me.window_passed = false;
    me.stage = STAGE_POWER;
}

uint32_t Driver::PowerBits(Player& me, uint16_t pitcher, const ActorMotion* meter) {
    if (!meter) return 0;
    if (meter->action == METER_POWER) {
        // Held while the needle rises, let go where the next step would pass the goal.
        if (meter->value + pitch_meter_rate(false) <= me.power_goal) return BIT_PITCH;
        me.stage = STAGE_ACCURACY;
        return 0;
    }
    if (meter->action == METER_ACCURACY) {
        me.stage = STAGE_ACCURACY;
        return 0;
    }
    // Still waiting for the press: let go, to press anew.
    if (pitcher == PITCHER_AIMED) {
        me.stage = STAGE_AIMED;
        return 0;
    }
    return BIT_PITCH;  // the press was taken: the needle starts next frame
}

uint32_t Driver::AccuracyBits(Player& me, const ActorMotion& meter) {
    if (meter.action != METER_ACCURACY) {
        if (meter.action != METER_POWER) me.stage = STAGE_THROWN;
        return 0;
    }
    uint16_t limit, full, low, high;
    pitch_meter_window(&limit, &full, &low, &high);
    const auto inside = [&](uint16_t v) { return v >= low && v <= high; };
    // The press is read after this frame's move of the needle.
    const uint16_t next = accuracy_needle_step(meter.value, false);
    bool press = inside(next);
    if (me.accuracy_miss < 0 && !press) press = next > high && inside(accuracy_needle_step(next, false));
    if (me.accuracy_miss > 0) {
        press = me.window_passed;
        me.window_passed = me.window_passed || inside(next);
    }
    if (!press) return 0;
    me.stage = STAGE_THROWN;
    return BIT_PITCH;
}

int Driver::SwingPercent() const {
    // Where the pitch crosses the plate: far more swings at strikes than at
    // balls, mostly a take at 3-0, the zone protected with two strikes.
    const bool strike = !pitch_target_outside_zone();
    const int at = strike ? script_.swing_at_strike : script_.swing_at_ball;
    if (balls == 3 && strikes == 0) return strike ? at / 4 : at / 10;
    if (strikes == 2) return strike ? at + (100 - at) * 2 / 3 : std::min(2 * at, 100);
    return at;
}

uint32_t Driver::AimBits(Player& me) {
    if (!pitch_in_flight() || !batting_cursor_actor) {
        me.lift = -1;
        me.ball_seen = false;
        return 0;
    }
    constexpr int LIFT_LOW = 3, LIFT_SPREAD = 4;  // inches under the ball
    if (me.lift < 0) me.lift = static_cast<int8_t>(LIFT_LOW + Random() % LIFT_SPREAD);
    const ActorMotion& b = *ball_actor->motion;
    const int32_t x = b.x, y = b.y, z = b.z;
    const bool seen = me.ball_seen;
    const int32_t closing = (me.ball_x + me.ball_z) - (x + z);
    const int32_t was_x = me.ball_x, was_y = me.ball_y, was_z = me.ball_z;
    me.ball_seen = true, me.ball_x = x, me.ball_y = y, me.ball_z = z;
    if (!seen || closing <= 0) return 0;
    // Where it crosses the plate's front (x + z = 0), carried on at this poll's
    // step: across the plate (x - z) / 2, and the height.
    const int32_t ahead = x + z;
    const int32_t across = (x - z) / 2 + ((x - z) - (was_x - was_z)) / 2 * ahead / closing;
    const int32_t height = y + (y - was_y) * ahead / closing;
    const ActorMotion& c = *batting_cursor_actor->motion;
    uint32_t bits = 0;
    const int32_t want_y = height - me.lift;
    if (c.y < want_y - 1) bits |= BIT_UP;
    else if (c.y > want_y + 1) bits |= BIT_DOWN;
    if (c.x < across - 1) bits |= BIT_RIGHT;
    else if (c.x > across + 1) bits |= BIT_LEFT;
    return bits;
}

uint32_t Driver::PlayBits(int player) {
    Player& me = players_[player - 1];
    uint32_t bits = 0;
    // The derby's panel between turns waits for a key: the pitch button anew.
    if (player == 1 && game_mode == GM_DERBY && derby_status_actor &&
        derby_status_actor->motion->action == DERBY_PANEL_UP && !(me.last_bits & BIT_PITCH))
        bits |= BIT_PITCH;
    if (DriverFields(player) && pitcher_actor) {
        const uint16_t action = pitcher_actor->motion->action;
        const ActorMotion* meter = pitch_meter_actor ? pitch_meter_actor->motion : nullptr;
        // He delivers once the power is set, while the meter takes the accuracy.
        const bool pitching = action == PITCHER_CHOOSING || action == PITCHER_CHOSEN ||
                              action == PITCHER_SET_FOR_METER || action == PITCHER_AIMED ||
                              (meter && (meter->action == METER_POWER || meter->action == METER_ACCURACY));
        if (me.stage == STAGE_WAITING && EventListed(EV_CHOOSE_PITCH)) {
            // A slot that holds a pitch: up, right, down, left choose 0..3.
            uint8_t slots = 0;
            while (slots < 4 && pitch_repertoire[slots] != NO_PITCH) ++slots;
            me.pitch_slot = static_cast<uint8_t>(slots ? Random() % slots : 0);
            static constexpr uint32_t directions[4] = {BIT_UP, BIT_RIGHT, BIT_DOWN, BIT_LEFT};
            bits |= directions[me.pitch_slot];
            me.stage = STAGE_CHOSEN;
        } else if (me.stage != STAGE_WAITING && !pitching) {
            // Delivered, or the pitcher left the choice before taking it:
            // wait for him to ask again.
            me.stage = STAGE_WAITING;
        } else if (me.stage == STAGE_CHOSEN || me.stage == STAGE_AIMED) {
            // The pitch button anew every other poll: the target while he
            // aims, then the meter's start.
            if ((action == PITCHER_CHOSEN || action == PITCHER_AIMED) && !(me.last_bits & BIT_PITCH)) {
                bits |= BIT_PITCH;
                if (action == PITCHER_AIMED) StartPower(me);
            }
        } else if (me.stage == STAGE_POWER) {
            bits |= PowerBits(me, action, meter);
        } else if (me.stage == STAGE_ACCURACY && meter) {
            bits |= AccuracyBits(me, *meter);
        }
        // A fielder holding the ball throws where the game chooses (the throw
        // button without a direction): on to the relay or the next base.
        if (me.stage == STAGE_WAITING && ball_actor && ball_actor->motion->action == BALL_HELD) bits |= BIT_PITCH;
    } else {
        me.stage = STAGE_WAITING;
    }
    if (DriverBats(player) && batter_actor) {
        if (PitchToSwingAt()) {
            if (!me.swing_decided) {
                me.swing_decided = true;
                me.swing = Random() % 100 < SwingPercent();
            }
            // One press a pitch: pressed again during the swing, it would check it.
            if (me.swing) bits |= BIT_SWING, me.swing = false;
        } else {
            me.swing_decided = false;
        }
        if (game_mode == GM_DERBY || game_mode == GM_BATTING_PRACTICE) bits |= AimBits(me);
        // The advance with no direction sends every runner on, while the ball is loose.
        const bool loose = ball_actor && ball_actor->motion->action == BALL_BATTED && ball_has_bounced;
        if (loose && (RunnerWaitsPartWay() || ForcedRunnerStands()) && !(me.last_bits & BIT_ADVANCE))
            bits |= BIT_ADVANCE;
    }
    return bits;
}

uint32_t Driver::NextBits() {
    const uint32_t poll = polls_++;
    uint32_t bits = on_poll ? on_poll(poll) : 0;
    for (const Press& p : script_.presses)
        if (p.poll == poll && p.player == 1) bits |= p.bits;
    if (script_.leave_at && poll == script_.leave_at) bits |= BIT_LEAVE;
    if (script_.play) bits |= PlayBits(1);
    players_[0].last_bits = bits;
    log_.push_back(bits);
    return bits;
}

uint32_t Driver::NextBitsTwo() {
    const uint32_t poll = polls_two_++;
    uint32_t bits = 0;
    for (const Press& p : script_.presses)
        if (p.poll == poll && p.player == 2) bits |= p.bits;
    if (script_.play) bits |= PlayBits(2);
    players_[1].last_bits = bits;
    log_two_.push_back(bits);
    return bits;
}

}  // namespace scriptpad
