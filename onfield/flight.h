// Ball-flight prediction: at contact the batted ball's whole flight is stepped
// ahead (and, in recording mode, recorded as the ball path); where it lands,
// reaches the wall or rests, how high it climbs, whether it is foul or a home
// run, and which fielders can take it in the air.
#pragma once
#include <cstdint>

struct Actor;

// A fielder the prediction finds able to take the batted ball in the air:
// his fielder slot (role - 1) and the point where he takes it.
struct CatchCandidate {
    int32_t slot;
    int16_t x, y, z;
};
constexpr int CATCH_CANDIDATES = 2;
extern CatchCandidate catch_candidates[CATCH_CANDIDATES];

struct FlightPoint {
    int16_t x, y, z;
};
// The last predicted flight: where it first comes down, and where it reaches
// the wall or comes to rest.
extern FlightPoint predicted_landing;
extern FlightPoint predicted_wall_or_rest;
// The greatest height of the last predicted flight.
extern int16_t flight_peak;

// Flags of a prediction.
constexpr uint32_t FLIGHT_FOUL = 1;               // ends foul, and the first candidate cannot make the catch
constexpr uint32_t FLIGHT_OVER_ON_FLY = 2;        // over the wall in fair territory before touching the ground
constexpr uint32_t FLIGHT_OVER_AFTER_BOUNCE = 4;  // over the wall in fair territory after a bounce

// Predicts the ball's flight from now: the landing point, the wall-or-rest
// point, the end point and the ticks to the landing; with check_fielders the
// catch candidates. A ball that leaves the park gets the wall point as its target.
uint32_t predict_ball_flight(Actor* ball, FlightPoint* landing, FlightPoint* wall_or_rest, FlightPoint* end,
                             uint32_t* landing_ticks, uint32_t check_fielders);
// Inserts a candidate in the order of discovery (on the same point, the higher
// priority first) into a list of at most two; a pitcher found alone before the
// ball has bounced gives way.
void add_catch_candidate(int32_t* count, CatchCandidate* list, int16_t x, int16_t y, int16_t z, int32_t slot,
                         int16_t priority, int16_t* priorities);
// 1 when the first candidate reaches his point within the ticks; always in the
// derby and the practices.
int catch_candidate_in_time(uint32_t ticks);
