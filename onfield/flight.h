// Ball-flight prediction: what the last prediction of a batted ball's flight
// found, read by the fielders, the running pose and the commentary.
#pragma once
#include <cstdint>

// A fielder the prediction finds able to take the batted ball in the air:
// his fielder slot (role - 1) and the point where he takes it.
struct CatchCandidate {
    int32_t slot;
    int16_t x, y, z;
};
constexpr int CATCH_CANDIDATES = 2;
extern CatchCandidate catch_candidates[CATCH_CANDIDATES];

// Where the last predicted flight first comes down.
struct FlightPoint {
    int16_t x, y, z;
};
extern FlightPoint predicted_landing;
