// Head-to-head network play over DirectPlay: the set-up exchange and the
// lockstep frame messages.
#pragma once
#include <cstdint>

#include "sysapi/net/dplay.h"

// The application's identity in every session description.
extern const GUID net_app_guid;

// An enumerated session: its id and its name, cut to 48 bytes with the NUL.
struct NetSessionEntry {
    uint32_t id;
    char name[48];
};
static_assert(sizeof(NetSessionEntry) == 52, "a session entry is 52 bytes");
constexpr uint32_t NET_MAX_SESSIONS = 5;
// A session holds the two machines.
constexpr DWORD NET_MAX_PLAYERS = 2;

extern LPDIRECTPLAY net_dplay;
extern DPID net_own_id, net_peer_id;
extern NetSessionEntry net_sessions[NET_MAX_SESSIONS];
extern uint32_t net_session_count;

// The pop-up of a match that ended because the two machines no longer agree.
extern const char* const NET_DESYNC_TEXT;

uint32_t net_init();
// Creates ("My session") or joins the first entry; 1 on success.
uint32_t net_open_session(const GUID* guid, const void* session, uint32_t create);
void net_find_sessions();
void net_close();
void net_send_message(uint8_t type, DPID to);
// The creator's play options go with its set-up message.
void net_send_setup(uint8_t team, uint16_t seed, uint8_t batter_skill, uint8_t pitcher_skill, uint8_t camera);
// Waits for the peer's set-up: 1 with its fields, 0 when the peer quit, left or
// sent a bad message. On the joiner the creator's play options are adopted.
uint32_t net_recv_setup(uint8_t* team, uint16_t* seed, uint8_t* batter_skill, uint8_t* pitcher_skill,
                        uint8_t* camera);
// Waits for the peer's input message: 0 with its two pad words, 1 when the
// peer quit or left, its message was bad or its seed differs from the one
// this machine sent last (then 'j' goes to the peer first).
uint32_t net_recv_frame(uint32_t* held, uint32_t* pressed);
// Sends the own two pad words with the current seed.
void net_send_frame(uint32_t held, uint32_t pressed);

struct Pad;
// The words both machines apply in a frame: the creator's, then the joiner's.
extern Pad net_pads[2];
// Takes the peer's words and points player one's and player two's pads at what
// both machines apply: the creator's words and the joiner's, each the ones its
// machine sent last. 1 when the match ends (see net_recv_frame).
uint32_t net_apply_frame();
// Sends the words of this machine's pad (none: idle) and keeps them for the
// next net_apply_frame; player one's and player two's pads stay the applied ones.
void net_send_pad(const Pad* local);
// The joiner's own play options and camera, put back after a network match.
void net_restore_options();
// One frame of the waiting screens.
void net_wait_frame();
// "COULDN'T INIT DIRECT PLAY" until a button.
void net_init_failed();
// The network menu's CREATE and JOIN.
void net_host_game();
void net_join_game();
// The match's next action after a network game: the network menu.
void return_to_network_menu();
