// Field helpers: is a pitch in the strike zone, and which fielder, area of the
// field or runner is nearest to a point.
#pragma once
#include <cstdint>

#include "onfield/actors.h"

int outside_zone(int16_t x, int16_t y, int16_t z);
// The zone grown by 6 inches at the bottom, the top and each side.
int outside_zone_wide(int16_t x, int16_t y, int16_t z);
int pitch_target_outside_zone();
// 0 after a hit batsman, else whether the released pitch misses the zone.
int pitch_is_ball();

// The fielder of role-table slots first..last (slot = role - 1), not `excluded`,
// nearest to the point and nearer than 20,000 inches; the earlier slot on a tie.
Actor* nearest_fielder_in(int16_t x, int16_t z, const Actor* excluded, int first, int last);
// The fielder nearest the point, tried right, centre and left field, first,
// second and third base, shortstop, catcher, then the pitcher; a later one wins
// only when strictly nearer, and nobody 20,000 inches or more away.
Actor* nearest_fielder(int16_t x, int16_t z);
// The fielding position (role - 1) whose area holds the point: 4 when no anchor is near.
int area_of_point(int16_t x, int16_t z);
// The base runner on the field nearest the actor (standing ones only when asked);
// none in the derby and practices.
Actor* nearest_runner(const Actor* actor, bool include_standing);
