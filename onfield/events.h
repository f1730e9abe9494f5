// Game events: numbered one-frame signals in two lists, the current frame's and the
// next frame's, swapped once a match frame.
#pragma once
#include <cstdint>

using GameEvent = int16_t;

constexpr GameEvent EV_NULL = 178;      // what a cleared entry holds
constexpr int EVENT_LIST_SLOTS = 40;    // at most 39 are ever used

struct GameEventLists {
    GameEvent list[2][EVENT_LIST_SLOTS];
    uint16_t current;      // index of the current list
    uint16_t count_now;
    uint16_t count_next;
};
static_assert(sizeof(GameEventLists) == 166);

extern GameEventLists game_events;

void reset_event_lists();
void post_event_next(GameEvent ev);
void post_event_now(GameEvent ev);
void post_event_both(GameEvent ev);
int event_is_set(GameEvent ev);
void clear_event(GameEvent ev);
// clear_event on the current list and on the next frame's list.
void clear_event_both(GameEvent ev);
void swap_event_lists();
