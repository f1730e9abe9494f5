// The launch of a batted ball: a swing turned into launch angles, a strength and
// the ball's velocity. Every draw comes from rand16, in a fixed order.
#pragma once
#include <cstdint>

struct ContactResult {
    int32_t hit;               // 1 the ball was hit, 0 a miss
    int32_t vx, vy, vz;        // whole inches per tick; y is up
    int32_t h_angle, v_angle;  // degrees
    int32_t speed;
};

// The human swing.
struct SwingInput {
    int32_t swing_frame, pitch_frame;
    int32_t timing_offset, timing_window;
    int32_t contact_rating;
    int32_t ratings[3];
    int32_t bat_speed;
    int32_t strength;
    int32_t h_miss, v_miss;  // the ball's crossing from the bat, scaled by the batting skill
    int32_t power;           // the pitch's speed in inches per tick
    int32_t forced, forced_v, forced_h;
    int32_t bunt;
    int32_t side;  // 1 for a right-handed batter
};

// The computer's (or the simulation's) swing.
struct CpuSwingInput {
    int32_t hit_rating[3];  // by swing kind
    int32_t spray_right, spray_middle;
    int32_t rating5;
    int32_t grounder, liner;
    int32_t rating8;
    int32_t bat_speed;
    int32_t spare;
    int32_t power;
    int32_t kind;  // 0 an ordinary swing, 3 a derby swing
    int32_t forced, forced_v, forced_h;
    int32_t bunt;
    int32_t unused;
};

// Both swings fill the same 18 words.
static_assert(sizeof(SwingInput) == 18 * 4 && sizeof(CpuSwingInput) == 18 * 4);
constexpr int32_t DERBY_SWING = 3;

extern ContactResult contact_result;

void ComputeBallVelocity(ContactResult* out, int32_t power, int32_t h_angle, int32_t v_angle, int32_t bat_speed,
                         int32_t strength, int32_t side, int32_t bunt);
void player_contact(const SwingInput* in, ContactResult* out);
void cpu_contact(const CpuSwingInput* in, ContactResult* out);
