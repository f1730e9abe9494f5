/*
 * Answers position questions for on-field play: whether a pitch point lies in the current strike
 * zone, and which fielder, area or runner is nearest to a place. The searches scan a fixed set of
 * candidates and keep the best so far, replacing it only on a strictly smaller distance, so the
 * scan order settles ties.
 */
#include "onfield/field_helpers.h"

#include "foundation/intmath.h"
#include "match/match_queries.h"
#include "onfield/count.h"
#include "onfield/interception.h"
#include "onfield/pitch.h"

namespace {

constexpr int32_t FAR_AWAY = 20000;
constexpr uint16_t ACT_OFF_FIELD = 100;
constexpr uint16_t ACT_LEAVING = 66;
constexpr uint16_t ACT_ON_BASE = 80;

// Slots count from 0 and roles from 1; the entry holds the address of the global actor pointer, so
// either level may be missing.
Actor* fielder_in_slot(int slot) {
    const ActorRoleEntry* e = actor_role(slot + 1);
    return e && e->global ? *e->global : nullptr;
}

int32_t distance_to(const Actor* a, int16_t x, int16_t z) {
    return approx_distance(static_cast<int16_t>(a->motion->x - x), static_cast<int16_t>(a->motion->z - z));
}

// The zone test with the zone grown by `grow` inches; `edge_outside` counts a
// point exactly at the grown half width as outside.
int outside(int16_t x, int16_t y, int16_t z, int32_t grow, bool edge_outside) {
    const StrikeZone& s = strike_zone;
    if (y < s.bottom - grow || y > s.top + grow) return 1;
    // Distance is taken from home's origin over x and z together, so the zone is round seen from
    // above. Its half width is 9 inches, or 15 when grown by 6; a point at exactly 9 is inside,
    // one at exactly 15 is outside the wide zone.
    const int32_t d = distance_2d(x, z), half = s.width / 2 + grow;
    return edge_outside ? d >= half : d > half;
}

}  // namespace

int outside_zone(int16_t x, int16_t y, int16_t z) { return outside(x, y, z, 0, false); }
int outside_zone_wide(int16_t x, int16_t y, int16_t z) { return outside(x, y, z, 6, true); }

int pitch_target_outside_zone() {
    return outside_zone(released_pitch.target_x, released_pitch.target_y, released_pitch.target_z);
}

int pitch_is_ball() { return hit_by_pitch ? 0 : pitch_target_outside_zone(); }

Actor* nearest_fielder_in(int16_t x, int16_t z, const Actor* excluded, int first, int last) {
    Actor* best = nullptr;
    int32_t best_d = FAR_AWAY;
    for (int slot = first; slot <= last; ++slot) {
        Actor* f = fielder_in_slot(slot);
        if (!f || f == excluded) continue;
        const int32_t d = distance_to(f, x, z);
        if (d < best_d) {
            best = f;
            best_d = d;
        }
    }
    return best;
}

Actor* nearest_fielder(int16_t x, int16_t z) {
    // Right, centre, left field, first, second, third base, shortstop, catcher, pitcher.
    constexpr int ORDER[9] = {6, 7, 8, 2, 3, 5, 4, 0, 1};
    Actor* best = nullptr;
    int32_t best_d = FAR_AWAY;
    for (int slot : ORDER) {
        Actor* f = fielder_in_slot(slot);
        if (!f) continue;
        const int32_t d = distance_to(f, x, z);
        if (d < best_d) {
            best = f;
            best_d = d;
        }
    }
    return best;
}

int area_of_point(int16_t x, int16_t z) {
    struct Anchor {
        int position;
        int16_t x, z;
    };
    // Positions are role numbers less one, and their order here matters only for ties. The point
    // (1000, 50) lies nearest the anchor at (1080, 0) and gives 2.
    constexpr Anchor ANCHORS[9] = {{0, -72, -72},  {2, 1080, 0},    {3, 1080, 1080}, {4, 540, 1080}, {5, 0, 1080},
                                   {6, 3600, 400}, {7, 2200, 2200}, {8, 400, 3600},  {1, 513, 513}};
    int best = -1;
    int32_t best_d = FAR_AWAY;
    for (const Anchor& a : ANCHORS) {
        const int32_t d = approx_distance(static_cast<int16_t>(x - a.x), static_cast<int16_t>(z - a.z));
        if (d < best_d) {
            best = a.position;
            best_d = d;
        }
    }
    return best < 0 ? 4 : best;
}

Actor* nearest_runner(const Actor* actor, bool include_standing) {
    if (is_derby_or_practice()) return nullptr;
    Actor* best = nullptr;
    // No distance limit applies here, unlike for fielders: the first eligible runner is taken
    // whatever his distance, and later ones must be nearer. The actor must not be null.
    int32_t best_d = 0;
    for (Actor* r : runner_slots) {
        if (!r) continue;
        const uint16_t action = r->motion->action;
        if (action == ACT_OFF_FIELD || action == ACT_LEAVING || (action == ACT_ON_BASE && !include_standing)) continue;
        const int32_t d = distance_to(r, actor->motion->x, actor->motion->z);
        if (!best || d < best_d) {
            best = r;
            best_d = d;
        }
    }
    return best;
}
