// The stream holds: nesting, the flow modes and the reset.
#include <gtest/gtest.h>

#include "foundation/stream_hold.h"

namespace {

// Drives the hold calls and compares the count, both flow modes and the active flag after each
// step. The table nests holds, ends one more than was begun, which leaves the count at 0, and
// drops two holds with one reset, after which counting starts from 1 again. The second test sets
// the current flow by hand between two nested holds. The state is global, so each test begins with
// a reset.
TEST(StreamHold, HoldsNestAndOnlyTheLastEndRestoresNormalFlow) {
    enum Op { BEGIN, END, RESET };
    struct Step {
        Op op;
        uint32_t count;
        StreamFlow mode;
    };
    const Step steps[] = {
        {BEGIN, 1, STREAM_FLOW_DEFER}, {BEGIN, 2, STREAM_FLOW_DEFER}, {END, 1, STREAM_FLOW_DEFER},
        {END, 0, STREAM_FLOW_NORMAL},  {END, 0, STREAM_FLOW_NORMAL},  // never below 0
        {BEGIN, 1, STREAM_FLOW_DEFER}, {BEGIN, 2, STREAM_FLOW_DEFER}, {RESET, 0, STREAM_FLOW_NORMAL},
        {BEGIN, 1, STREAM_FLOW_DEFER}, {END, 0, STREAM_FLOW_NORMAL},
    };
    stream_hold_reset();
    int i = 0;
    for (const Step& s : steps) {
        if (s.op == BEGIN) stream_hold_begin();
        if (s.op == END) stream_hold_end();
        if (s.op == RESET) stream_hold_reset();
        EXPECT_EQ(stream_hold_count, s.count) << "step " << i;
        EXPECT_EQ(stream_flow_current, s.mode) << "step " << i;
        EXPECT_EQ(stream_flow_requested, s.mode) << "step " << i;
        EXPECT_EQ(stream_hold_active(), s.mode == STREAM_FLOW_DEFER ? 1 : 0) << "step " << i;
        ++i;
    }
}

TEST(StreamHold, ANestedHoldLeavesAPumpInRecoveryAlone) {
    // The pump moves the current mode between DEFER and RECOVER while a hold runs.
    stream_hold_reset();
    stream_hold_begin();
    stream_flow_current = STREAM_FLOW_RECOVER;
    stream_hold_begin();
    // RECOVER still counts as held: the inner begin must not put DEFER over it.
    EXPECT_EQ(stream_flow_current, STREAM_FLOW_RECOVER);
    EXPECT_EQ(stream_hold_active(), 1);
    stream_hold_end();
    stream_hold_end();
    EXPECT_EQ(stream_flow_current, STREAM_FLOW_NORMAL);
}

}  // namespace
