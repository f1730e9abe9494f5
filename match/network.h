// Head-to-head network play.
#pragma once
#include <cstdint>

// Waits for the peer's input message: 0 with its two pad words, 1 when the
// peer quit.
uint32_t net_recv_frame(uint32_t* held, uint32_t* pressed);
// Sends the own two pad words with the current seed.
void net_send_frame(uint32_t held, uint32_t pressed);
void net_close();
// The match's next action after a network game.
void return_to_network_menu();
