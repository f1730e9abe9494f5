// Pitch choice and release: where each pitch comes from, its speed from the
// type, power, rating and stamina, the stamina it costs, where it leaves the
// hand and how its flight is set up.
#pragma once
#include <cstdint>

struct Actor;

// Pitch types 1 FASTBALL .. 9 KNUCKLE; 15 in a request means none chosen yet.
constexpr uint16_t PITCH_FASTBALL = 1, PITCH_KNUCKLE = 9, PITCH_NONE_CHOSEN = 15;

// The pitch to throw next: filled by the pitch meter while a human pitches,
// here for the computer and in the derby and batting practice.
struct PitchRequest {
    uint16_t type;
    int16_t x, y, z;  // the target at the plate
};
extern PitchRequest pitch_request;

// The released pitch: what the release leaves for the catcher, the batter, the
// zone tests and the commentary until the next release.
struct ReleasedPitch {
    uint16_t type;  // 1 FASTBALL .. 9 KNUCKLE
    int16_t target_x, target_y, target_z;  // where it crosses the plate, after the location error
    uint8_t mph;     // the speed in miles per hour, before the release scaling
    uint32_t speed;  // inches per tick
    uint32_t ticks;  // the flight time; the ball counts a copy down (pitch_ticks)
};
extern ReleasedPitch released_pitch;

// Miles per hour by type 1..9 (index type - 1): the base speed and its limits.
extern const int16_t pitch_base_mph[9], pitch_lowest_mph[9], pitch_highest_mph[9];

// The batting-practice location steps (dx, dy), each -3, 0 or 3, by pattern index.
constexpr int PRACTICE_PATTERNS = 36;
extern const int8_t practice_patterns[PRACTICE_PATTERNS][2];

// A pitch type outside 1..9 plays as the fastball.
uint16_t valid_pitch_type(uint16_t type);

// Event 70: the pitch of this delivery is chosen and released.
void fetch_and_release_pitch(Actor* pitcher);
void release_pitch(Actor* pitcher, uint16_t type, int16_t x, int16_t y, int16_t z, int16_t power,
                   uint32_t apply_error);
int16_t pitch_speed_mph(const Actor* pitcher, uint16_t type, int16_t power);
// The stamina word, less 100 a warm-up level while the current pitcher's line
// is not yet warm (level below 8).
uint16_t effective_stamina();
void pitch_stamina_cost(uint16_t* stamina, uint16_t type);
// 0..3: which of the four pitcher set variants is loaded (3 also when none is).
int pitcher_sprite_class();

// The runners on the field; 0 in the derby and the practices.
int runners_on_count();
// The pitcher's drawing pass for the view: 9 in the views his set is drawn for, else 3.
void pitcher_render_kind(Actor* pitcher);
