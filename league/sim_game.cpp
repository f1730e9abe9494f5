/*
 * Plays one game as a chain of weighted random draws and books the results in the team and season
 * records. simulate_game clears the SimState and sets both starters, then play_half runs each
 * half: pitching change, fielders, pitcher weights, then one plate appearance after another until
 * the third out or a decided game. Each plate appearance draws an outcome class, moves the players
 * standing in base[], credits batters, pitchers and fielders, and ends with a possible steal and
 * some fatigue. The globals batting_side, inning and half_inning steer which side every helper
 * works on, so a side must be read before play_half flips batting_side. Wins, losses, saves and
 * shutouts come last, from the list of pitchers who left or finished.
 */
#include "league/sim_game.h"

#include <cstring>

#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "frontend/next_game.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "league/season.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/helpers.h"
#include "onfield/random.h"
#include "onfield/scripts.h"
#include "onfield/side_change.h"

namespace {

// Empty is -1 and not 0, because base[] holds player ids and a cleared 0 would read as a player.
constexpr int EMPTY = -1;
constexpr int ENERGY_FULL = 1000;
constexpr int ENERGY_FLOOR = 50;
// At this energy or below the bullpen script is told that the pitcher is tired. Starting from
// 1000, that takes 40 plate appearances at a loss of 10, 20 at 20, and 8 at 50.
constexpr int TIRED_ENERGY = 600;

int team_of(int side) { return side == 0 ? game_options.team1 : game_options.team2; }
int fielding_side() { return (batting_side & 1) ^ 1; }
int batting() { return batting_side & 1; }

// A player's file figures; no figures at all for an empty base or a bad id.
const uint8_t* figures(uint16_t id) {
    static const uint8_t none[PLAYER_FILE_BYTES] = {};
    return is_player_id(id) ? player_of(id).bytes : none;
}

// The id is checked before it is masked and used as an index, so an empty base or NO_PLAYER gives
// -1. The line lookups below turn that into a null pointer, which is why their callers test the
// result before crediting.
int slot_of(const SimState* s, uint16_t id, int side) {
    return is_player_id(id) ? s->slot_of[side & 1][id & PLAYER_ID_MASK] : -1;
}

BattingLine* bat_line(const SimState* s, uint16_t id, int side) {
    const int k = slot_of(s, id, side);
    return k < 0 ? nullptr : &team_game_records[side & 1].batting[k];
}

PitchingLine* game_pitching_line(const SimState* s, uint16_t id, int side) {
    const int k = slot_of(s, id, side);
    return k < 0 ? nullptr : team_game_records[side & 1].pitching[k];
}

// Slots outside 0 to 9 give null. SIM_NO_FIELDER is 19, so passing it makes credit_fielder do
// nothing.
BattingLine* fielder_line(const SimState* s, int slot) {
    if (slot < 0 || slot > 9) return nullptr;
    return bat_line(s, s->fielder[slot], fielding_side());
}

PitchingLine* pitcher_line(const SimState* s) {
    const int f = fielding_side();
    return game_pitching_line(s, s->pitcher[f], f);
}

// The counter's width picks the 8-bit or 16-bit saturating add, so a full counter stays at its
// maximum instead of wrapping to 0.
template <typename T>
void bump(T& counter) {
    if constexpr (sizeof(T) == 1) counter = add_u8_saturating(counter, 1);
    else counter = add_u16_saturating(counter, 1);
}

void credit_fielder(const SimState* s, int slot, uint16_t BattingLine::*field) {
    if (BattingLine* b = fielder_line(s, slot)) bump(b->*field);
}
void credit_fielder(const SimState* s, int slot, uint8_t BattingLine::*field) {
    if (BattingLine* b = fielder_line(s, slot)) bump(b->*field);
}

// The batter is whoever stands on base 0. Once he has moved or is out this returns NO_PLAYER, so
// callers that need him later take his id first.
uint16_t batter_of(const SimState* s) { return s->base[0] < 0 ? NO_PLAYER : static_cast<uint16_t>(s->base[0]); }

// The side's state when its pitcher leaves: 0 ahead, 1 level, 2 behind.
uint8_t score_state(const SimState* s, int side) {
    const int own = s->runs[side], other = s->runs[side ^ 1];
    return own > other ? 0 : own == other ? 1 : 2;
}

int home_side() { return visiting_side == 1 ? 0 : 1; }

void credit_outs(const SimState* s, uint16_t pitcher, int side, int outs) {
    if (outs <= 0) return;
    if (PitchingLine* p = game_pitching_line(s, pitcher, side)) p->outs = add_u16_saturating(p->outs, outs);
}

}  // namespace

// Must run before set_sim_pitcher, since it wipes both pitchers. Zero would be a meaningful value
// for bases, fielders, pitchers and the marked side, so these get their own empty values after the
// memset.
void sim_clear(SimState* s) {
    std::memset(s, 0, sizeof *s);
    for (int32_t& b : s->base) b = EMPTY;
    for (uint16_t& f : s->fielder) f = NO_PLAYER;
    s->pitcher[0] = s->pitcher[1] = NO_PLAYER;
    s->marked_side = -1;
    // The roster does not change during the game; a later slot wins, as the search
    // from slot 24 down finds it.
    std::memset(s->slot_of, -1, sizeof s->slot_of);
    // Inverts each roster into a table from player id to slot, so crediting a play needs no search
    // through 25 entries. A side without a roster keeps -1 throughout and its players get no line
    // credits.
    for (int side = 0; side < 2; ++side) {
        const uint16_t* roster = store_roster(team_of(side), side);
        for (int k = 0; roster && k < 25; ++k)
            if (is_player_id(roster[k]) && (roster[k] & PLAYER_ID_MASK) != EMPTY_SLOT_ID)
                s->slot_of[side][roster[k] & PLAYER_ID_MASK] = static_cast<int8_t>(k);
    }
}

// Gives the side a fresh pitcher at full energy. The kind taken from his position code selects the
// loss per plate appearance in fatigue. Games is set to 1 rather than counted up, because this is
// one game however often the line is touched.
void set_sim_pitcher(SimState* s, int side, uint16_t id) {
    s->pitcher[side] = id;
    s->energy[side] = ENERGY_FULL;
    const uint8_t code = is_player_id(id) ? player_position_code(figures(id)) : 0;
    s->kind[side] = code == POS_RP1 || code == POS_RP2 ? 1 : code == POS_CL1 || code == POS_CL2 ? 2 : 0;
    clear_team_counters(side);
    // He has pitched in the game.
    if (is_player_id(id))
        if (PitchingLine* p = roster_slot_record(id, side)) p->games = 1;
}

// Fills out[] with walk, hit and strikeout weights, in that order. Each is ten parts the pitcher's
// own rate and one part a default of 200, 300 or 500. With 60 walks, 180 hits, 160 innings and 120
// strikeouts, d is 400 and the rates are 150, 450 and 105, which blend to 154, 436 and 140.
// Without figures the defaults stand alone.
void pitcher_weights(uint16_t pitcher, int out[3]) {
    const PitcherProfile* p = is_player_id(pitcher) ? player_of(pitcher).profile : nullptr;
    const uint32_t walks = p ? p->walks : 0, hits = p ? p->hits : 0, innings = p ? p->innings : 0;
    const uint32_t d = walks + hits + innings;
    if (d == 0) {
        out[0] = 200, out[1] = 300, out[2] = 500;
        return;
    }
    // A null profile makes d 0 and has returned above, so p can be read here. The strikeouts are
    // stored high byte first.
    const uint32_t strikeouts = be16(p->strikeouts);
    const int walk = static_cast<int>(walks * 1000 / d);
    const int hit = static_cast<int>(hits * 1000 / d);
    const int strikeout = static_cast<int>(strikeouts * 350 / d);
    out[0] = (walk * 10 + 200) / 11;
    out[1] = (hit * 10 + 300) / 11;
    out[2] = (strikeout * 10 + 500) / 11;
}

// Splits a draw of 0 to 99 by the batter's two percentages: 1 for the first, 2 for the second, 3
// for what remains. The result less one is the row in the tables of ball_fielder.
int ball_type(uint16_t batter) {
    const uint8_t* b = figures(batter);
    const int r = rand16() % 100;
    if (r < b[PB_FLY]) return 1;
    if (r < b[PB_FLY] + b[PB_GROUND]) return 2;
    return 3;
}

// Returns 1 for left, 2 for centre and 3 for right. The right share is tested second, so centre is
// the remainder and has no figure of its own.
int hit_direction(uint16_t batter) {
    const uint8_t* b = figures(batter);
    const int r = rand16() % 100;
    if (r < b[PB_LEFT]) return 1;
    if (r < b[PB_LEFT] + b[PB_RIGHT]) return 3;
    return 2;
}

// Scales stolen bases by the times he reached first or second, roughly hits and walks less home
// runs and triples. For 30 steals, 120 hits, 50 walks, 15 home runs and 5 triples, d is 150 and
// the rate 120. A zero or negative d gives 0.
int steal_rate(uint16_t runner) {
    const uint8_t* b = figures(runner);
    const int d = b[PB_HITS] + b[PB_WALKS] - b[PB_HOME_RUNS] - b[PB_TRIPLES];
    return d > 0 ? b[PB_STOLEN] * 600 / d : 0;
}

// Draws the bases of a hit, 1 to 4, and books its kind at once. The shares are whole percentages
// of his hits, stacked from the home run down. With 150 hits, 20 home runs, 3 triples and 30
// doubles the edges are 13, 15 and 35, so a draw of 14 is a triple and 35 or more a single.
int hit_kind(SimState* s) {
    const uint16_t batter = batter_of(s);
    const uint8_t* b = figures(batter);
    const int h = b[PB_HITS] ? b[PB_HITS] : 1;
    BattingLine* line = bat_line(s, batter, batting());
    const int r = rand16() % 100;
    int edge = b[PB_HOME_RUNS] * 100 / h;
    if (r < edge) {
        if (line) bump(line->home_runs);
        return 4;
    }
    edge += b[PB_TRIPLES] * 100 / h;
    if (r < edge) {
        if (line) bump(line->triples);
        return 3;
    }
    edge += b[PB_DOUBLES] * 100 / h;
    if (r < edge) {
        if (line) bump(line->doubles);
        return 2;
    }
    if (line) bump(line->singles);
    return 1;
}

// Picks who handles the ball and sets *bases, 0 for an out. Each row splits 1000 into outfield,
// infield and pitcher, with the catcher taking the rest. A type 2 out goes to the outfield below
// 90, the infield below 890, the pitcher below 990 and then the catcher. For a hit it also books
// the single, double, triple or home run, so the caller must not.
int ball_fielder(SimState* s, bool is_hit, int* bases) {
    struct Thresholds { int a, b, c; };
    static const Thresholds outs[3] = {{600, 300, 0}, {90, 800, 100}, {400, 500, 100}};
    static const Thresholds hits[3] = {{850, 150, 0}, {885, 100, 5}, {800, 200, 0}};
    const uint16_t batter = batter_of(s);
    const int t = ball_type(batter);
    const int d = hit_direction(batter);
    const int r = rand16() % 1000;
    const Thresholds& th = (is_hit ? hits : outs)[t - 1];
    *bases = is_hit ? 1 : 0;
    // Extra bases come only from balls to the outfield. A hit that stays nearer is booked as a
    // single below.
    if (r < th.a) {
        if (is_hit) *bases = hit_kind(s);
        return d == 1 ? SIM_LF : d == 2 ? SIM_CF : SIM_RF;
    }
    if (is_hit) {
        if (BattingLine* line = bat_line(s, batter, batting())) bump(line->singles);
        *bases = 1;
    }
    // Towards left or right the corner baseman gets three balls in four, since u & 3 is zero once
    // in four values. Up the middle shortstop and second base share evenly.
    if (r < th.a + th.b) {
        const uint16_t u = rand16();
        if (d == 1) return (u & 3) ? SIM_3B : SIM_SS;
        if (d == 2) return (u & 1) ? SIM_SS : SIM_2B;
        return (u & 3) ? SIM_1B : SIM_2B;
    }
    return r < th.a + th.b + th.c ? SIM_P : SIM_C;
}

int highest_runner(const SimState* s) {
    for (int b = 3; b >= 1; --b)
        if (s->base[b] != EMPTY) return b;
    return 0;
}

int runners_on(const SimState* s) {
    int n = 0;
    for (int b = 1; b <= 3; ++b) n += s->base[b] != EMPTY;
    return n;
}

// Books the run for runner, pitcher and fielding side, then clears the base. Pitchers change only
// at the start of a half with the bases empty, so the run belongs to the pitcher now on the mound.
// half_runs joins runs[] when the half ends.
void runner_scores(SimState* s, int base, bool rbi, uint16_t batter) {
    const int f = fielding_side();
    if (BattingLine* line = bat_line(s, static_cast<uint16_t>(s->base[base]), batting())) bump(line->runs);
    if (rbi)
        if (BattingLine* line = bat_line(s, batter, batting())) bump(line->rbi);
    ++s->half_runs;
    if (PitchingLine* p = pitcher_line(s)) {
        if (!s->unearned[base]) bump(p->earned_runs);
        bump(p->runs);
    }
    bump(team_game_records[f].runs_against);
    s->base[base] = EMPTY;
    s->unearned[base] = 0;
}

// Moves the player on base from by n bases and pushes on those ahead of him only as far as needed.
// Each empty base absorbs one step of the push. On a single with runners on first and third, the
// runner on first is pushed one base, empty second absorbs the push, and third stays. Returns the
// runs scored.
int advance_runners(SimState* s, int from, int n, bool rbi) {
    // Taken before anyone moves, because the runs batted in go to the player on base 0.
    const uint16_t batter = batter_of(s);
    int push[4] = {0, 0, 0, 0};
    push[from] = n;
    int left = n;
    for (int b = from + 1; b <= 3 && left >= 1; ++b) {
        if (s->base[b] == EMPTY) {
            --left;
            continue;
        }
        if (left >= 1) push[b] = left;
    }
    int runs = 0;
    // Works from third down, so each target base has been vacated before the player behind
    // arrives. Going upwards would overwrite runners. The unearned mark travels with its runner.
    for (int b = 3; b >= from; --b) {
        if (!push[b] || s->base[b] == EMPTY) continue;
        const int to = b + push[b];
        if (to > 3) {
            runner_scores(s, b, rbi, batter);
            ++runs;
        } else {
            s->base[to] = s->base[b];
            s->unearned[to] = s->unearned[b];
            s->base[b] = EMPTY;
            s->unearned[b] = 0;
        }
    }
    return runs;
}

// Counts the out for the half and the team. The pitcher's own outs are not touched here, since
// play_half or sim_pitching_change credits them in advance.
void record_sim_out(SimState* s, int base, int put_out, int assist) {
    s->base[base] = EMPTY;
    s->unearned[base] = 0;
    credit_fielder(s, put_out, &BattingLine::put_outs);
    credit_fielder(s, assist, &BattingLine::assists);
    ++s->outs;
    bump(team_game_records[fielding_side()].pitcher_outs);
}

// The table is indexed by runners on base and gives the chances in 1000 of one and two outs, the
// rest being three. With two on, 0 to 799 is one out, 800 to 949 two and 950 upwards three. An
// empty base list leaves just one out possible.
void outs_in_play(SimState* s, int outcome) {
    static const int p[2][4][2] = {
        {{1000, 0}, {900, 100}, {800, 150}, {700, 250}},
        {{1000, 0}, {850, 150}, {800, 150}, {700, 250}},
    };
    const int n = runners_on(s);
    const int r = rand16() % 1000;
    const int* row = p[outcome == SO_GROUND_OUT ? 1 : 0][n];
    const int drawn = r < row[0] ? 1 : r < row[0] + row[1] ? 2 : 3;
    int bases;
    const int f = ball_fielder(s, false, &bases);
    credit_fielder(s, f, &BattingLine::chances);
    // Outs past the third end nothing more: the half is over.
    const int wanted = drawn < 3 - s->outs ? drawn : 3 - s->outs;
    int made = 0, last_put_out;
    if (outcome == SO_CAUGHT) {
        record_sim_out(s, 0, f, SIM_NO_FIELDER);
        last_put_out = f;
    } else {
        record_sim_out(s, 0, SIM_1B, f == SIM_1B ? SIM_NO_FIELDER : f);
        last_put_out = SIM_1B;
    }
    ++made;
    // Further outs take the lowest occupied base first, each at the next base along. The fielder
    // who made the previous out gets the assist, unless he also makes this one.
    static const int cover[4] = {0, SIM_2B, SIM_3B, SIM_C};
    for (int b = 1; b <= 3 && made < wanted; ++b) {
        if (s->base[b] == EMPTY) continue;
        const int put_out = cover[b];
        record_sim_out(s, b, put_out, last_put_out == put_out ? SIM_NO_FIELDER : last_put_out);
        last_put_out = put_out;
        ++made;
    }
    TeamGameRecord& rec = team_game_records[fielding_side()];
    if (made == 2) rec.double_plays = add_u8_saturating(rec.double_plays, 1);
    else if (made >= 3) rec.triple_plays = add_u8_saturating(rec.triple_plays, 1);
}

// Considers one runner per plate appearance, with the base ahead of him free; from third he goes
// only when alone on the bases. A rate of 120 on first gives t = 180 and c = 69: draws 0 to 179
// steal, 180 to 249 are caught, and the rest stay put. The factors make second less likely than
// first and third very rare.
void steal_attempt(SimState* s) {
    if (s->outs >= 3) return;
    int from, factor;
    if (s->base[3] != EMPTY && s->base[1] == EMPTY && s->base[2] == EMPTY) from = 3, factor = 10;
    else if (s->base[2] != EMPTY && s->base[3] == EMPTY) from = 2, factor = 800;
    else if (s->base[1] != EMPTY && s->base[2] == EMPTY) from = 1, factor = 1500;
    else return;
    const uint16_t runner = static_cast<uint16_t>(s->base[from]);
    const int rate = steal_rate(runner);
    const int t = rate * factor / 1000;
    const int c = (rate * 390 / 1000) * factor / 1000;
    const int r = rand16() % 1000;
    if (r < t) {
        if (BattingLine* line = bat_line(s, runner, batting())) bump(line->stolen_bases);
        if (from == 3) {
            runner_scores(s, 3, false, NO_PLAYER);
        } else {
            s->base[from + 1] = s->base[from];
            s->unearned[from + 1] = s->unearned[from];
            s->base[from] = EMPTY;
            s->unearned[from] = 0;
        }
    } else if (r <= t + c) {
        static const uint8_t caught[4][4][2] = {
            {},
            {{SIM_1B, SIM_P}, {SIM_2B, SIM_P}, {SIM_1B, SIM_2B}, {SIM_2B, SIM_1B}},
            {{SIM_2B, SIM_P}, {SIM_3B, SIM_P}, {SIM_2B, SIM_3B}, {SIM_3B, SIM_2B}},
            {{SIM_3B, SIM_P}, {SIM_C, SIM_P}, {SIM_3B, SIM_C}, {SIM_C, SIM_3B}},
        };
        const uint8_t* pick = caught[from][rand16() & 3];
        record_sim_out(s, from, pick[0], pick[1]);
    }
}

// Builds the weights in SimOutcome order. The batter's hits and walks are scaled to 1000 by k and
// averaged with the pitcher's weights: 150 hits, 50 walks and an on-base figure of 40 give k = 500
// and 300 for hits. Sacrifice and fielder's choice weigh 0 with the bases empty, so their cases
// can count on a runner.
void outcome_weights(const SimState* s, int w[9]) {
    const uint8_t* b = figures(batter_of(s));
    const uint32_t on_base = b[PB_ON_BASE];
    const uint32_t reached = (static_cast<uint32_t>(b[PB_HITS]) + b[PB_WALKS]) * 100;
    const int k = on_base && reached > on_base ? static_cast<int>(reached / on_base) : 1;
    const bool runner = runners_on(s) > 0;
    const int base[9] = {
        (s->hit_weight + b[PB_HITS] * 1000 / k) / 2,
        (s->walk_weight + b[PB_WALKS] * 1000 / k) / 2,
        10,
        runner ? 130 : 0,
        runner ? 80 : 0,
        80,
        300,
        400,
        s->strikeout_weight,
    };
    const int f = fielding_side(), bs = batting();
    const int e = s->energy[f];
    // Fatigue shifts the balance between the two groups. At energy 1000 both factors are 200; at
    // 600 they are 240 and 160, and at 50 they are 295 and 105. The marked side allows more when
    // fielding, and when batting makes outs far more often.
    const int against = 300 - e / 10 + (s->marked_side == f ? 50 : 0);
    const int for_pitcher = e / 10 + 100 + (s->marked_side == bs ? 400 : 0);
    for (int i = 0; i < 9; ++i) w[i] = base[i] * (i <= SO_ERROR ? against : for_pitcher) / 100;
}

// Returns the first class whose running total exceeds the draw, so a class of weight 0 is never
// picked.
int outcome_class(const SimState* s) {
    int w[9];
    outcome_weights(s, w);
    int sum = 0;
    for (int v : w) sum += v;
    if (sum <= 0) return SO_STRIKEOUT;
    const int r = rand16() % sum;
    int running = 0;
    for (int i = 0; i < 9; ++i) {
        running += w[i];
        if (running > r) return i;
    }
    return SO_STRIKEOUT;
}

// Plays one batter from draw to fatigue. He must already stand on base 0, and every case leaves
// that base empty, either by advancing him or by recording his out.
void plate_appearance(SimState* s) {
    const int bs = batting();
    const uint16_t batter = batter_of(s);
    BattingLine* line = bat_line(s, batter, bs);
    PitchingLine* p = pitcher_line(s);
    if (line) bump(line->plate_appearances);
    int bases;
    const int outcome = outcome_class(s);
    switch (outcome) {
        case SO_HIT: {
            ++s->half_hits;
            if (p) p->hits = add_u16_saturating(p->hits, 1);
            if (line) bump(line->at_bats), bump(line->hits);
            const int f = ball_fielder(s, true, &bases);
            credit_fielder(s, f, &BattingLine::chances);
            advance_runners(s, 0, bases, true);
            break;
        }
        case SO_WALK:
            if (line) bump(line->walks);
            if (p) bump(p->walks);
            advance_runners(s, 0, 1, false);
            break;
        case SO_HIT_BY_PITCH:
            if (line) bump(line->hit_by_pitch);
            if (p) bump(p->hit_batsmen);
            advance_runners(s, 0, 1, false);
            break;
        case SO_SACRIFICE: {
            const int h = highest_runner(s);
            const int u = rand16() % 24;
            if (line) bump(line->sacrifices);
            // Comes before the batter's out, because advance_runners finds him on base 0 to credit
            // the run batted in.
            advance_runners(s, h, 1, true);
            static const uint8_t by_u[7] = {SIM_1B, SIM_2B, SIM_SS, SIM_3B, SIM_RF, SIM_CF, SIM_LF};
            // Values 0 to 11 choose an infielder, three for each, and 12 to 23 an outfielder, four
            // for each. So 7 is the shortstop and 17 the centre fielder.
            const int f = by_u[u < 12 ? u / 3 : 4 + (u - 12) / 4];
            credit_fielder(s, f, &BattingLine::chances);
            if (u < 12) record_sim_out(s, 0, SIM_1B, f == SIM_1B ? SIM_NO_FIELDER : f);
            else record_sim_out(s, 0, f, SIM_NO_FIELDER);
            break;
        }
        case SO_FIELDERS_CHOICE: {
            if (line) bump(line->at_bats);
            const int h = highest_runner(s);
            const int f = ball_fielder(s, false, &bases);
            static const uint8_t cover[4] = {0, SIM_2B, SIM_3B, SIM_C};
            const int put_out = cover[h];
            // The leading runner is out at the next base, and his base is cleared before the
            // batter pushes the others along. Otherwise he would advance or score as well.
            record_sim_out(s, h, put_out, f == put_out ? SIM_NO_FIELDER : f);
            credit_fielder(s, f, &BattingLine::chances);
            advance_runners(s, 0, 1, true);
            break;
        }
        case SO_ERROR: {
            if (line) bump(line->at_bats);
            const int f = ball_fielder(s, false, &bases);
            credit_fielder(s, f, &BattingLine::chances);
            credit_fielder(s, f, &BattingLine::errors);
            ++s->half_errors;
            // Marks everyone on base, batter included, before they move, so that a run scoring on
            // this very play is already unearned.
            for (int b = 0; b <= 3; ++b) s->unearned[b] = s->base[b] != EMPTY ? 1 : 0;
            advance_runners(s, 0, 1, true);
            break;
        }
        case SO_CAUGHT:
        case SO_GROUND_OUT:
            if (line) bump(line->at_bats);
            outs_in_play(s, outcome);
            break;
        default:
            if (line) bump(line->at_bats);
            if (p) p->strikeouts = add_u16_saturating(p->strikeouts, 1);
            record_sim_out(s, 0, SIM_NO_FIELDER, SIM_NO_FIELDER);
            break;
    }
    steal_attempt(s);
    fatigue(s);
}

void fatigue(SimState* s) {
    static const int loss[3] = {10, 20, 50};
    const int f = fielding_side();
    s->energy[f] -= loss[s->kind[f] >= 0 && s->kind[f] <= 2 ? s->kind[f] : 0];
    if (s->energy[f] < ENERGY_FLOOR) s->energy[f] = ENERGY_FLOOR;
}

// Stores the innings completed and the score as it stands at the change. It reads pitcher[side],
// so it must run before set_sim_pitcher replaces him.
void note_pitcher_leaving(SimState* s, int side) {
    if (s->used_count[side] >= USED_PITCHER_LIMIT) return;
    UsedPitcher& u = s->used[side][s->used_count[side]++];
    u.id = s->pitcher[side];
    u.inning = static_cast<uint8_t>(inning > 0 ? inning - 1 : 0);
    u.state = score_state(s, side);
}

// Looks at both sides, including the pitchers now in the game, so a proposal to keep the current
// one also counts as used.
bool pitcher_already_used(const SimState* s, uint16_t id) {
    const uint16_t key = id & PLAYER_ID_MASK;
    for (int side = 0; side < 2; ++side) {
        if (is_player_id(s->pitcher[side]) && (s->pitcher[side] & PLAYER_ID_MASK) == key) return true;
        for (int i = 0; i < s->used_count[side]; ++i)
            if ((s->used[side][i].id & PLAYER_ID_MASK) == key) return true;
    }
    return false;
}

// Also hands out the half's three outs in advance. A refused change gives the current pitcher all
// three; otherwise he gets 0 to 2 and the new one the rest, so the sum stays 3.
void sim_pitching_change(SimState* s) {
    const int f = fielding_side();
    const uint16_t current = s->pitcher[f];
    const int32_t proposal = run_bullpen_script(current_batter_id(), current, s->energy[f] <= TIRED_ENERGY ? 1 : 0);
    const uint16_t id = proposal < 0 ? NO_PLAYER : static_cast<uint16_t>(proposal & PLAYER_ID_MASK);
    // The list keeps room for the pitcher who finishes the game.
    const bool refused = !is_player_id(id) || pitcher_already_used(s, id) ||
                         s->used_count[f] + 1 >= USED_PITCHER_LIMIT;
    if (refused) {
        credit_outs(s, current, f, 3);
        return;
    }
    const int k = rand16() % 3;
    note_pitcher_leaving(s, f);
    change_pitcher(id);
    set_sim_pitcher(s, f, id);
    credit_outs(s, current, f, k);
    credit_outs(s, id, f, 3 - k);
}

void credit_season_pitcher(uint16_t pitcher, int credit) {
    if (!is_player_id(pitcher)) return;
    const PlayerRecord& p = player_of(pitcher);
    if (p.pitching_index >= PITCHER_LIMIT) return;
    const uint8_t team = team_of_player(pitcher);
    if (team >= CLUB_COUNT || team_season_done(team)) return;
    PitchingLine& line = season_record.season_pitching_lines[p.pitching_index];
    uint8_t* field = credit == 0 ? &line.losses : credit == 1 ? &line.wins : credit == 2 ? &line.saves : &line.shutouts;
    *field = add_u8_saturating(*field, 1);
}

// Needs both finishing pitchers noted first, since it works from the used lists. The loss goes to
// the losing side's first pitcher. A tie cannot arrive here, because simulate_game plays on until
// the runs differ.
void credit_sim_pitchers(SimState* s) {
    const int winner = s->runs[0] <= s->runs[1] ? 1 : 0;
    const int loser = winner ^ 1;
    const UsedPitcher* w = s->used[winner];
    const int n = s->used_count[winner];
    if (s->used_count[loser] > 0) credit_season_pitcher(s->used[loser][0].id, 0);
    if (n == 0) return;
    int j = 0;
    // Finds the last pitcher who took over without a lead. If the first left behind and the second
    // left ahead, j becomes 1 and stays there for the third, so the second wins and the third
    // saves.
    for (int i = 0; i < n; ++i)
        if (i == 0 || w[i - 1].state != 0) j = i;
    // A starter who would win but left with fewer than five innings completed passes the win to
    // the next pitcher.
    const int win = n >= 2 && w[0].inning < 5 && j == 0 ? 1 : j;
    credit_season_pitcher(w[win].id, 1);
    if (n - 1 != win) credit_season_pitcher(w[n - 1].id, 2);
    if (s->runs[loser] == 0 && n == 1) credit_season_pitcher(w[0].id, 3);
}

namespace {

// Runs after the pitching change so that the pitcher slot gets the new man. Entries are read from
// 9 down, so the lowest entry wins if two share a slot, and entries with a slot of 9 or more do
// not field.
void load_fielders(SimState* s) {
    const int f = fielding_side();
    for (uint16_t& id : s->fielder) id = NO_PLAYER;
    const TeamLineup* lineup = store_lineup(team_of(f), f);
    for (int e = 9; e >= 0 && lineup; --e) {
        const uint8_t slot = lineup->slot[e];
        if (slot == SIM_P || slot >= 9 || !is_player_id(lineup->id[e])) continue;
        s->fielder[slot] = lineup->id[e] & PLAYER_ID_MASK;
    }
    s->fielder[SIM_P] = s->pitcher[f];
}

// Innings 1 to 10 have their own column, and later ones add to the tenth: 2 runs in the tenth and
// 1 in the twelfth show as 3. Errors go to the fielding side. Must run before batting_side flips.
void post_line_score(const SimState* s) {
    const int bs = batting(), f = fielding_side();
    const int slot = inning <= 10 ? inning - 1 : 9;
    TeamGameRecord& bat = team_game_records[bs];
    TeamGameRecord& field = team_game_records[f];
    if (inning <= 10) {
        bat.hits_by_inning[slot] = static_cast<uint8_t>(s->half_hits);
        bat.runs_by_inning[slot] = static_cast<uint8_t>(s->half_runs);
        field.errors_by_inning[slot] = static_cast<uint8_t>(s->half_errors);
    } else {
        bat.hits_by_inning[slot] = add_u8_saturating(bat.hits_by_inning[slot], s->half_hits);
        bat.runs_by_inning[slot] = add_u8_saturating(bat.runs_by_inning[slot], s->half_runs);
        field.errors_by_inning[slot] = add_u8_saturating(field.errors_by_inning[slot], s->half_errors);
    }
}

// Sets up and plays one half, then passes the bat to the other side. The order of the setup
// matters: the weights and fielders depend on who pitches after the change.
void play_half(SimState* s) {
    s->outs = 0;
    s->half_runs = s->half_hits = s->half_errors = 0;
    for (int b = 0; b < 4; ++b) s->base[b] = EMPTY, s->unearned[b] = 0;
    const int f = fielding_side(), bs = batting();
    if (inning >= 2) {
        poll_controllers();
        sim_pitching_change(s);
    } else {
        credit_outs(s, s->pitcher[f], f, 3);
    }
    load_fielders(s);
    int weights[3];
    pitcher_weights(s->pitcher[f], weights);
    s->walk_weight = weights[0], s->hit_weight = weights[1], s->strikeout_weight = weights[2];
    const int home = home_side();
    while (s->outs < 3 && !s->over) {
        const uint16_t batter = current_batter_id();
        s->base[0] = is_player_id(batter) ? batter & PLAYER_ID_MASK : EMPTY;
        s->unearned[0] = 0;
        plate_appearance(s);
        // From the ninth on the home side's half stops as soon as it leads. The running half_runs
        // must be added, since runs[] is updated only after the loop.
        if (inning >= 9 && half_inning == 1 && bs == home && s->runs[home] + s->half_runs > s->runs[home ^ 1]) {
            s->over = true;
            break;
        }
        batting_order_next();
    }
    s->runs[bs] += s->half_runs;
    post_line_score(s);
    batting_side ^= 1;
    // Once the visitors have batted in the ninth or later and still trail, the home half is not
    // played.
    if (half_inning == 0 && inning >= 9 && s->runs[home ^ 1] < s->runs[home]) s->over = true;
    ++half_inning;
}

}  // namespace

void simulate_game() {
    SimState s;
    sim_clear(&s);
    for (int side = 0; side < 2; ++side) {
        const int16_t starter = lineup_player_at_position(team_of(side), POS_P, side);
        set_sim_pitcher(&s, side, starter < 0 ? NO_PLAYER : static_cast<uint16_t>(starter & PLAYER_ID_MASK));
    }
    // The visitors bat first. play_half flips the side after each half, so two halves bring the
    // bat back to them.
    batting_side = visiting_side;
    do {
        half_inning = 0;
        while (half_inning < 2 && !s.over) play_half(&s);
        if (s.over) break;
        ++inning;
        // inning has already moved on, so this applies from a tie after eight innings. Nine times
        // in ten a random side is marked, once, and outcome_weights then works against it for the
        // rest of the game.
        if (inning >= 9 && s.runs[0] == s.runs[1] && s.marked_side < 0 && rand16() % 100 < 90)
            s.marked_side = rand16() & 1;
    } while (inning < 10 || s.runs[0] == s.runs[1]);
    // The pitchers still in the game join the lists here, so that the credits below can see them.
    note_pitcher_leaving(&s, 0);
    note_pitcher_leaving(&s, 1);
    credit_sim_pitchers(&s);
}

void sim_game_and_poll() {
    simulate_game();
    poll_controllers();
}
