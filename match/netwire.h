// Head-to-head network messages: little-endian u32 words, the low byte of
// word 0 the type letter. The creator's set-up message carries its play
// options in the spare high bytes of its words.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t NET_HELLO = 'f', NET_SETUP = 'i', NET_FRAME = 'h', NET_QUIT = 'j';

struct NetHelloWire {
    uint8_t type[4];
    uint8_t sender[4];  // the sender's player id
};
struct NetSetupWire {
    uint8_t type[4];
    uint8_t team[4];           // team; creator: park_team, dh_rule, errors
    uint8_t seed[4];           // seed (16 bits); creator: wind, auto_fielding
    uint8_t batter_skill[4];   // skill; creator: base_running, throwing, view
    uint8_t pitcher_skill[4];  // skill; creator: signals
    uint8_t camera[4];         // camera speed
};
struct NetFrameWire {
    uint8_t type[4];
    uint8_t held[4];
    uint8_t pressed[4];
    uint8_t seed[4];
};
struct NetQuitWire {
    uint8_t type[4];
};
static_assert(sizeof(NetHelloWire) == 8 && sizeof(NetSetupWire) == 24 && sizeof(NetFrameWire) == 16 &&
              sizeof(NetQuitWire) == 4, "message sizes");

// The creator's options that play reads; the joiner adopts them for the match.
struct NetPlayOptions {
    int8_t park_team;  // 0..27, or 127 for the home club's park
    uint8_t dh_rule;   // 0..2
    uint8_t errors, wind, auto_fielding, base_running, throwing, view, signals;  // 0..1
};

struct NetSetup {
    uint8_t team;
    uint16_t seed;
    uint8_t batter_skill;   // 1..3
    uint8_t pitcher_skill;  // 0..2
    uint8_t camera;         // 0..2
    NetPlayOptions options;
};

struct NetFrame {
    uint32_t held, pressed;
    uint16_t seed;
};

struct NetMessage {
    uint8_t type;
    uint32_t sender;  // hello
    NetSetup setup;
    NetFrame frame;
};

// The size of a message of the type, 0 for an unknown type.
size_t net_message_size(uint8_t type);
size_t net_encode_hello(uint32_t sender, uint8_t* out);
// The creator's options go with it when `creator`; the joiner's bytes stay 0.
size_t net_encode_setup(const NetSetup& setup, bool creator, uint8_t* out);
size_t net_encode_frame(const NetFrame& frame, uint8_t* out);
size_t net_encode_quit(uint8_t* out);
// Parses one message and checks it: false for an unknown type, a size that
// is not the type's, or a set-up field out of range (`from_creator`: the
// creator's camera, a non-zero seed and its options too).
bool net_decode(const uint8_t* data, size_t size, bool from_creator, NetMessage* out);
