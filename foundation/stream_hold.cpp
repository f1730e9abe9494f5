/*
 * Counts nested holds so that an inner end leaves the flow deferred until the last one. Current
 * and requested mode are written together, and an unmatched end keeps the count at zero and sets
 * NORMAL.
 */
#include "foundation/stream_hold.h"

StreamFlow stream_flow_current = STREAM_FLOW_NORMAL;
StreamFlow stream_flow_requested = STREAM_FLOW_NORMAL;
uint32_t stream_hold_count = 0;

namespace {
void SetFlow(StreamFlow mode) {
    stream_flow_current = mode;
    stream_flow_requested = mode;
}
}  // namespace

void stream_hold_begin() {
    if (stream_hold_count++ == 0) SetFlow(STREAM_FLOW_DEFER);
}

void stream_hold_end() {
    if (stream_hold_count > 0) --stream_hold_count;
    if (stream_hold_count == 0) SetFlow(STREAM_FLOW_NORMAL);
}

void stream_hold_reset() {
    stream_hold_count = 0;
    SetFlow(STREAM_FLOW_NORMAL);
}

int stream_hold_active() { return stream_flow_requested == STREAM_FLOW_DEFER ? 1 : 0; }
