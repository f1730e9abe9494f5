// Game events: the two lists, their limits and the swap.
#include <gtest/gtest.h>

#include "onfield/events.h"

namespace {

class Events : public ::testing::Test {
protected:
    // Both lists live in the global game_events, so without this reset a test would start with
    // whatever the one before it had posted.
    void SetUp() override { reset_event_lists(); }
};

TEST_F(Events, AnEventPostedForTheNextFrameIsCurrentForExactlyOneFrame) {
    post_event_next(28);
    EXPECT_EQ(event_is_set(28), 0);
    swap_event_lists();
    EXPECT_EQ(event_is_set(28), 1);
    swap_event_lists();
    EXPECT_EQ(event_is_set(28), 0);
}

TEST_F(Events, AListHoldsThirtyNineEventsAndEachOnce) {
    for (GameEvent e = 1; e <= 39; ++e) post_event_next(e);
    post_event_next(40);   // the fortieth is dropped
    post_event_next(5);    // already there
    EXPECT_EQ(game_events.count_next, 39);
    swap_event_lists();
    EXPECT_EQ(event_is_set(39), 1);
    EXPECT_EQ(event_is_set(40), 0);
    // The swap also empties the list that takes the next posts, so the 39 events do not come round
    // again.
    EXPECT_EQ(game_events.count_next, 0);
}

TEST_F(Events, PostingNowIsSeenAtOnceAndNotNextFrame) {
    post_event_now(152);
    EXPECT_EQ(event_is_set(152), 1);
    swap_event_lists();
    EXPECT_EQ(event_is_set(152), 0);
}

TEST_F(Events, PostBothSkipsTheNextListWhenTheEventIsAlreadyCurrent) {
    post_event_now(166);
    post_event_both(166);
    swap_event_lists();
    EXPECT_EQ(event_is_set(166), 0);

    // 167 is in neither list at this point, so it goes into both and is seen before and after the
    // swap, unlike 166 above.
    post_event_both(167);
    EXPECT_EQ(event_is_set(167), 1);
    swap_event_lists();
    EXPECT_EQ(event_is_set(167), 1);
}

TEST_F(Events, PostBothStillPostsForTheNextFrameWhenTheCurrentListIsFull) {
    // 39 entries fill the current list, so 170 finds no room there, while the next list is still
    // empty and takes it.
    for (GameEvent e = 1; e <= 39; ++e) post_event_now(e);
    post_event_both(170);
    EXPECT_EQ(event_is_set(170), 0);
    swap_event_lists();
    EXPECT_EQ(event_is_set(170), 1);
}

TEST_F(Events, ClearingLeavesNullEntriesAndTheCount) {
    post_event_now(90);
    post_event_now(91);
    clear_event(90);
    EXPECT_EQ(event_is_set(90), 0);
    // Clearing overwrites the slot with EV_NULL and closes no gap, so a search for EV_NULL finds
    // it and the count stays 2.
    EXPECT_EQ(event_is_set(EV_NULL), 1);
    EXPECT_EQ(game_events.count_now, 2);
}

TEST_F(Events, ClearingBothListsCancelsAnEventAlreadyPostedForTheNextFrame) {
    post_event_now(166);
    post_event_next(166);
    post_event_next(81);
    clear_event_both(166);
    EXPECT_EQ(event_is_set(166), 0);
    // The nulled slot of 166 still counts, and 81 behind it keeps its place and survives the swap.
    EXPECT_EQ(game_events.count_next, 2);
    swap_event_lists();
    EXPECT_EQ(event_is_set(166), 0);
    EXPECT_EQ(event_is_set(81), 1);
}

}  // namespace
