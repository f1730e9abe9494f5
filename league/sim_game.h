// The statistical simulation of a season game between two computer clubs: plate
// appearance by plate appearance from the players' previous-season figures, into the
// line score and the game lines of both sides, with the bullpen script's pitching
// changes and the simulation's own wins, losses, saves and shutouts.
#pragma once
#include <cstdint>

// Fielding slots of the simulation; SIM_NO_FIELDER where a credit is optional.
enum SimSlot : uint8_t {
    SIM_C = 0, SIM_P = 1, SIM_1B = 2, SIM_2B = 3, SIM_SS = 4, SIM_3B = 5, SIM_RF = 6, SIM_CF = 7, SIM_LF = 8,
    SIM_NO_FIELDER = 19,
};

// A pitcher who has left (or finished) the game: the inning - 1 when he left and
// the state then, 0 his side ahead, 1 level, 2 behind.
struct UsedPitcher {
    uint16_t id;
    uint8_t inning;
    uint8_t state;
};
constexpr int USED_PITCHER_LIMIT = 25;

// Outcome classes of a plate appearance.
enum SimOutcome : uint8_t {
    SO_HIT, SO_WALK, SO_HIT_BY_PITCH, SO_SACRIFICE, SO_FIELDERS_CHOICE, SO_ERROR, SO_CAUGHT, SO_GROUND_OUT,
    SO_STRIKEOUT,
};

// The simulation's working record of one game.
struct SimState {
    int outs;
    int runs[2];
    int32_t base[4];        // player on each base: 0 the batter, 1 first .. 3 third; -1 empty
    uint8_t unearned[4];    // the runner reached or advanced on an error
    int half_runs, half_hits, half_errors;
    uint16_t fielder[10];   // player at each fielding slot of the fielding side
    uint16_t pitcher[2];
    int energy[2];          // 1000 when he enters, never below 50
    int kind[2];            // 1 for codes 15 and 16, 2 for 17 and 18, else 0
    int walk_weight, hit_weight, strikeout_weight;
    UsedPitcher used[2][USED_PITCHER_LIMIT];
    int used_count[2];
    int marked_side;        // -1, or the side the extra-inning tie-break makes lose
    bool over;
    int8_t slot_of[2][868]; // each side's roster slot of a player, -1 none (filled by sim_clear)
};

// The whole game: the caller has prepared both TeamGameRecords for a new match under
// the front end's program_state and set the batting-order indexes, inning and half.
void simulate_game();

// The pieces, for the tests.
// Clears the state and reads both sides' rosters as they stand now.
void sim_clear(SimState* s);
void set_sim_pitcher(SimState* s, int side, uint16_t id);
void pitcher_weights(uint16_t pitcher, int out[3]);
int ball_type(uint16_t batter);
int hit_direction(uint16_t batter);
int steal_rate(uint16_t runner);
int hit_kind(SimState* s);
int ball_fielder(SimState* s, bool is_hit, int* bases);
int highest_runner(const SimState* s);
int runners_on(const SimState* s);
int advance_runners(SimState* s, int from, int n, bool rbi);
void runner_scores(SimState* s, int base, bool rbi, uint16_t batter);
void record_sim_out(SimState* s, int base, int put_out, int assist);
void outs_in_play(SimState* s, int outcome);
void steal_attempt(SimState* s);
// The nine classes' weights for the batter on base 0, then the draw.
void outcome_weights(const SimState* s, int w[9]);
int outcome_class(const SimState* s);
void plate_appearance(SimState* s);
void fatigue(SimState* s);
void note_pitcher_leaving(SimState* s, int side);
bool pitcher_already_used(const SimState* s, uint16_t id);
// The fielding side's pitching change at the start of a half: the bullpen script's
// proposal, refused when already used, the current pitcher or with the list full.
void sim_pitching_change(SimState* s);
void credit_sim_pitchers(SimState* s);
// One more loss (0), win (1), save (2) or shutout (3) in his season line; skipped for
// a player without a pitching line or whose club's regular season is done.
void credit_season_pitcher(uint16_t pitcher, int credit);
