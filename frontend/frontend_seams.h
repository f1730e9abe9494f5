// What the front end's match actions were asked, until the screens they lead
// to are built.
#pragma once
#include <cstdint>

// The name of the last action run ("return_to_main_menu"...) and the count.
extern const char* last_front_end_action;
extern uint32_t front_end_action_calls;
