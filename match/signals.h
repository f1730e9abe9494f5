// The catcher's signals: the sign for the pitch he asks for, and where.
#pragma once
#include <cstdint>

// The target the catcher signals (x and height); the pitch cursor rests there
// with SIGNALS on. The signalled slot is catcher_sign (match_setup.h).
struct SignalTarget {
    int16_t x, y;
};
extern SignalTarget signal_target;

// Pitching practice's signals in turn: x / 2, (y - zone middle) / 2, slot.
struct PracticeSignal {
    int8_t x, y;
    uint8_t slot;
};
constexpr int PRACTICE_SIGNALS = 36;
extern const PracticeSignal pitching_practice_signals[PRACTICE_SIGNALS];
