/*
 * Turns set-up, frame, hello and quit messages into fixed-size byte records and back. The encoders
 * write each 32-bit word byte by byte, so the layout does not depend on the machine's byte order
 * or alignment, and they return the number of bytes to send. net_decode reverses this, but accepts
 * a message only if its length matches its type and its set-up fields are in range. No state is
 * kept between calls; the caller supplies a buffer large enough for the message.
 */
#include "match/netwire.h"

namespace {

// Lowest byte first: 0x12345678 becomes 78 56 34 12.
void put32(uint8_t* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get32(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
uint32_t bytes4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24;
}
uint8_t byte_of(uint32_t w, int i) { return static_cast<uint8_t>(w >> (8 * i)); }

// 127 fits the signed park_team, while a received byte of 255 becomes -1 and is refused.
bool options_valid(const NetPlayOptions& o) {
    const bool park = (o.park_team >= 0 && o.park_team <= 27) || o.park_team == 127;
    const uint8_t flags[] = {o.errors, o.wind, o.auto_fielding, o.base_running, o.throwing, o.view, o.signals};
    for (uint8_t f : flags)
        if (f > 1) return false;
    return park && o.dh_rule <= 2;
}

}  // namespace

size_t net_message_size(uint8_t type) {
    switch (type) {
    case NET_HELLO: return sizeof(NetHelloWire);
    case NET_SETUP: return sizeof(NetSetupWire);
    case NET_FRAME: return sizeof(NetFrameWire);
    case NET_QUIT: return sizeof(NetQuitWire);
    default: return 0;
    }
}

size_t net_encode_hello(uint32_t sender, uint8_t* out) {
    auto* w = reinterpret_cast<NetHelloWire*>(out);
    put32(w->type, NET_HELLO);
    put32(w->sender, sender);
    return sizeof *w;
}

size_t net_encode_setup(const NetSetup& s, bool creator, uint8_t* out) {
    auto* w = reinterpret_cast<NetSetupWire*>(out);
    const NetPlayOptions o = creator ? s.options : NetPlayOptions{};
    put32(w->type, NET_SETUP);
    put32(w->team, bytes4(s.team, static_cast<uint8_t>(o.park_team), o.dh_rule, o.errors));
    // Seed 0x1234 with wind 1 and auto_fielding 0 gives the word 0x00011234, sent as 34 12 01 00.
    put32(w->seed, uint32_t(s.seed) | uint32_t(o.wind) << 16 | uint32_t(o.auto_fielding) << 24);
    put32(w->batter_skill, bytes4(s.batter_skill, o.base_running, o.throwing, o.view));
    put32(w->pitcher_skill, bytes4(s.pitcher_skill, o.signals, 0, 0));
    put32(w->camera, s.camera);
    return sizeof *w;
}

size_t net_encode_frame(const NetFrame& f, uint8_t* out) {
    auto* w = reinterpret_cast<NetFrameWire*>(out);
    put32(w->type, NET_FRAME);
    put32(w->held, f.held);
    put32(w->pressed, f.pressed);
    put32(w->seed, f.seed);
    return sizeof *w;
}

size_t net_encode_quit(uint8_t* out) {
    put32(reinterpret_cast<NetQuitWire*>(out)->type, NET_QUIT);
    return sizeof(NetQuitWire);
}

bool net_decode(const uint8_t* data, size_t size, bool from_creator, NetMessage* out) {
    if (!data || size == 0) return false;
    const uint8_t type = data[0];
    // The exact length check must come before the casts below, which read the whole record; an
    // unknown type has size 0 and stops here too.
    if (net_message_size(type) == 0 || size != net_message_size(type)) return false;
    *out = NetMessage{};
    // From here on `out` is written, so after a false return its fields may be partly filled and
    // must not be used.
    out->type = type;
    if (type == NET_HELLO) {
        out->sender = get32(reinterpret_cast<const NetHelloWire*>(data)->sender);
    } else if (type == NET_FRAME) {
        const auto* w = reinterpret_cast<const NetFrameWire*>(data);
        out->frame = NetFrame{get32(w->held), get32(w->pressed), static_cast<uint16_t>(get32(w->seed))};
    } else if (type == NET_SETUP) {
        const auto* w = reinterpret_cast<const NetSetupWire*>(data);
        const uint32_t team = get32(w->team), seed = get32(w->seed), batter = get32(w->batter_skill),
                       pitcher = get32(w->pitcher_skill), camera = get32(w->camera);
        NetSetup& s = out->setup;
        s.team = byte_of(team, 0);
        // The cast drops the two high bytes, where the creator packs wind and auto_fielding.
        s.seed = static_cast<uint16_t>(seed);
        s.batter_skill = byte_of(batter, 0);
        s.pitcher_skill = byte_of(pitcher, 0);
        s.camera = byte_of(camera, 0);
        if (s.team > 29 || s.batter_skill < 1 || s.batter_skill > 3 || s.pitcher_skill > 2) return false;
        // A joiner's message leaves the options zero, and its seed of 0 and its camera pass
        // unchecked.
        if (from_creator) {
            NetPlayOptions& o = s.options;
            o.park_team = static_cast<int8_t>(byte_of(team, 1));
            o.dh_rule = byte_of(team, 2);
            o.errors = byte_of(team, 3);
            o.wind = byte_of(seed, 2);
            o.auto_fielding = byte_of(seed, 3);
            o.base_running = byte_of(batter, 1);
            o.throwing = byte_of(batter, 2);
            o.view = byte_of(batter, 3);
            o.signals = byte_of(pitcher, 1);
            if (s.camera > 2 || s.seed == 0 || !options_valid(o)) return false;
        }
    }
    return true;
}
