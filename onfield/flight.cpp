#include "onfield/flight.h"

CatchCandidate catch_candidates[CATCH_CANDIDATES];
FlightPoint predicted_landing;
