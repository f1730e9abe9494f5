/*
 * Holds the two event lists and swaps their roles. Posting for the next frame fills the list that
 * event_is_set does not read, and swap_event_lists makes it current, so such an event becomes
 * visible one swap later. Both lists share the same rules for duplicates and overflow.
 */
#include "onfield/events.h"

GameEventLists game_events;

namespace {

bool in_list(const GameEvent* list, uint16_t count, GameEvent ev) {
    for (uint16_t i = 0; i < count; ++i)
        if (list[i] == ev) return true;
    return false;
}

// Appends unless present or full; the last slot is never used.
void add_to(GameEvent* list, uint16_t& count, GameEvent ev) {
    // With 39 entries in the list a new event is dropped silently.
    if (in_list(list, count, ev) || count + 1 >= EVENT_LIST_SLOTS) return;
    list[count++] = ev;
}

// Entries equal to the event become the null event; the count stays.
void clear_in(GameEvent* list, uint16_t count, GameEvent ev) {
    for (uint16_t i = 0; i < count; ++i)
        if (list[i] == ev) list[i] = EV_NULL;
}

GameEvent* now_list() { return game_events.list[game_events.current & 1]; }
GameEvent* next_list() { return game_events.list[(game_events.current & 1) ^ 1]; }

}  // namespace

void reset_event_lists() {
    game_events.count_now = 0;
    game_events.count_next = 0;
    game_events.current = 0;
}

void post_event_next(GameEvent ev) { add_to(next_list(), game_events.count_next, ev); }

void post_event_now(GameEvent ev) { add_to(now_list(), game_events.count_now, ev); }

void post_event_both(GameEvent ev) {
    // An event already set now is not posted for the next frame either.
    if (event_is_set(ev)) return;
    add_to(now_list(), game_events.count_now, ev);
    post_event_next(ev);
}

int event_is_set(GameEvent ev) { return in_list(now_list(), game_events.count_now, ev) ? 1 : 0; }

void clear_event(GameEvent ev) { clear_in(now_list(), game_events.count_now, ev); }

void clear_event_both(GameEvent ev) {
    clear_in(now_list(), game_events.count_now, ev);
    clear_in(next_list(), game_events.count_next, ev);
}

void swap_event_lists() {
    // The old current list is emptied by its count alone; its stale entries are overwritten by
    // later posts.
    game_events.count_now = game_events.count_next;
    game_events.count_next = 0;
    game_events.current = (game_events.current & 1) ^ 1;
}
