// Flow control of streamed audio: the game's own disk loads hold the stream's refills.
#pragma once
#include <cstdint>

enum StreamFlow : uint32_t {
    STREAM_FLOW_NORMAL = 0,   // one block a pump
    STREAM_FLOW_DEFER = 1,    // read nothing until the buffered data falls to the low mark
    STREAM_FLOW_RECOVER = 2,  // read directly up to the high mark
};

// One flow for all streams: the mode the pump works in and the mode asked for.
extern StreamFlow stream_flow_current;
extern StreamFlow stream_flow_requested;
extern uint32_t stream_hold_count;

// The first hold sets both modes to DEFER.
void stream_hold_begin();
// One hold less (never below 0); with none left both modes are NORMAL again.
void stream_hold_end();
// No holds, both modes NORMAL.
void stream_hold_reset();
// 1 while the requested mode is DEFER.
int stream_hold_active();
