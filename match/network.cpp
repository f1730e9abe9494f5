/*
 * Pairs two machines through DirectPlay over IPX and keeps their match in step. One side opens a
 * session and the other joins it; they trade hellos, then set-ups, after which both hold the
 * creator as team 1, the joiner as team 2 and the same random seed. In play each machine sends its
 * pad words with its seed, waits for the peer's, and both apply the same two pads; differing seeds
 * end the match. net_role, 1 for the creator and 2 for the joiner, must be set before the
 * exchange, and a net_peer_id of 0 means no peer is known yet.
 */
#include "match/network.h"

#include <cstring>

#include "engine/platform/host.h"
#include "foundation/display.h"
#include "foundation/frame.h"
#include "foundation/pc_input.h"
#include "frontend/menu.h"
#include "frontend/menu_frame.h"
#include "frontend/network_menu.h"
#include "frontend/text.h"
#include "match/match_driver.h"
#include "league/match_stats.h"
#include "league/season.h"
#include "foundation/fatal.h"
#include "foundation/options.h"
#include "frontend/popups.h"
#include "match/netwire.h"
#include "match/game_frame.h"
#include "onfield/random.h"

const GUID net_app_guid = {0x898FCE86, 0x7CBD, 0x11CF, {0xA7, 0x41, 0x00, 0x20, 0xAF, 0xEF, 0x39, 0x48}};
const char* const NET_DESYNC_TEXT = "The two machines went out of step.\rThe game cannot go on.";

LPDIRECTPLAY net_dplay;
DPID net_own_id, net_peer_id;
NetSessionEntry net_sessions[NET_MAX_SESSIONS];
uint32_t net_session_count;

namespace {

GUID ipx_provider;
bool provider_found;
uint8_t receive_buffer[DP_MAX_MESSAGE];
// Compared with the peer's seed in net_recv_frame, since rng_seed itself may have moved on after
// the send.
uint16_t last_sent_seed;
// True only while own_options and own_camera hold settings that net_restore_options must put back.
bool options_adopted;
NetPlayOptions own_options;
uint8_t own_camera;

// Returning 1 goes on to the next provider and 0 stops the enumeration; the GUID is copied out
// because net_init needs it after the callback ends.
BOOL find_ipx_provider(LPGUID guid, char* name, DWORD, DWORD, void*) {
    if (!name || std::strcmp(name, "IPX Connection For DirectPlay") != 0) return 1;
    ipx_provider = *guid;
    provider_found = true;
    return 0;
}

BOOL session_callback(LPDPSESSIONDESC desc, void*, DWORD*, DWORD flags) {
    if (flags & DPESC_TIMEDOUT) return 0;
    if (!desc || net_session_count >= NET_MAX_SESSIONS) return 1;
    NetSessionEntry& e = net_sessions[net_session_count++];
    e.id = desc->dwSession;
    std::memset(e.name, 0, sizeof e.name);
    std::strncpy(e.name, desc->szSessionName, sizeof e.name - 1);
    return 1;
}

DPSESSIONDESC session_description() {
    DPSESSIONDESC d{};
    d.dwSize = sizeof d;
    d.guidSession = net_app_guid;
    return d;
}

void send_bytes(DPID to, const uint8_t* bytes, size_t size) {
    if (net_dplay) net_dplay->Send(net_own_id, to, 0, const_cast<uint8_t*>(bytes), static_cast<DWORD>(size));
}

// The order of the values must follow the members of NetPlayOptions, and apply_options must cover
// the same nine, or a restored option would be lost.
NetPlayOptions current_options() {
    return NetPlayOptions{game_options.park_team, prefs_head.dh_rule,    prefs_head.errors,
                          game_options.wind,      prefs_head.auto_fielding, prefs_head.base_running,
                          game_options.throwing,  game_options.view,      game_options.signals};
}

void apply_options(const NetPlayOptions& o) {
    game_options.park_team = o.park_team;
    prefs_head.dh_rule = o.dh_rule;
    prefs_head.errors = o.errors;
    game_options.wind = o.wind;
    prefs_head.auto_fielding = o.auto_fielding;
    prefs_head.base_running = o.base_running;
    game_options.throwing = o.throwing;
    game_options.view = o.view;
    game_options.signals = o.signals;
}

enum class Got { MESSAGE, NOTHING, QUIT, BAD };

// One receive: the peer's message of the type, or what ends the wait. Other
// senders, system messages but the peer's deletion, and other types pass by.
Got receive_one(uint8_t wanted, bool from_creator, NetMessage* out) {
    if (!net_dplay) return Got::QUIT;
    DPID from = 0, to = 0;
    DWORD size = sizeof receive_buffer;
    const HRESULT hr = net_dplay->Receive(&from, &to, DPRECEIVE_ALL, receive_buffer, &size);
    if (hr == DPERR_BUFFERTOOSMALL) {
        // Nothing of ours is this long: off the queue with it.
        static uint8_t large[4096];
        size = sizeof large;
        if (net_dplay->Receive(&from, &to, DPRECEIVE_ALL, large, &size) != DP_OK) return Got::NOTHING;
        return net_peer_id && from == net_peer_id ? Got::BAD : Got::NOTHING;
    }
    if (hr != DP_OK) return Got::NOTHING;
    if (from == DPID_SYSMSG) {
        DPMSG_DELETEPLAYER gone{};
        if (size >= sizeof gone) std::memcpy(&gone, receive_buffer, sizeof gone);
        return gone.dwType == DPSYS_DELETEPLAYER && net_peer_id && gone.dpId == net_peer_id ? Got::QUIT : Got::NOTHING;
    }
    if (net_peer_id && from != net_peer_id) return Got::NOTHING;
    const uint8_t type = size ? receive_buffer[0] : 0;
    // Unreadable data from the known peer ends the wait as BAD, but before pairing it is just
    // noise.
    if (!net_decode(receive_buffer, size, type == NET_SETUP && from_creator, out))
        return net_peer_id ? Got::BAD : Got::NOTHING;
    if (type == NET_QUIT) return Got::QUIT;
    if (type != wanted) return Got::NOTHING;
    // A hello names its sender; while pairing, that id must equal the one DirectPlay reports,
    // because await_peer takes it as the peer.
    if (type == NET_HELLO && !net_peer_id && out->sender != from) return Got::NOTHING;
    return Got::MESSAGE;
}

void send_quit() {
    uint8_t b[sizeof(NetQuitWire)];
    net_encode_quit(b);
    send_bytes(net_peer_id, b, sizeof b);
}

// Waits for the peer's message of the type; window messages are pumped meanwhile.
Got wait_for(uint8_t wanted, bool from_creator, NetMessage* out) {
    for (;;) {
        const Got got = receive_one(wanted, from_creator, out);
        if (got != Got::NOTHING) return got;
        HOST_PumpMessages();
    }
}

}  // namespace

// Returns 1 with a fresh DirectPlay object on the IPX provider, 0 when the provider is absent or
// the object can't be created.
uint32_t net_init() {
    net_close();  // a session kept after a match, whose socket may hold the discovery port
    provider_found = false;
    if (DirectPlayEnumerateA(find_ipx_provider, nullptr) != DP_OK || !provider_found) return 0;
    return DirectPlayCreate(&ipx_provider, &net_dplay, nullptr) == DP_OK && net_dplay ? 1 : 0;
}

// `session` is a name string when creating and a NetSessionEntry when joining. A failed open
// releases the DirectPlay object, so the caller must run net_init before it tries again; a player
// that cannot be created is fatal.
uint32_t net_open_session(const GUID*, const void* session, uint32_t create) {
    if (!net_dplay) return 0;
    DPSESSIONDESC d = session_description();
    if (create) {
        d.dwMaxPlayers = NET_MAX_PLAYERS;
        d.dwFlags = DPOPEN_CREATESESSION;
        std::strncpy(d.szSessionName, static_cast<const char*>(session), DPSESSIONNAMELEN - 1);
    } else {
        d.dwSession = static_cast<const NetSessionEntry*>(session)->id;
        d.dwFlags = DPOPEN_OPENSESSION;
    }
    if (net_dplay->Open(&d) != DP_OK) {
        net_dplay->Release();
        net_dplay = nullptr;
        return 0;
    }
    net_peer_id = 0;
    char short_name[] = "Short Pellow", long_name[] = "Long Pellow";
    if (net_dplay->CreatePlayer(&net_own_id, short_name, long_name, nullptr) != DP_OK) {
        net_close();
        fatal_error(" Couldn't join game (too many players?)", -1);
    }
    return 1;
}

void net_find_sessions() {
    net_session_count = 0;
    if (!net_dplay) return;
    DPSESSIONDESC d = session_description();
    net_dplay->EnumSessions(&d, 15000, session_callback, net_sessions, DPENUMSESSIONS_ALL);
}

void net_close() {
    if (!net_dplay) return;
    net_dplay->Close();
    net_dplay->Release();
    net_dplay = nullptr;
    net_peer_id = 0;
}

void net_send_message(uint8_t type, DPID to) {
    uint8_t b[sizeof(NetHelloWire)];
    if (type == NET_HELLO) send_bytes(to, b, net_encode_hello(net_own_id, b));
    else if (type == NET_QUIT) send_bytes(to, b, net_encode_quit(b));
}

void net_send_setup(uint8_t team, uint16_t seed, uint8_t batter_skill, uint8_t pitcher_skill, uint8_t camera) {
    const bool creator = seed != 0;  // the joiner sends no seed
    const NetSetup s{team, seed, batter_skill, pitcher_skill, camera, creator ? current_options() : NetPlayOptions{}};
    uint8_t b[sizeof(NetSetupWire)];
    send_bytes(net_peer_id, b, net_encode_setup(s, creator, b));
}

uint32_t net_recv_setup(uint8_t* team, uint16_t* seed, uint8_t* batter_skill, uint8_t* pitcher_skill,
                        uint8_t* camera) {
    const bool from_creator = net_role == 2;
    NetMessage m{};
    const Got got = wait_for(NET_SETUP, from_creator, &m);
    // A bad message is answered with a quit so that the peer does not wait on; the output
    // parameters stay untouched.
    if (got != Got::MESSAGE) {
        if (got == Got::BAD) send_quit();
        return 0;
    }
    if (from_creator) {
        // The own settings must be saved before the outputs are written, because joiner_exchange
        // passes game_options.camera_speed itself as `camera`.
        own_options = current_options();
        own_camera = game_options.camera_speed;
        options_adopted = true;
        apply_options(m.setup.options);
    }
    *team = m.setup.team;
    *seed = m.setup.seed;
    *batter_skill = m.setup.batter_skill;
    *pitcher_skill = m.setup.pitcher_skill;
    *camera = m.setup.camera;
    return 1;
}

void net_restore_options() {
    if (options_adopted) {
        apply_options(own_options);
        game_options.camera_speed = own_camera;
    }
    options_adopted = false;
}

// Must come before the matching net_recv_frame, which checks the peer's seed against the one
// recorded here.
void net_send_frame(uint32_t held, uint32_t pressed) {
    uint8_t b[sizeof(NetFrameWire)];
    last_sent_seed = rng_seed;
    send_bytes(net_peer_id, b, net_encode_frame(NetFrame{held, pressed, rng_seed}, b));
}

uint32_t net_recv_frame(uint32_t* held, uint32_t* pressed) {
    NetMessage m{};
    const Got got = wait_for(NET_FRAME, false, &m);
    // With 4711 sent, a peer's 4711 is accepted and its words are taken; 4712 sets the pop-up,
    // sends a quit and returns 1.
    if (got == Got::MESSAGE && m.frame.seed == last_sent_seed) {
        *held = m.frame.held;
        *pressed = m.frame.pressed;
        return 0;
    }
    if (got == Got::MESSAGE) popup_message = NET_DESYNC_TEXT;
    if (got != Got::QUIT) send_quit();
    return 1;
}

Pad net_pads[2];

namespace {

uint32_t sent_held, sent_pressed;

// Previous 5 and held 6 give changed 3, the bits that differ; pressed comes from the sender
// instead of being worked out here.
void put_words(Pad& pad, uint32_t held, uint32_t pressed) {
    pad.previous = pad.current;
    pad.current = held;
    pad.changed = pad.previous ^ held;
    pad.pressed = pressed;
}

}  // namespace

// Blocks until the peer's frame arrives or the match ends. The creator fills pad 0 and the joiner
// pad 1 on both machines, so each sees the players in the same order.
uint32_t net_apply_frame() {
    uint32_t held = 0, pressed = 0;
    const uint32_t ended = net_recv_frame(&held, &pressed);
    const int own = net_role == 2 ? 1 : 0;
    // A match that ends applies no more input on either side.
    put_words(net_pads[own], ended ? 0 : sent_held, ended ? 0 : sent_pressed);
    // net_recv_frame writes held and pressed only on success, so they are 0 here when the match
    // has ended.
    put_words(net_pads[1 - own], held, pressed);
    player_one_pad = &net_pads[0];
    player_two_pad = &net_pads[1];
    return ended;
}

// Own input is stored as sent, so net_apply_frame uses the very words the peer receives even if
// the local pad has changed since.
void net_send_pad(const Pad* local) {
    sent_held = local ? local->current : 0;
    sent_pressed = local ? local->pressed : 0;
    net_send_frame(sent_held, sent_pressed);
    // What the rest of the frame reads (the pitch cursor, the overlays) is what both apply.
    player_one_pad = &net_pads[0];
    player_two_pad = &net_pads[1];
}

namespace {

const MenuItemDecl waiting_items[] = {{}};
const MenuItemDecl* const waiting_screen[] = {waiting_items, nullptr};

constexpr int16_t MESSAGE_COLOUR = 14;  // white; 15 is the greyed colour

bool button_pressed() { return player_one_pad && player_one_pad->pressed; }

void show_waiting_screen() {
    current_menu = waiting_screen;
    show_current_menu();
    reset_menu_cursor();
}

void draw_message(const char* text) { draw_text_centred(0, 320, 300, MESSAGE_COLOUR, text); }

void wait_for_button(const char* text) {
    draw_message(text);
    do net_wait_frame();
    while (!button_pressed());
}

// Works after any failed attempt: closing does nothing when no DirectPlay object is left, and
// restoring does nothing unless options were adopted.
void back_to_network_menu() {
    net_close();
    net_restore_options();
    current_menu = menu_network;
    show_current_menu();
}

// Both machines start from the clubs' own line-ups and rosters.
void hand_over_lineups() {
    // Reads team1 and team2, so it must follow the exchange that settles them; side 0 is the
    // creator's club on both machines.
    for (int side = 0; side < 2; ++side) {
        const int team = side == 0 ? game_options.team1 : game_options.team2;
        TeamGameRecord& r = team_game_records[side];
        r.lineup = season_record.season_lineups[team];
        std::memcpy(r.roster, season_record.season_rosters[team], sizeof r.roster);
    }
}

// The creator's seed: never 0, which would hold the generator still.
uint16_t creator_seed() {
    // A seed of 0 would also make net_send_setup treat this machine as the joiner and leave the
    // options out.
    if (!rng_seed) rng_seed = 1;
    return rng_seed;
}

}  // namespace

void net_wait_frame() {
    menu_frame();
    present_frame();
    wait_frame(2);
}

void net_init_failed() { wait_for_button("COULDN'T INIT DIRECT PLAY"); }

namespace {

// The waiting screen and the DirectPlay object; false, after the message and
// back at the network menu, when there is none.
bool begin_setup() {
    show_waiting_screen();
    if (net_init()) return true;
    net_init_failed();
    back_to_network_menu();
    return false;
}

// The joiner's hello, sent to everyone, has already arrived; the hello sent back gives it this
// machine's id. The joiner's seed and camera are received but not used.
bool creator_exchange() {
    menu_clear_all();
    net_send_message(NET_HELLO, net_peer_id);
    net_send_setup(game_options.team1, creator_seed(), game_options.batter_skill_1, game_options.pitcher_skill_1,
                   game_options.camera_speed);
    uint8_t team = 0, camera = 0;
    uint16_t seed = 0;
    if (!net_recv_setup(&team, &seed, &game_options.batter_skill_2, &game_options.pitcher_skill_2, &camera))
        return false;
    game_options.team2 = team;
    return true;
}

// The own club goes out as team1, is copied to side 2, and then the creator's fills side 1. With
// own club 5 and the creator's 12, both machines end with team1 12 and team2 5. The copy must come
// before the receive, which overwrites the side 1 fields and rng_seed.
bool joiner_exchange() {
    net_send_setup(game_options.team1, 0, game_options.batter_skill_1, game_options.pitcher_skill_1, 0);
    game_options.team2 = game_options.team1;
    game_options.batter_skill_2 = game_options.batter_skill_1;
    game_options.pitcher_skill_2 = game_options.pitcher_skill_1;
    return net_recv_setup(&game_options.team1, &rng_seed, &game_options.batter_skill_1, &game_options.pitcher_skill_1,
                          &game_options.camera_speed) != 0;
}

// Until a button cancels: the peer's hello, then the set-up exchange and the match.
void await_peer(bool (*exchange)()) {
    for (;;) {
        NetMessage m{};
        if (receive_one(NET_HELLO, false, &m) == Got::MESSAGE) {
            net_peer_id = m.sender;
            if (!exchange()) break;
            hand_over_lineups();
            // Pads left from an earlier match could differ between the machines, so both start
            // from zero.
            for (Pad& p : net_pads) p = Pad{};
            // One idle frame goes out before play, so that the peer's first net_apply_frame has a
            // message to wait for.
            net_send_pad(nullptr);
            start_3d_game(GM_NETWORK, NEW_GAME);
            return;
        }
        net_wait_frame();
        if (button_pressed()) break;
    }
    back_to_network_menu();
}

}  // namespace

void net_host_game() {
    if (!begin_setup()) return;
    if (!net_open_session(&net_app_guid, "My session", 1)) {
        wait_for_button("COULDN'T CREATE GAME");
        back_to_network_menu();
        return;
    }
    draw_message("CREATING...");
    net_role = 1;
    await_peer(creator_exchange);
}

void net_join_game() {
    if (!begin_setup()) return;
    draw_message("JOINING...");
    net_role = 2;
    do {
        net_find_sessions();
        net_wait_frame();
        if (button_pressed()) return back_to_network_menu();
    } while (!net_session_count);
    while (!net_open_session(&net_app_guid, &net_sessions[0], 0)) {
        net_wait_frame();
        if (button_pressed()) return back_to_network_menu();
        // A failed open has released the object, so it is made anew for the next try.
        if (!net_dplay && !net_init()) return back_to_network_menu();
    }
    // The creator's id isn't known yet, so the hello goes to all players.
    net_send_message(NET_HELLO, DPID_ALLPLAYERS);
    await_peer(joiner_exchange);
}
