// The commentary built-ins of the decision scripts: questions about the match
// that the announcer's scripts branch on.
#include <algorithm>

#include "builtins_table.h"
#include "foundation/options.h"
#include "foundation/stream.h"
#include "frontend/next_game.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "league/season.h"
#include "league/season_record.h"
#include "match/commentary.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/count.h"
#include "onfield/flight.h"
#include "onfield/helpers.h"
#include "onfield/interception.h"
#include "onfield/launch.h"
#include "onfield/pitch.h"
#include "onfield/play_flow.h"
#include "onfield/script_builtins.h"
#include "onfield/walls.h"

namespace {

// The codes do not follow the numbers: four is 55 and five is 54, so an answer must be looked up,
// not computed from ONE.
constexpr int32_t NONE = 61, ONE = 51, TWO = 52, THREE = 53, FOUR = 55, FIVE = 54, MORE = 60, OTHER = 57;
constexpr uint16_t OUT_OF_GAME = 100;

int32_t yes_no(bool yes) { return yes ? BI_YES : BI_NO; }

// Turns a number into its answer code. For 5 it gives FIVE only where the caller's script has such
// a branch, as for innings; otherwise 5 joins MORE.
int32_t count_answer(uint32_t n, bool with_five) {
    switch (n) {
        case 0: return NONE;
        case 1: return ONE;
        case 2: return TWO;
        case 3: return THREE;
        case 4: return FOUR;
        case 5: return with_five ? FIVE : MORE;
        default: return MORE;
    }
}

uint16_t batter_id() { return batter_actor ? static_cast<uint16_t>(batter_actor->motion->player_id) : NO_PLAYER; }

// Null when nobody is batting, so callers must test it before reading the line.
const BattingLine* batter_line() {
    const uint16_t id = batter_id();
    return id == NO_PLAYER ? nullptr : batting_line_for_player(id, batting_side & 1);
}

// Fetches both teams' runs and sorts them by who bats now; the mask keeps the index at 0 or 1.
void runs(uint16_t* batting, uint16_t* fielding) {
    uint16_t r[2];
    get_runs_both_teams(&r[0], &r[1]);
    *batting = r[batting_side & 1];
    *fielding = r[(batting_side ^ 1) & 1];
}

bool fielder_fielded() { return play_record.kept56 != NO_PLAYER; }
bool caught_on_fly() { return play_record.caught_fly != 0; }
bool left_the_field() { return (flight_flags & (FLIGHT_OVER_ON_FLY | FLIGHT_OVER_AFTER_BOUNCE)) != 0; }
// True only for a ball out on the fly with no fielder recorded; one that left after a bounce does
// not count.
bool over_unfielded() { return (flight_flags & FLIGHT_OVER_ON_FLY) && !fielder_fielded(); }
int32_t landing_distance() { return distance_2d(predicted_landing.x, predicted_landing.z); }

// The fence's distance from home along the landing point's line; -1 without a profile.
int32_t wall_distance() {
    int16_t wx = 0, wz = 0;
    wall_point_on_ray(predicted_landing.x, predicted_landing.z, &wx, &wz);
    // The point 0, 0 means no wall was found, and -1 keeps that apart from a real distance.
    // Callers must test for wall >= 0 before comparing.
    return wx || wz ? distance_2d(wx, wz) : -1;
}

// The outputs are written only when the mode checks pass, so callers may use them only after a
// true result. Requiring two at-bats also keeps the callers' division by at_bats away from zero.
bool season_game_today(uint32_t* at_bats, uint32_t* hits) {
    if (game_mode != GM_SEASON || is_all_star_game(game_mode, 0) == 1 || regular_season_complete()) return false;
    uint16_t ab, h, average;
    batter_average(&ab, &h, &average);
    *at_bats = ab;
    *hits = h;
    return ab >= 2;
}

Actor* runner_of(int32_t player) {
    if (player < 0) return nullptr;
    for (Actor* r : runner_slots)
        if (r && (r->motion->player_id & PLAYER_ID_MASK) == (static_cast<uint32_t>(player) & PLAYER_ID_MASK)) return r;
    return nullptr;
}

}  // namespace

// Leaves a value for bi_c_topic_is, which lets a later script branch on what an earlier one
// stored.
int32_t bi_c_store_topic(const int32_t* a) {
    commentary_state.topic = a[0];
    return 0;
}
int32_t bi_c_nothing(const int32_t*) { return 1; }
int32_t bi_c_two_outs(const int32_t*) { return yes_no(outs == 2); }
// Answers yes on strike three or when the batter was hit.
int32_t bi_c_no_strike(const int32_t*) { return yes_no(strikes == 3 || hit_by_pitch == 1); }
int32_t bi_c_derby(const int32_t*) { return yes_no(game_mode == GM_DERBY); }
int32_t bi_c_run_scored(const int32_t*) { return yes_no(play_record.runs >= 1); }
int32_t bi_c_deficit_made_up(const int32_t*) {
    uint16_t batting, fielding;
    runs(&batting, &fielding);
    // Treats the play's runs as not yet in the totals. Trailing 2 to 4 with 2 runs on the play
    // answers yes, so drawing level is enough; a side already level or ahead gets no.
    return yes_no(batting < fielding && fielding - batting <= play_record.runs);
}
int32_t bi_c_play_runs(const int32_t* a) {
    // The argument is a script code in 16 bits: -32683 stands for 1 run and -32680 for 4. Codes
    // outside that range answer no.
    const int32_t n = static_cast<int16_t>(a[0]) + 32684;
    return yes_no(n >= 1 && n <= 4 && play_record.runs == n);
}
int32_t bi_c_season_day(const int32_t* a) { return yes_no(season_record.current_day >= a[0]); }
int32_t bi_c_infielder_fielded(const int32_t*) {
    // Positions 7 to 9 are the outfield, so 6 answers yes and 8 no. With no fielder recorded the
    // answer is no.
    return yes_no(fielder_fielded() && (play_record.kept56 < 7 || play_record.kept56 > 9));
}
int32_t bi_c_runner_on(const int32_t* a) {
    // Bases are stored doubled, with first as 2, second as 4 and third as 6. The range test comes
    // first so no other code is looked up.
    return yes_no(a[0] >= 1 && a[0] <= 3 && runner_on_base(static_cast<int16_t>(2 * a[0]), nullptr));
}
int32_t bi_c_counter_1(const int32_t*) { return yes_no(game_counters[1] == 1); }
int32_t bi_c_one_hit_inning(const int32_t*) {
    return yes_no(team_game_records[batting_side & 1].hits_by_inning[inning_slot()] == 1 && inning < 11 &&
                  game_counters[3] == 1);
}
int32_t bi_c_top_half(const int32_t*) { return yes_no(half_inning == 0); }
int32_t bi_c_seventh_word(const int32_t*) { return yes_no(game_counters[6] != 0); }
int32_t bi_c_anyone_scored(const int32_t*) {
    uint16_t r[2];
    get_runs_both_teams(&r[0], &r[1]);
    return yes_no(r[0] || r[1]);
}
int32_t bi_c_first_side_leads(const int32_t*) {
    uint16_t r[2];
    get_runs_both_teams(&r[0], &r[1]);
    return yes_no(r[visiting_side & 1] > r[(visiting_side ^ 1) & 1]);
}
int32_t bi_c_tied(const int32_t*) {
    uint16_t r[2];
    get_runs_both_teams(&r[0], &r[1]);
    return yes_no(r[0] == r[1]);
}
int32_t bi_c_never_88(const int32_t*) { return BI_NO; }
int32_t bi_c_first_time_up(const int32_t*) { return yes_no(batter_times_up_today() == 0); }
int32_t bi_c_exhibition(const int32_t*) { return yes_no(game_mode == GM_EXHIBITION); }
int32_t bi_c_near_cycle(const int32_t*) {
    const BattingLine* b = batter_line();
    if (!b) return BI_NO;
    // Counts kinds of hit, not hits: two singles, a double and a home run make 3 and answer yes. A
    // batter with all four kinds gets no.
    const int kinds = (b->singles != 0) + (b->doubles != 0) + (b->triples != 0) + (b->home_runs != 0);
    return yes_no(kinds == 3);
}
int32_t bi_c_slumping(const int32_t*) {
    uint32_t ab, h;
    // Works in thousandths with integer division: 1 for 5 gives 200 and counts, 1 for 4 gives 250
    // and does not. The && keeps ab and h from being read when they were not filled in.
    return yes_no(season_game_today(&ab, &h) && h * 1000 / ab <= 200);
}
int32_t bi_c_hot(const int32_t*) {
    uint32_t ab, h;
    // One for two gives exactly 500 and already counts as hot.
    return yes_no(season_game_today(&ab, &h) && h * 1000 / ab >= 500);
}
int32_t bi_c_soft_contact(const int32_t*) {
    // A bunt is excluded first, since it is meant to be soft; the ball must then be both low and
    // slow.
    return yes_no(!bunt_contact && flight_peak < 72 && contact_result.speed < 20);
}
int32_t bi_c_fly_or_relay(const int32_t*) {
    return yes_no(fielder_fielded() && (caught_on_fly() || play_record.kept60 != NO_PLAYER));
}
int32_t bi_c_base_occupied(const int32_t*) { return yes_no(count_runners_on() > 0); }
// No module rates the fielder's throw: it stays unrated, and this answers no.
int32_t bi_c_throw_rated(const int32_t*) { return BI_NO; }
int32_t bi_c_deep_inside(const int32_t*) {
    const int32_t wall = wall_distance();
    return yes_no(!left_the_field() && over_unfielded() && landing_distance() >= 3600 && wall >= 0 &&
                  wall - landing_distance() > 240);
}
int32_t bi_c_near_wall(const int32_t*) {
    if (left_the_field()) return BI_NO;
    const int32_t wall = wall_distance();
    // The landing must be at least 3600 out and within 36 of the wall on either side. With the
    // wall at 4000, 3970 passes and 3950 does not; a missing wall distance of -1 is kept out by
    // wall >= 0.
    return yes_no(over_unfielded() ||
                  (landing_distance() >= 3600 && wall >= 0 && std::abs(wall - landing_distance()) <= 36));
}
int32_t bi_c_over_unfielded(const int32_t*) { return yes_no(over_unfielded()); }
int32_t bi_c_one_strike(const int32_t*) { return yes_no(strikes == 1); }
int32_t bi_c_two_strikes(const int32_t*) { return yes_no(strikes == 2); }
int32_t bi_c_base_occupied_too(const int32_t* a) { return bi_c_base_occupied(a); }
int32_t bi_c_full_count(const int32_t*) { return yes_no(balls == 3 && strikes == 2); }
int32_t bi_c_topic_is(const int32_t* a) { return yes_no(commentary_state.topic == a[0]); }
// Reads the counter that catcher_receives_pitch sets to 1 on a strike and 0 on a ball. A hit
// batsman leaves the earlier value standing.
int32_t bi_c_last_strike(const int32_t*) { return yes_no(game_counters[5] != 0); }
int32_t bi_c_offered(const int32_t*) { return yes_no(batter_offered != 0); }
int32_t bi_c_pitch_type_is(const int32_t* a) {
    // Each pair maps a script's 16-bit code to a pitch type. The argument is cut to 16 bits before
    // comparing, so 32770 and -32766 are the same code; an unlisted code answers no.
    static constexpr int32_t codes[][2] = {{-32766, 6}, {-32765, 2}, {-32689, 7}, {-32688, 1}, {-32687, 5}};
    for (const auto& c : codes)
        if (static_cast<int16_t>(a[0]) == c[0]) return yes_no(released_pitch.type == c[1]);
    return BI_NO;
}
int32_t bi_c_pitch_location(const int32_t* a) {
    const int16_t code = static_cast<int16_t>(a[0]);
    const int32_t x = released_pitch.target_x, z = released_pitch.target_z, y = released_pitch.target_y;
    // Off the plate's centre across the plate: x against z; the batter's side by his flag.
    const int32_t across = x - z;
    // The sign is turned by the batter's side so that positive is toward him in both cases. With x
    // = 10 and z = 3 the value is 7, or -7 with the flag set, and the first or second code answers
    // yes.
    const int32_t toward_batter = batter_side() ? -across : across;
    switch (code) {
        case -32740: return yes_no(toward_batter >= 6);
        case -32739: return yes_no(toward_batter <= -6);
        // Height is measured from the zone's centre, and a pitch within 5 of it is neither high
        // nor low.
        case -32738: return yes_no(y > strike_zone.centre + 5);
        case -32737: return yes_no(y < strike_zone.centre - 5);
        default: return BI_NO;
    }
}
int32_t bi_c_three_strikes(const int32_t*) { return yes_no(strikes == 3); }
int32_t bi_c_no_outs(const int32_t*) { return yes_no(outs == 0); }
int32_t bi_c_one_out(const int32_t*) { return yes_no(outs == 1); }
int32_t bi_c_one_on(const int32_t*) { return yes_no(count_runners_on() == 1); }
int32_t bi_c_none_on(const int32_t*) { return yes_no(count_runners_on() == 0); }
int32_t bi_c_two_on(const int32_t*) { return yes_no(count_runners_on() == 2); }
int32_t bi_c_three_on(const int32_t*) { return yes_no(count_runners_on() == 3); }
int32_t bi_c_caught_on_fly(const int32_t*) { return yes_no(caught_on_fly()); }
int32_t bi_c_small_batter(const int32_t*) {
    const uint16_t id = batter_id();
    // Reads a three-bit field, bits 3 to 5 of byte 3, and wants the value 1. The id is checked
    // first because it is used to fetch the player's record.
    return yes_no(id != NO_PLAYER && is_player_id(id) && ((player_of(id).bytes[3] >> 3) & 7) == 1);
}
int32_t bi_c_first_fielder(const int32_t*) { return yes_no(fielder_fielded()); }
int32_t bi_c_seventh_inning(const int32_t*) { return yes_no(inning_slot() == 6); }
int32_t bi_c_first_pitch(const int32_t*) { return yes_no(pitch_count == 1); }
int32_t bi_c_second_pitch(const int32_t*) { return yes_no(pitch_count == 2); }
int32_t bi_c_third_pitch(const int32_t*) { return yes_no(pitch_count == 3); }
int32_t bi_c_runner_on_first(const int32_t*) { return yes_no(runner_on_base(2, nullptr) != 0); }
int32_t bi_c_slow_runner_on_first(const int32_t*) {
    Actor* r = nullptr;
    // The runner on first must be the only one on base, and his id must be valid before his record
    // is read for the speed index.
    if (count_runners_on() != 1 || !runner_on_base(2, &r) || !r || !is_player_id(r->motion->player_id)) return BI_NO;
    return yes_no(run_speed_table[player_of(r->motion->player_id).bytes[1] & 3] == 0);
}
int32_t bi_c_foul_flag(const int32_t*) { return yes_no((flight_flags & FLIGHT_FOUL) != 0); }
int32_t bi_c_left_pitcher(const int32_t*) { return yes_no(pitcher_actor && player_throws_left(pitcher_actor)); }
int32_t bi_c_never_166(const int32_t*) { return BI_NO; }
int32_t bi_c_count_early(const int32_t*) {
    if (balls == 1 && strikes == 1) return 94;
    if (balls == 0 && strikes == 1) return 95;
    return OTHER;
}
int32_t bi_c_early_inning(const int32_t*) {
    const int slot = inning_slot();
    return slot == 1 ? ONE : slot == 2 ? TWO : 80;
}
int32_t bi_c_always_57(const int32_t*) { return OTHER; }
int32_t bi_c_counter_2(const int32_t*) { return game_counters[2] == 0 ? NONE : game_counters[2] == 1 ? ONE : 81; }
int32_t bi_c_always_57_arg(const int32_t*) { return OTHER; }
int32_t bi_c_pitching_changes(const int32_t*) {
    return pitching_change_count == 0 ? NONE : pitching_change_count == 1 ? ONE : pitching_change_count == 2 ? TWO : 80;
}
int32_t bi_c_runners_on(const int32_t*) {
    const int n = count_runners_on();
    return n == 0 ? NONE : n == 1 ? ONE : n == 2 ? TWO : THREE;
}
// Picks a call for a runner taking an extra base, at most once per player and base while announced
// keeps his id. Nothing is said while speech is still playing or after the ball has left the
// field.
int32_t bi_c_base_running_call(const int32_t*) {
    if (flight_flags & (FLIGHT_OVER_ON_FLY | FLIGHT_OVER_AFTER_BOUNCE)) return OTHER;
    if (speech_stream && (stream_is_playing(speech_stream) || stream_is_active(speech_stream))) return OTHER;
    // Looks at the runner who began on second, then the one from first, then the batter, so the
    // leading runner is tried first.
    for (int n = 2; n >= 0; --n) {
        const int32_t player = n == 0 ? play_record.batter : play_record.on_base[n];
        if (player < 0 || player == NO_PLAYER) continue;
        Actor* r = runner_of(player);
        if (!r || r->motion->action == OUT_OF_GAME) continue;
        // An odd base code lies between bases and rounds up to the one ahead: code 3 gives second,
        // code 7 gives home.
        const int heading = (r->motion->base_code + 1) / 2;
        // Going just one base on is not worth a call. The batter must be heading for second or
        // beyond, and a runner from first for third or beyond.
        if (heading <= n + 1) continue;
        // The starting value lies outside the 360 to 720 window, so a distance left unset brings
        // no call.
        int32_t d = 1080;
        runner_distance_to_base(r, &d);
        const int base = std::min(heading, 4);
        // The first runner who qualifies settles the answer. If he was already announced or is
        // outside the window, those behind him are not tried in this call.
        if (commentary_state.announced[base] == player || d < 360 || d > 720) return OTHER;
        commentary_state.announced[base] = player;
        return base == 2 ? 43 : base == 3 ? 44 : 56;
    }
    return OTHER;
}
int32_t bi_c_at_bats_today(const int32_t*) {
    uint16_t ab, h, average;
    batter_average(&ab, &h, &average);
    return ab == 1 ? ONE : ab == 2 ? TWO : ab == 3 ? THREE : ab == 4 ? FOUR : MORE;
}
int32_t bi_c_hits_today(const int32_t*) {
    uint16_t ab, h, average;
    batter_average(&ab, &h, &average);
    return h == 0 ? NONE : h == 1 ? ONE : h == 2 ? TWO : h == 3 ? THREE : FOUR;
}
int32_t bi_c_batted_ball_class(const int32_t*) {
    if (left_the_field()) return 21;
    const int16_t x = predicted_landing.x, z = predicted_landing.z;
    // Landings within 960 of home on both axes are judged by height and by how far the ball still
    // has to go; farther ones by height and depth alone.
    if (std::abs(x) < 960 && std::abs(z) < 960) {
        if (flight_peak > 240) return 92;
        if (ball_actor) {
            const ActorMotion& m = *ball_actor->motion;
            const int32_t to_target = distance_2d(static_cast<int16_t>(m.target_x - m.x), static_cast<int16_t>(m.target_z - m.z));
            const int16_t travel = static_cast<int16_t>(m.move_clock);
            // Less ground left to the target than move_clock gives 92, even for a low ball,
            // because this test comes before the height test.
            if (to_target < travel) return 92;
            if (flight_peak < 84 || travel < 0) return 40;
        } else if (flight_peak < 84) {
            return 40;
        }
        return 42;
    }
    // A high ball needs depth on only one axis: a landing at 2000, 500 with peak 300 gives 41,
    // while 1200, 500 gives 92.
    if (flight_peak >= 240) return x >= 1920 || z >= 1920 ? 41 : 92;
    return 42;
}
int32_t bi_c_holder_kind(const int32_t*) {
    // The catcher, first base and the outfielders share the general answer, as does a ball nobody
    // holds.
    if (!ball_holder) return OTHER;
    switch (ball_holder->motion->role) {
        case 2: return 11;   // pitcher
        case 4: return 43;   // second base
        case 5: return 93;   // shortstop
        case 6: return 44;   // third base
        default: return OTHER;
    }
}
int32_t bi_c_seventh_word_count(const int32_t*) { return count_answer(game_counters[6], false); }
int32_t bi_c_inning_word(const int32_t*) {
    if (inning <= 1) return ONE;
    if (inning <= 5) return count_answer(inning, true);
    // Innings 6 to 14 have consecutive codes, so 6 gives 82 and 14 gives 90; every later inning
    // shares 91.
    if (inning <= 14) return 82 + (inning - 6);
    return 91;
}
int32_t bi_c_last_result(const int32_t*) {
    const BattingLine* b = batter_line();
    // The stored result is itself used as the answer code, so only values from 62 to 77 are passed
    // on. A missing line or another value gives the general answer.
    return b && b->result >= 62 && b->result <= 77 ? b->result : OTHER;
}
int32_t bi_c_no_average(const int32_t*) {
    uint16_t ab, h, average;
    batter_average(&ab, &h, &average);
    return yes_no(average == 0);
}
