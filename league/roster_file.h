// The roster files as they lie on disk: "stats\ROST_010.gst" (29 bytes a player),
// "stats\ROST_010.pst" (18 bytes a pitcher) and "stats\ROST_010.nam" (the names,
// each ended by a zero byte). Shared by the player loader and the roster generator.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/teams.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the saved records are stored as little-endian memory");

constexpr int PLAYER_COUNT = 868;
constexpr int PITCHER_LIMIT = 404;  // pitching lines the season record keeps
constexpr int CLUB_PLAYERS = 31;    // club t owns ids t * 31 .. t * 31 + 30

constexpr const char* ROSTER_NAMES_FILE = "stats\\ROST_010.nam";
constexpr const char* ROSTER_PLAYERS_FILE = "stats\\ROST_010.gst";
constexpr const char* ROSTER_PITCHERS_FILE = "stats\\ROST_010.pst";

constexpr uint16_t NO_PLAYER = 0xFFFF;
constexpr uint16_t PLAYER_ID_MASK = 0x3FF;
constexpr uint16_t EMPTY_SLOT_ID = 0x3FF;     // a roster slot whose low bits are this is empty
constexpr uint16_t LINEUP_MARK = 0x8000;      // roster slot bit: holds a line-up entry

// One player's 29 file bytes; the offsets below name them.
constexpr size_t PLAYER_FILE_BYTES = 29;
constexpr size_t PLAYERS_FILE_SIZE = PLAYER_FILE_BYTES * PLAYER_COUNT;  // 25,172
static_assert(PLAYERS_FILE_SIZE == 25172);

enum PlayerByte : uint8_t {
    PB_RATING = 0,      // overall rating
    PB_FLAGS = 1,       // bits 0-1 speed class, bit 5 trade flag, bit 6 leader flag
    PB_POSITION = 2,    // bits 0-4 position code, 5-6 bats, 7 throws left
    PB_BODY = 3,        // bits 0-2 pitcher body class, 3-5 height class, 6-7 skin tone
    PB_ARM = 4,         // bits 0-1 arm class, 2-4 a pitch type, 5-7 the pitch he likes
    PB_PERCENT = 5,
    PB_AVERAGE = 7,     // u16 big-endian, batting average x 1000
    PB_SWING = 9,
    PB_GROUND = 10,     // batted-ball shares in percent
    PB_LINE = 11,
    PB_FLY = 12,
    PB_LEFT = 13,       // hit directions in percent
    PB_CENTRE = 14,
    PB_RIGHT = 15,
    PB_AT_BATS = 18,    // u16 big-endian
    PB_HITS = 20,
    PB_HOME_RUNS = 22,
    PB_RBI = 23,
    PB_DOUBLES = 24,
    PB_TRIPLES = 25,
    PB_STOLEN = 26,
    PB_WALKS = 27,
    PB_ON_BASE = 28,    // on-base percentage in whole percent
};

constexpr uint8_t PF_SPEED_MASK = 0x03;
constexpr uint8_t PF_TRADE = 0x20;
constexpr uint8_t PF_LEADER = 0x40;

// Position codes (byte 2 bits 0-4).
enum PositionCode : uint8_t {
    POS_C = 0, POS_P = 1, POS_1B = 2, POS_2B = 3, POS_SS = 4, POS_3B = 5,
    POS_RF = 6, POS_CF = 7, POS_LF = 8, POS_DH = 9, POS_OF = 10, POS_IF = 11, POS_UT = 12,
    POS_SP1 = 13, POS_SP2 = 14, POS_RP1 = 15, POS_RP2 = 16, POS_CL1 = 17, POS_CL2 = 18,
};

inline uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline void put_be16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

inline uint8_t player_position_code(const uint8_t* b) { return b[PB_POSITION] & 0x1F; }
inline uint8_t player_pitcher_class(const uint8_t* b) { return b[PB_BODY] & 0x07; }
inline uint16_t player_file_average(const uint8_t* b) { return be16(b + PB_AVERAGE); }
inline uint16_t player_file_at_bats(const uint8_t* b) { return be16(b + PB_AT_BATS); }

// A code that names a pitcher of some kind: 1, 13-18, 20-22.
inline bool is_pitcher_code(uint8_t code) { return code == 1 || (code >= 13 && code <= 18) || (code >= 20 && code <= 22); }

// One pitcher's 18 bytes of "stats\ROST_010.pst", in player order; stored whole.
struct PitcherProfile {
    uint8_t velocity;        // percent
    uint8_t move_class;      // bits 0-1
    uint8_t pitches[2];      // four 4-bit pitch codes, high nibble of byte 2 first
    uint8_t era[2];          // u16 big-endian, earned-run average x 100
    uint8_t unused6;
    uint8_t innings;
    uint8_t hits;
    uint8_t unused9;
    uint8_t unused10;
    uint8_t strikeouts[2];   // u16 big-endian
    uint8_t walks;
    uint8_t wins;
    uint8_t losses;
    uint8_t saves;
    uint8_t unused17;
};
static_assert(sizeof(PitcherProfile) == 18);
static_assert(offsetof(PitcherProfile, era) == 4 && offsetof(PitcherProfile, innings) == 7);
static_assert(offsetof(PitcherProfile, strikeouts) == 11 && offsetof(PitcherProfile, saves) == 16);

// Profile pitch nibbles: 1 fastball, 2 curve, 3 knuckle-ball, 4 forkball, 5 change-up,
// 6 slider, 7 sinker, 8 screwball, 0 none.
inline uint8_t profile_pitch(const PitcherProfile& p, int i) {
    uint8_t b = p.pitches[i >> 1];
    return (i & 1) ? (b & 0x0F) : (b >> 4);
}
