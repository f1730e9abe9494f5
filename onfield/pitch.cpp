/*
 * Turns a pitch chosen by a human, the computer or a practice mode into a ball in flight.
 * fetch_and_release_pitch gathers type, target and power from pitch_request, the pitcher script or
 * the practice draw, and release_pitch sets the speed, places the ball at the hand, charges
 * stamina and records the path. released_pitch keeps the result until the next release. The speed
 * depends on the stamina word and the warm-up level, so the counters advance before it is worked
 * out and the cost is charged after.
 */
#include "onfield/pitch.h"

#include <strings.h>

#include "foundation/options.h"
#include "foundation/sprites.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/banners.h"
#include "match/layout.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "match/pitch_meter.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/helpers.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/pitcher.h"
#include "onfield/play_flow.h"
#include "onfield/random.h"
#include "onfield/script_builtins.h"
#include "onfield/scripts.h"

PitchRequest pitch_request = {PITCH_NONE_CHOSEN, 0, 0, 0};
ReleasedPitch released_pitch;

const int16_t pitch_base_mph[9] = {100, 80, 95, 95, 90, 80, 80, 80, 75};
const int16_t pitch_lowest_mph[9] = {75, 65, 75, 75, 75, 65, 75, 75, 55};
const int16_t pitch_highest_mph[9] = {102, 85, 90, 90, 90, 85, 90, 85, 75};

const int8_t practice_patterns[PRACTICE_PATTERNS][2] = {
    {-3, -3}, {3, 3},  {-3, 0}, {3, 0},  {0, -3}, {3, -3}, {-3, 0}, {0, 0},  {3, 0},  {-3, 3}, {0, 3},  {3, 3},
    {-3, -3}, {0, -3}, {3, -3}, {-3, 0}, {0, 0},  {3, 0},  {-3, 3}, {0, 3},  {-3, -3}, {0, -3}, {3, -3}, {0, 0},
    {3, 0},   {-3, 3}, {0, 3},  {3, 3},  {-3, -3}, {0, -3}, {3, -3}, {-3, 0}, {0, 0},  {-3, 3}, {0, 3},  {3, 3},
};

namespace {

constexpr uint16_t OFF_FIELD = 100;
constexpr GameEvent EV_PITCH_RELEASED = 25;
constexpr uint8_t RANDOM_PRACTICE_PITCH = 13;
constexpr uint8_t BANNER_FIRST_PITCH = 14;  // banner of type t is t + 14
constexpr int16_t BANNER_TICKS = 30;
constexpr int BATTING_VIEW = 0, PITCHING_VIEW = 1;
constexpr uint8_t RENDER_OWN_VIEW = 9;
constexpr uint32_t PLATE_DISTANCE = 726;  // inches from the release to the plate
constexpr int32_t PATH_EXTRA_POINTS = 20;

struct ReleasePoint {
    int16_t x, y, z;
};
// By view (batting view, other), hand (right, left) and pitcher sprite class.
constexpr ReleasePoint RELEASE_POINTS[2][2][4] = {
    {{{417, 66, 417}, {501, 72, 501}, {467, 45, 407}, {0, 0, 0}},
     {{525, 72, 537}, {537, 72, 561}, {397, 45, 447}, {497, 72, 529}}},
    {{{477, 72, 453}, {489, 72, 477}, {441, 45, 401}, {0, 0, 0}},
     {{461, 72, 483}, {481, 72, 473}, {421, 45, 469}, {421, 72, 441}}},
};

bool set_loaded(int set) { return set >= 0 && set < SPRITE_SETS && sprite_sets[set].loaded != 0; }

bool user_pitches() { return program_state == PS_HUMAN_FIELDS || program_state == PS_TWO_HUMANS; }

int16_t zone_centre() { return static_cast<int16_t>(strike_zone.centre); }

// The derby's and batting practice's pitch into the request.
void practice_pitch(ActorMotion& p, int16_t* power) {
    // Steps to the next pattern and wraps, so 35 is followed by 0.
    int idx = pitcher_pattern_index(p) + 1;
    if (idx < 0 || idx >= PRACTICE_PATTERNS) idx = 0;
    set_pitcher_pattern_index(p, static_cast<int8_t>(idx));
    PitchRequest& r = pitch_request;
    if (game_mode == GM_DERBY) {
        r.type = PITCH_FASTBALL;
        r.x = static_cast<int16_t>(rand_range(12) - 6);
        r.y = static_cast<int16_t>(zone_centre() + rand_range(12) - 6);
        // The ball comes in along the diagonal x = z, so an offset across the plate is x one way
        // and z the same amount the other: x 4 goes with z -4.
        r.z = static_cast<int16_t>(-r.x);
        *power = static_cast<int16_t>(rand_range(4) + 84);
        return;
    }
    const uint8_t option = game_options.practice_pitch;
    // The random draw gives 1 to 8, so type 9 comes up here just when the option names it.
    r.type = option == RANDOM_PRACTICE_PITCH ? static_cast<uint16_t>((rand16() & 7) + 1) : valid_pitch_type(option);
    const int dx = practice_patterns[idx][0], dy = practice_patterns[idx][1];
    r.x = static_cast<int16_t>(dx * rand_range(3));
    r.y = static_cast<int16_t>(dy * rand_range(3) + zone_centre());
    r.z = static_cast<int16_t>(-(dx * rand_range(3)));
    *power = static_cast<int16_t>(rand16() % 30 + 70);
}

}  // namespace

uint16_t valid_pitch_type(uint16_t type) { return type >= PITCH_FASTBALL && type <= PITCH_KNUCKLE ? type : PITCH_FASTBALL; }

void fetch_and_release_pitch(Actor* pitcher) {
    for (Actor* r : runner_slots)
        if (r) r->motion->must_return = 0;
    play_record.pitches = add_u16_saturating(play_record.pitches, 1);
    // Raised before the pitch is worked out, because effective_stamina reads the new warm-up level
    // for this same pitch.
    if (!is_derby_or_practice()) advance_pitcher_counters();

    uint16_t type;
    int16_t x, y, z, power;
    if (game_mode == GM_DERBY || game_mode == GM_BATTING_PRACTICE) {
        practice_pitch(*pitcher->motion, &power);
        type = pitch_request.type;
        x = pitch_request.x;
        y = pitch_request.y;
        z = pitch_request.z;
    } else if (user_pitches() || game_mode == GM_PITCHING_PRACTICE) {
        // A request never made (15) or damaged plays as the fastball.
        pitch_request.type = valid_pitch_type(pitch_request.type);
        type = pitch_request.type;
        x = pitch_request.x;
        y = pitch_request.y;
        z = pitch_request.z;
        const int reading = game_options.pitch_power;
        // Maps the meter reading onto power from 75 up: 0 gives 75, 50 gives 57 * 25 / 100 + 75 =
        // 89, and 100 gives 115 * 25 / 100 + 75 = 103.
        power = static_cast<int16_t>((reading * 115 / 100) * 25 / 100 + 75);
    } else {
        PitcherDecision c{};
        run_pitcher_script(pitcher, batter_actor, &c);
        type = valid_pitch_type(static_cast<uint16_t>(c.pitch_type));
        x = static_cast<int16_t>(c.target_x);
        y = static_cast<int16_t>(c.target_y);
        z = static_cast<int16_t>(c.target_z);
        power = static_cast<int16_t>(c.accuracy);
    }
    release_pitch(pitcher, type, x, y, z, power, user_pitches() ? 1 : 0);
}

// Sets up the whole flight. The caller's z has no effect: it is replaced by -x before the location
// error is applied to the three coordinates.
void release_pitch(Actor* pitcher, uint16_t type, int16_t x, int16_t y, int16_t z, int16_t power,
                   uint32_t apply_error) {
    type = valid_pitch_type(type);
    if (game_mode == GM_BATTING_PRACTICE)
        show_banner(static_cast<uint8_t>(type + BANNER_FIRST_PITCH), BANNER_TICKS,
                    static_cast<int16_t>(scale_x(640) / 2), scale_y(100));
    ++pitch_count;
    // Worked out before pitch_stamina_cost below, so a pitch is slowed by the tiredness from
    // earlier pitches and not by its own cost.
    const int16_t mph = pitch_speed_mph(pitcher, type, power);
    z = static_cast<int16_t>(-x);
    if (apply_error) apply_pitch_location_error(&x, &y, &z);
    released_pitch.mph = static_cast<uint8_t>(mph);
    // The flight uses 204/256 of the speed, while released_pitch.mph keeps the full figure: 95
    // becomes 19380 >> 8 = 75.
    const int16_t scaled = static_cast<int16_t>((int32_t{mph} * 204) >> 8);

    const int view = camera_at_preset(BATTING_VIEW) ? 0 : 1;
    const int hand = pitcher_throws_left() ? 1 : 0;
    const ReleasePoint& at = RELEASE_POINTS[view][hand][pitcher_sprite_class()];
    set_actor_position(ball_actor, at.x, at.y, at.z);

    released_pitch.type = type;
    run_at_mph(scaled, type, ball_actor, x, y, z);
    released_pitch.target_x = x;
    released_pitch.target_y = y;
    released_pitch.target_z = z;
    post_event_next(EV_PITCH_RELEASED);

    TeamGameRecord& fielding = team_game_records[(batting_side & 1) ^ 1];
    fielding.pitches = add_u16_saturating(fielding.pitches, 1);
    pitch_stamina_cost(stamina_pointer, type);

    // Inches per tick: 63360 inches a mile over 108000 ticks an hour, or 30 a second. For 75 that
    // is 44, and 726 / 44 gives 16 ticks.
    uint32_t speed = static_cast<uint32_t>(scaled < 0 ? 0 : scaled) * 63360u / 108000u;
    if (speed == 0) speed = 5;
    released_pitch.speed = speed;
    released_pitch.ticks = PLATE_DISTANCE / speed;
    pitch_ticks = static_cast<int32_t>(released_pitch.ticks);

    pitch_crossed_plate = 0;
    batter_offered = 0;
    swing_allowed = 1;  // each pitch may be swung at once
    hit_by_pitch = 0;
    note_pitch(type, released_pitch.mph);
    // Straight steps without gravity, 20 points beyond the flight time, so the ball still has a
    // path after the plate: 16 ticks record 36 points. The count has to stay within
    // BALL_PATH_POINTS.
    record_ball_path(static_cast<int32_t>(released_pitch.ticks) + PATH_EXTRA_POINTS, 1, 0);
}

// Scales the base speed by power and velocity rating, then by tiredness, then holds it to the
// limits of the type. A fastball at power 89 with velocity 95 and stamina 9000 gives 84, then 84 *
// 97 / 100 = 81. With no profile the velocity counts as 0 and the lowest speed results.
int16_t pitch_speed_mph(const Actor* pitcher, uint16_t type, int16_t power) {
    const int t = valid_pitch_type(type) - 1;
    const PitcherProfile* profile = pitcher ? player_of(pitcher->motion->player_id).profile : nullptr;
    const int32_t velocity = profile && is_player_id(pitcher->motion->player_id) ? profile->velocity : 0;
    int32_t s = pitch_base_mph[t] * ((power * velocity) / 100) / 100;
    const uint16_t e = effective_stamina();
    if (e < 1)
        s = s * 79 / 100;
    else if (e < 8400)
        s = s * 91 / 100;
    else if (e < 8900)
        s = s * 94 / 100;
    else if (e < 9400)
        s = s * 97 / 100;
    if (s < pitch_lowest_mph[t]) s = pitch_lowest_mph[t];
    if (s > pitch_highest_mph[t]) s = pitch_highest_mph[t];
    return static_cast<int16_t>(s);
}

uint16_t effective_stamina() {
    constexpr uint16_t FRESH = 10000;
    const uint16_t stamina = stamina_pointer ? *stamina_pointer : FRESH;
    if (is_derby_or_practice()) return stamina;
    const PitchingLine* line = current_pitcher_record();
    // A level of 3 takes 300 off: 9600 becomes 9300 and falls into the 97 percent band. At 8 the
    // deduction ends.
    if (!line || line->warm_up >= 8) return stamina;
    const int32_t e = int32_t{stamina} - 100 * int32_t{line->warm_up};
    return static_cast<uint16_t>(e < 0 ? 0 : e);
}

// Charges a base cost by type plus a share of the power overshoot. With an overshoot of 10, type 1
// costs 35 + 14 = 49, type 6 costs 35 and type 2 costs 63. The result stops at 0, since a negative
// value would wrap in the unsigned word.
void pitch_stamina_cost(uint16_t* stamina, uint16_t type) {
    if (!stamina || is_derby_or_practice()) return;
    const int32_t o = pitch_power_overshoot();
    int32_t cost = 0;
    switch (type) {
        case 1: case 4: cost = 35 + o * 140 / 100; break;
        case 6: case 9: cost = 25 + o * 100 / 100; break;
        case 2: case 3: case 5: case 7: case 8: cost = 45 + o * 180 / 100; break;
        default: break;
    }
    const int32_t left = int32_t{*stamina} - cost;
    *stamina = static_cast<uint16_t>(left < 0 ? 0 : left);
}

// Each pair holds one class's set seen from behind the plate and its set seen from the mound, as
// laid out in pitcher_stance_sets. The answer indexes RELEASE_POINTS and that table, so it has to
// stay within 0 to 3.
int pitcher_sprite_class() {
    if (set_loaded(21) || set_loaded(22)) return 0;
    if (set_loaded(49) || set_loaded(55)) return 1;
    if (set_loaded(51) || set_loaded(56)) return 2;
    return 3;
}

int runners_on_count() {
    if (is_derby_or_practice()) return 0;
    int n = 0;
    for (const Actor* r : runner_slots)
        if (r && r->motion->action != OFF_FIELD) ++n;
    return n;
}

void pitcher_render_kind(Actor* pitcher) {
    const uint8_t set = pitcher->render->sprite_set;
    const char* name = set < SPRITE_SETS ? sprite_sets[set].name : nullptr;
    // The null test comes first because strncasecmp needs a string; a set index out of range ends
    // up in the ordinary pass.
    const bool own_view = name && ((camera_at_preset(PITCHING_VIEW) && strncasecmp(name, "dpt", 3) == 0) ||
                                   (camera_at_preset(BATTING_VIEW) && strncasecmp(name, "opt", 3) == 0));
    pitcher->render->render_kind = own_view ? RENDER_OWN_VIEW : RENDER_WORLD;
}
