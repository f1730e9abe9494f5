/*
 * Turns a swing into a batted ball. player_contact and cpu_contact settle whether the bat meets
 * the ball and pick a horizontal angle h, a vertical angle v and a strength; on contact both hand
 * these to ComputeBallVelocity, which works out the speed and splits it into vx, vy and vz. Angle
 * h is 0 along +z and 90 along +x, so 45 points at centre field. Adding or moving a random draw
 * shifts the results of the draws after it.
 */
#include "onfield/launch.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/fatal.h"
#include "foundation/intmath.h"
#include "league/players.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/helpers.h"
#include "onfield/pitch.h"
#include "onfield/random.h"

ContactResult contact_result;

namespace {

constexpr int32_t SPRAY_BASE[3] = {15, 45, 75};

void miss(ContactResult* out) { out->hit = 0; }

// The batter's two favourite pitches from his record (0 for none: no pitch type is 0).
void favourite_pitches(int32_t* first, int32_t* second) {
    *first = *second = 0;
    if (!batter_actor) return;
    // One byte packs both: 84 (binary 010 101 00) gives 84 >> 5 = 2 as the first and (84 >> 2) & 7
    // = 5 as the second.
    const uint8_t arm = player_of(batter_actor->motion->player_id).bytes[PB_ARM];
    *first = arm >> 5;
    *second = (arm >> 2) & 7;
}

}  // namespace

void ComputeBallVelocity(ContactResult* out, int32_t power, int32_t h, int32_t v, int32_t bat_speed,
                         int32_t strength, int32_t side, int32_t bunt) {
    out->h_angle = h;
    out->v_angle = v;
    // The unsigned compare also catches negative values, so a power below 0 counts as 50.
    if (static_cast<uint32_t>(power) > 50) power = 50;
    int32_t speed = strength * 21 / 100 + power * 25 / 100 + 20;
    if (static_cast<uint32_t>(bat_speed) > 650) bat_speed = 650;
    if (static_cast<uint32_t>(bat_speed) > 350) speed += (bat_speed - 350) * 3 / 300;
    if (bunt) {
        speed = speed * 30 / 100;
    } else {
        // Balls hit to one side of 45 lose up to 17 percent: for side 0, h = 75 gives 30 * 17 / 45
        // = 11 percent off.
        int32_t pull = 0;
        if (side == 0) {
            if (h > 45 && h < 225) pull = std::min((h - 45) * 17 / 45, 17);
        } else if (h < 0 || h > 225) {
            pull = 17;
        } else if (h < 45) {
            pull = (45 - h) * 17 / 45;
        }
        speed -= speed * pull / 100;
    }
    // Steep angles fade towards 30 percent of the speed. With speed 60 and v = 63, a is 28 and 28
    // * 100 / 55 = 50, so 50 * 60 * 70 / 10000 = 21 plus 18 leaves 39.
    if (v > 35) {
        const int32_t a = std::min(v - 35, 55);
        speed = (100 - a * 100 / 55) * speed * 70 / 10000 + speed * 30 / 100;
    } else if (v < -45) {
        const int32_t a = std::min(std::abs(v), 90);
        speed = (90 - a) * speed * 70 / 10000 + speed * 30 / 100;
    }
    out->speed = speed;

    int16_t up = wrap_degrees(v);
    if (up >= 81 && up <= 179) up = 80;
    if (up >= 180 && up <= 259) up = 260;
    const int16_t along = fixed_cos_mul(up, static_cast<int16_t>(speed));
    out->vy = fixed_sin_mul(up, static_cast<int16_t>(speed));
    int16_t round = wrap_degrees(h);
    if (round == 0) round = 1;
    if (round == 90) round = 89;
    out->vx = fixed_sin_mul(round, along);
    out->vz = fixed_cos_mul(round, along);
    if (std::abs(out->vx) >= 91 || std::abs(out->vy) >= 91 || std::abs(out->vz) >= 91)
        fatal_error("bad velocities in ComputeBallVelocity", -1);
}

void player_contact(const SwingInput* in, ContactResult* out) {
    int32_t h_miss = in->h_miss, v_miss = in->v_miss;
    if (h_miss < -100 || h_miss > 100) return miss(out);
    // A swing treats a miss to either side alike; a bunt keeps the sign because it steers h from 1
    // at -100 to 89 at 100.
    if (h_miss < 0 && !in->bunt) h_miss = -h_miss;
    if (in->forced) h_miss = v_miss = 0;

    int32_t h;
    if (in->forced) {
        h = in->forced_h;
    } else if (in->bunt) {
        h = h_miss * 44 / 100 + 45;
    } else {
        int32_t d = in->swing_frame - in->pitch_frame - in->timing_offset;
        if (in->side == 1) d = -d;
        const int32_t w = in->timing_window;
        if (std::abs(d) > w) return miss(out);
        // q is about the spread in degrees of one frame of timing and e half of that, which
        // centres the jitter. With w = 8 and d = 4, h is 45 - 352 / 16 = 23, and a draw of 128
        // adds 2 - 2 = 0.
        const int32_t q = 88 / (2 * w), e = 88 / (4 * w);
        h = 45 - d * 88 / (2 * w) + ((q * rand_range(256)) >> 8) - e;
    }

    // Ratings above 290 shrink the vertical miss: 350 gives a cut of 240 * 5 / 30 = 40 percent, so
    // a miss of 50 becomes 30.
    const int32_t cut = in->contact_rating < 291 ? 0 : (in->contact_rating * 4 - 1160) * 5 / 30;
    v_miss -= v_miss * cut / 100;
    if (std::abs(v_miss) >= 101) return miss(out);

    int32_t v;
    if (in->forced) {
        v = in->forced_v;
    } else {
        v = ((v_miss + ((rand_range(256) * 6) >> 8) - 3) * 60) / 100 + 20;
    }
    if (v <= -61) return miss(out);

    const int32_t strength =
        in->bunt ? in->strength : (100 - h_miss) * in->strength * 60 / 10000 + in->strength * 40 / 100;
    ComputeBallVelocity(out, in->power, h, v, in->bat_speed, strength, in->side, in->bunt);
    out->hit = 1;
}

void cpu_contact(const CpuSwingInput* in, ContactResult* out) {
    const bool derby = in->kind == DERBY_SWING;
    const int32_t side = batter_side() == 1 ? 1 : 0;

    int32_t spray = 1;
    int32_t h;
    if (in->forced) {
        h = in->forced_h;
    } else {
        int32_t r = rand_range(100);
        if (derby) r = side ? std::min(r + 25, 100) : r - 25;
        spray = r <= in->spray_right ? 0 : r <= in->spray_right + in->spray_middle ? 1 : 2;
        h = SPRAY_BASE[spray] + rand_range(30) - 15;
    }

    int32_t v;
    if (in->forced) {
        v = in->forced_v;
    } else if (derby) {
        v = rand_range(15);
        v += rand_range(15);
        v += 20;
    } else {
        const int32_t r = rand_range(100);
        int32_t base, up, down;
        if (r <= in->grounder) {
            base = 0, up = 8, down = 30;
        } else if (r <= in->grounder + in->liner) {
            base = 15, up = 10, down = 7;
        } else {
            base = 30, up = 30, down = 10;
        }
        int32_t s = rand_range(50);
        s += rand_range(50);
        // With base 30, s = 40 gives 30 - 10 * 40 / 50 = 22 and s = 80 gives 30 + 30 * 80 / 50 =
        // 78; s = 50 leaves the base.
        if (s < 50) base -= down * s / 50;
        if (s > 50) base += up * s / 50;
        v = base;
    }

    // A derby swing reads the third rating and triples it, up to 1000; otherwise a rating of 250
    // becomes 325 out of 1000.
    int32_t k = in->hit_rating[in->kind == 0 ? 0 : in->kind == 1 ? 1 : 2];
    k = std::max(k, 200);
    k = derby ? std::min(k + k * 200 / 100, 1000) : k + k * 30 / 100;
    if (rand_range(1000) > k) {
        // A failed check is mostly a miss. The remaining swings go outside the 0 to 90 fair wedge,
        // around -25 or 115 degrees. A derby swing skips this draw.
        if (!derby && rand_range(100) > 15) return miss(out);
        if (spray == 1) spray = rand_range(100) < 50 ? 0 : 2;
        h = (spray == 0 ? -25 : 115) + rand_range(40) - 20;
        v = rand_range(90) - 45;
    }

    int32_t strength;
    int32_t favourite, second;
    favourite_pitches(&favourite, &second);
    if (derby) {
        strength = 75 + rand_range(25);
    } else if (released_pitch.type == favourite) {
        strength = 70 + rand_range(15);
        strength += rand_range(15);
    } else if (released_pitch.type == second) {
        strength = 50 + rand_range(25);
        strength += rand_range(25);
    } else {
        strength = 60 + rand_range(20);
        strength += rand_range(20);
    }
    ComputeBallVelocity(out, in->power, h, v, in->bat_speed, strength, side, in->bunt);
    out->hit = 1;
}
