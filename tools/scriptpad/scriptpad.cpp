#include "tools/scriptpad/scriptpad.h"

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
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/events.h"

namespace scriptpad {

namespace {

Driver* active = nullptr;

constexpr GameEvent EV_CHOOSE_PITCH = 76;
constexpr uint16_t PITCHER_CHOSEN = 91, PITCHER_AIMED = 97;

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

uint32_t Driver::PlayBits(int player) {
    Player& me = players_[player - 1];
    uint32_t bits = 0;
    if (DriverFields(player) && pitcher_actor) {
        const uint16_t action = pitcher_actor->motion->action;
        if (me.pitch_step == 0 && EventListed(EV_CHOOSE_PITCH)) {
            // A slot that holds a pitch: up, right, down, left choose 0..3.
            uint8_t slots = 0;
            while (slots < 4 && pitch_repertoire[slots] != NO_PITCH) ++slots;
            me.pitch_slot = static_cast<uint8_t>(slots ? Random() % slots : 0);
            static constexpr uint32_t directions[4] = {BIT_UP, BIT_RIGHT, BIT_DOWN, BIT_LEFT};
            bits |= directions[me.pitch_slot];
            me.pitch_step = 1;
        } else if (me.pitch_step >= 1) {
            // The pitch button anew every other poll: the target, then the meter.
            if (action == PITCHER_CHOSEN || action == PITCHER_AIMED) {
                if (!(me.last_bits & BIT_PITCH)) bits |= BIT_PITCH;
                ++me.pitch_step;
            } else if (me.pitch_step > 2) {
                me.pitch_step = 0;
            }
        }
        // A fielder holding the ball throws where the game chooses (the throw
        // button without a direction): on to the relay or the next base.
        if (me.pitch_step == 0 && ball_actor && ball_actor->motion->action == BALL_HELD) bits |= BIT_PITCH;
    } else {
        me.pitch_step = 0;
    }
    if (DriverBats(player) && batter_actor) {
        if (PitchToSwingAt()) {
            if (!me.swing_decided) {
                me.swing_decided = true;
                me.swing = Random() % 100 < script_.swing_percent;
            }
            if (me.swing && !(me.last_bits & BIT_SWING)) bits |= BIT_SWING;
        } else {
            me.swing_decided = false;
        }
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
