// The compiled animation scripts: two-byte pairs (a, b), one span of pairs per
// animation. Written by animasm as a constant table that the game compiles in;
// this header holds the pair codes both sides use.
#pragma once
#include <cstdint>

constexpr int ANIM_SCRIPTS = 131;  // animations 0..130

// First bytes of a pair. 0..240: show pose b for a ticks.
constexpr uint8_t ANIM_MAX_TICKS = 240;
constexpr uint8_t ANIM_POST = 242;        // post event b in the current frame
constexpr uint8_t ANIM_LOOP_END = 244;    // timing marks only
constexpr uint8_t ANIM_LOOP_START = 245;
constexpr uint8_t ANIM_RETURN = 246;      // b is the event returned to the caller
constexpr uint8_t ANIM_POST_BOTH = 247;   // post event b in the current and the next frame
constexpr uint8_t ANIM_GROUPS = 248;      // frames per view group = b
constexpr uint8_t ANIM_OPCODE = 249;      // sequence opcode = b
constexpr uint8_t ANIM_STOP = 251;        // the pair index stays on this pair
constexpr uint8_t ANIM_GOTO = 252;        // animation b from its pair 0
constexpr uint8_t ANIM_BACK = 253;        // b pairs back from this pair
constexpr uint8_t ANIM_MARK = 254;        // no effect
constexpr uint8_t ANIM_SET = 255;         // sprite set = b

// 241, 243 and 250 are no commands.
constexpr bool anim_known_code(uint8_t a) { return a <= ANIM_MAX_TICKS || (a != 241 && a != 243 && a != 250); }

struct AnimScriptSpan {
    uint16_t first_pair;  // into anim_script_pairs
    uint16_t pairs;
};

// The generated table.
extern const uint8_t anim_script_pairs[][2];
extern const AnimScriptSpan anim_scripts[ANIM_SCRIPTS];
