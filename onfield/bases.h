// Bases and ratings: the spots of the bases, and the run speeds, throw speeds
// and throw ranges that a player's speed and arm classes give.
#pragma once
#include <cstdint>

struct Actor;

// Home, first, second and third base, x then z.
extern const int16_t base_spots_x[4];
extern const int16_t base_spots_z[4];

// By speed class: 8.8 inches per tick (12.0, 11.75, 11.5, 11.125).
extern const uint32_t run_speed_table[4];
// By arm class: whole inches per tick, and the longest throw without penalty in inches.
extern const int16_t throw_speed_table[4];
extern const int16_t arm_range_table[4];

// The two-bit classes of a player (low 10 bits of the id index the table).
int player_speed_class(uint16_t player);
int player_arm_class(uint16_t player);

// The entries of an actor's player; an actor without a player has class 0.
uint32_t run_speed_of(const Actor* actor);
int16_t throw_speed_of(const Actor* actor);
int16_t arm_range_of(const Actor* actor);
