#include "match/wind.h"

#include <algorithm>

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/teams.h"
#include "onfield/random.h"

int16_t wind_speed;
int16_t wind_direction;
FixedPair wind_vector[2];

namespace {

// Seven cumulative percentages for the directions 0 to 270 degrees, a byte not
// read, the base speed and its spread.
struct ParkWind {
    uint8_t percent[8];
    uint8_t base, spread;
};
constexpr ParkWind OPEN_PARK = {{10, 20, 30, 40, 50, 65, 80, 100}, 10, 10};
constexpr ParkWind STEADY_PARK = {{0, 0, 0, 0, 0, 0, 100, 0}, 37, 0};
constexpr int STEADY_PARK_ID = 16;
constexpr ParkWind ALL_STAR_ROWS[2] = {{{0, 0, 0, 0, 0, 0, 0, 0}, 49, 50}, {{51, 52, 53, 54, 55, 56, 57, 88}, 0, 0}};
constexpr int domed_parks[] = {0, 6, 11, 20};
constexpr int16_t DIRECTIONS[7] = {0, 45, 90, 135, 180, 225, 270};

const ParkWind& wind_table(int park) {
    if (park == STEADY_PARK_ID) return STEADY_PARK;
    if (park == ALL_STAR_TEAM_1 || park == ALL_STAR_TEAM_2) return ALL_STAR_ROWS[park - ALL_STAR_TEAM_1];
    return OPEN_PARK;
}

}  // namespace

bool park_is_domed(int park) { return std::find(std::begin(domed_parks), std::end(domed_parks), park) != std::end(domed_parks); }

bool choose_wind(int park) {
    if (!game_options.wind || park_is_domed(park) || park < 0 || park >= TEAM_COUNT) {
        wind_speed = 0;
        return false;
    }
    const ParkWind& w = wind_table(park);
    const int r = rand16() % 100;
    int direction = 315;
    for (int i = 0; i < 7; ++i)
        if (r < w.percent[i]) {
            direction = DIRECTIONS[i];
            break;
        }
    direction += rand16() % 45 - 27;
    // From a direction of 0 the offset can reach -27: wrap into 0..359.
    wind_direction = static_cast<int16_t>((direction % 360 + 360) % 360);
    wind_speed = w.spread == 0 ? 1 : static_cast<int16_t>(w.base - w.spread / 2 + rand16() % w.spread);
    return true;
}

int wind_sector(int relative_angle) { return relative_angle < 338 ? (relative_angle + 11) / 22 : 0; }

void set_wind_vector() {
    const int16_t along[2] = {fixed_cos_mul(wind_direction, wind_speed), fixed_sin_mul(wind_direction, wind_speed)};
    for (int k = 0; k < 2; ++k) fix_div(along[k], 0, 5, 0, &wind_vector[k].whole, &wind_vector[k].fraction);
}
