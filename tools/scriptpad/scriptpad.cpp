#include "tools/scriptpad/scriptpad.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/pads.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/events.h"

namespace scriptpad {

namespace {

Driver* active = nullptr;

constexpr GameEvent EV_CHOOSE_PITCH = 76;
constexpr uint16_t PITCHER_CHOSEN = 91, PITCHER_AIMED = 97;

// The poll's bits reach the pad after its sources, which rewrite the bits
// their map holds (directions, pitch, swing): for that one update the pad's
// own post-update hook is wrapped, so the bits count as the device's.
PadHook wrapped_hook = nullptr;
uint32_t poll_bits = 0;

void PostUpdate(Pad* pad) {
    pad->post_update = wrapped_hook;
    pad->current |= poll_bits;
    if (wrapped_hook) wrapped_hook(pad);
    pad->current |= poll_bits;  // a hook clears the keys it reads (pause)
}

// Player one's pad is the one of the port he owns at the poll.
void PreUpdate(Pad* pad) {
    if (!active) return;
    for (const ControllerPort& p : controller_ports)
        if (p.pad == pad && p.owner == 1) {
            poll_bits = active->NextBits();
            wrapped_hook = pad->post_update;
            pad->post_update = PostUpdate;
        }
}

bool EventListed(GameEvent ev) {
    for (const auto& list : game_events.list)
        for (GameEvent e : list)
            if (e == ev) return true;
    return false;
}

bool DriverFields() {
    if (game_mode == GM_PITCHING_PRACTICE) return true;
    return program_state == PS_HUMAN_FIELDS;
}

// A pitch on its way and near enough the plate to swing at.
bool PitchToSwingAt() {
    constexpr int32_t SWING_DISTANCE = 240;  // x + z: the plate at 0, the mound at 1026
    return pitch_in_flight() && ball_actor && ball_actor->motion->x + ball_actor->motion->z < SWING_DISTANCE;
}

bool DriverBats() {
    if (game_mode == GM_DERBY || game_mode == GM_BATTING_PRACTICE) return true;
    return program_state == PS_HUMAN_BATS;
}

}  // namespace

bool ParseScript(const char* text, Script* out) {
    struct Name {
        const char* name;
        uint32_t bits;
    };
    static constexpr Name names[] = {{"leave", BIT_LEAVE}, {"pitch", BIT_PITCH}, {"swing", BIT_SWING},
                                     {"bunt", BIT_BUNT},   {"pause", BIT_PAUSE}, {"up", BIT_UP},
                                     {"down", BIT_DOWN},   {"left", BIT_LEFT},   {"right", BIT_RIGHT}};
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
        const std::string what = item.substr(colon + 1);
        uint32_t bits = 0;
        for (const Name& n : names)
            if (what == n.name) bits = n.bits;
        if (!bits) {
            bits = static_cast<uint32_t>(std::strtoul(what.c_str(), &stop, 0));
            if (what.empty() || *stop) return false;
        }
        out->presses.push_back({static_cast<uint32_t>(poll), bits});
    }
    return true;
}

Driver::Driver(Script script) : script_(std::move(script)), state_(script_.seed ? script_.seed : 1) {}

Driver::~Driver() { Detach(); }

void Driver::Attach() {
    active = this;
    for (ControllerPort& p : controller_ports)
        if (p.pad) p.pad->pre_update = PreUpdate;
}

void Driver::Detach() {
    if (active != this) return;
    for (ControllerPort& p : controller_ports)
        if (p.pad && p.pad->pre_update == PreUpdate) p.pad->pre_update = nullptr;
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

uint32_t Driver::PlayBits() {
    uint32_t bits = 0;
    if (DriverFields() && pitcher_actor) {
        const uint16_t action = pitcher_actor->motion->action;
        if (pitch_step_ == 0 && EventListed(EV_CHOOSE_PITCH)) {
            // A slot that holds a pitch: up, right, down, left choose 0..3.
            uint8_t slots = 0;
            while (slots < 4 && pitch_repertoire[slots] != NO_PITCH) ++slots;
            pitch_slot_ = static_cast<uint8_t>(slots ? Random() % slots : 0);
            static constexpr uint32_t directions[4] = {BIT_UP, BIT_RIGHT, BIT_DOWN, BIT_LEFT};
            bits |= directions[pitch_slot_];
            pitch_step_ = 1;
        } else if (pitch_step_ >= 1) {
            // The pitch button anew every other poll: the target, then the meter.
            if (action == PITCHER_CHOSEN || action == PITCHER_AIMED) {
                if (!(last_bits_ & BIT_PITCH)) bits |= BIT_PITCH;
                ++pitch_step_;
            } else if (pitch_step_ > 2) {
                pitch_step_ = 0;
            }
        }
        // A fielder holding the ball throws where the game chooses (the throw
        // button without a direction): on to the relay or the next base.
        if (pitch_step_ == 0 && ball_actor && ball_actor->motion->action == BALL_HELD) bits |= BIT_PITCH;
    } else {
        pitch_step_ = 0;
    }
    if (DriverBats() && batter_actor) {
        if (PitchToSwingAt()) {
            if (!swing_decided_) {
                swing_decided_ = true;
                swing_ = Random() % 100 < script_.swing_percent;
            }
            if (swing_ && !(last_bits_ & BIT_SWING)) bits |= BIT_SWING;
        } else {
            swing_decided_ = false;
        }
    }
    return bits;
}

uint32_t Driver::NextBits() {
    const uint32_t poll = polls_++;
    uint32_t bits = on_poll ? on_poll(poll) : 0;
    for (const Press& p : script_.presses)
        if (p.poll == poll) bits |= p.bits;
    if (script_.leave_at && poll == script_.leave_at) bits |= BIT_LEAVE;
    if (script_.play) bits |= PlayBits();
    last_bits_ = bits;
    log_.push_back(bits);
    return bits;
}

}  // namespace scriptpad
