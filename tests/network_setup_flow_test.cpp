// The network game's set-up through the real CREATE and JOIN of the network
// menu, the other machine in the same process: the stand-in's DirectPlay and
// the wire messages on a thread of its own. A button while "CREATING..." or
// "JOINING..." goes back to the network menu; the joiner's club and skills
// play side 1; the creator's camera, park and options are the joiner's for the
// match and its own come back after; a machine finding the session full ends
// with the game's message.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/options.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/network_menu.h"
#include "frontend/team_picker.h"
#include "match/game_frame.h"
#include "match/network.h"
#include "match/netwire.h"
#include "sysapi/net/dplay.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/screen_flow.h"

namespace {

using namespace screenflow;
using namespace std::chrono_literals;

constexpr int KEY_ENTER = 40, KEY_ESC = 41, KEY_DOWN = 81;

LPDIRECTPLAY MakeDirectPlay() {
    GUID provider{};
    DirectPlayEnumerateA(
        [](LPGUID g, char* name, DWORD, DWORD, void* ctx) -> BOOL {
            if (std::strcmp(name, "IPX Connection For DirectPlay") == 0) *static_cast<GUID*>(ctx) = *g;
            return 1;
        },
        &provider);
    LPDIRECTPLAY dp = nullptr;
    DirectPlayCreate(&provider, &dp, nullptr);
    return dp;
}

DPSESSIONDESC Session(DWORD flags, DWORD id = 0) {
    DPSESSIONDESC d{};
    d.dwSize = sizeof d;
    d.guidSession = net_app_guid;
    d.dwMaxPlayers = NET_MAX_PLAYERS;
    d.dwFlags = flags;
    d.dwSession = id;
    std::strcpy(d.szSessionName, "My session");
    return d;
}

// The first session that answers, or 0.
DWORD FindSession(LPDIRECTPLAY dp) {
    DWORD found = 0;
    DPSESSIONDESC d = Session(0);
    dp->EnumSessions(
        &d, 1000,
        [](LPDPSESSIONDESC s, void* ctx, DWORD*, DWORD) -> BOOL {
            if (s && !*static_cast<DWORD*>(ctx)) *static_cast<DWORD*>(ctx) = s->dwSession;
            return 1;
        },
        &found, DPENUMSESSIONS_ALL);
    return found;
}

// The other machine's side of the set-up and of the frames, until it quits.
struct Peer {
    LPDIRECTPLAY dp = nullptr;
    DPID own = 0, game = 0;
    NetSetup game_setup{};  // what the game sent
    std::atomic<bool> done{false}, failed{false}, stop{false};
    std::thread thread;

    // The game's next message of the type; false after 30 s or when told to stop.
    bool Next(uint8_t type, bool from_creator, NetMessage* m) {
        const auto until = std::chrono::steady_clock::now() + 30s;
        uint8_t buf[DP_MAX_MESSAGE];
        while (std::chrono::steady_clock::now() < until && !stop) {
            DPID from = 0, to = 0;
            DWORD size = sizeof buf;
            if (dp->Receive(&from, &to, DPRECEIVE_ALL, buf, &size) != DP_OK) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            if (from == DPID_SYSMSG || !net_decode(buf, size, from_creator, m) || m->type != type) continue;
            if (!game) game = from;
            return true;
        }
        return false;
    }
    void Send(const uint8_t* b, size_t n, DPID to) { dp->Send(own, to, 0, const_cast<uint8_t*>(b), DWORD(n)); }
    void Hello(DPID to) {
        uint8_t b[sizeof(NetHelloWire)];
        Send(b, net_encode_hello(own, b), to);
    }
    // Answers each of the game's frame messages with idle pads and its seed;
    // the `frames`-th is answered by the quit message, unless told to stop first.
    bool PlayFrames(int frames) {
        NetMessage m{};
        for (int i = 0; i < frames; ++i) {
            if (!Next(NET_FRAME, false, &m)) return stop;
            uint8_t b[sizeof(NetFrameWire)];
            Send(b, net_encode_frame(NetFrame{0, 0, m.frame.seed}, b), game);
        }
        uint8_t q[sizeof(NetQuitWire)];
        Send(q, net_encode_quit(q), game);
        return true;
    }
    void Finish(bool ok) {
        failed = !ok;
        done = true;
    }

    // Joins the game's session as the joiner with club 9, skills 2 and 1.
    void JoinGame(int frames) {
        thread = std::thread([this, frames] {
            dp = MakeDirectPlay();
            DWORD id = 0;
            for (int i = 0; i < 30 && !id; ++i) id = FindSession(dp);
            DPSESSIONDESC d = Session(DPOPEN_OPENSESSION, id);
            if (!id || dp->Open(&d) != DP_OK || dp->CreatePlayer(&own, nullptr, nullptr, nullptr) != DP_OK)
                return Finish(false);
            Hello(DPID_ALLPLAYERS);
            NetMessage m{};
            if (!Next(NET_HELLO, false, &m) || !Next(NET_SETUP, true, &m)) return Finish(false);
            game_setup = m.setup;
            uint8_t b[sizeof(NetSetupWire)];
            Send(b, net_encode_setup(NetSetup{9, 0, 2, 1, 0, {}}, false, b), game);
            const bool ok = PlayFrames(frames);
            dp->Close();
            Finish(ok);
        });
    }

    // Creates the session as the creator: club 5, seed 0x1234, skills 3 and 2,
    // the SMOOTH camera and options other than the game's own.
    void CreateGame() {
        dp = MakeDirectPlay();
        DPSESSIONDESC d = Session(DPOPEN_CREATESESSION);
        if (dp->Open(&d) != DP_OK || dp->CreatePlayer(&own, nullptr, nullptr, nullptr) != DP_OK) return Finish(false);
        thread = std::thread([this] {
            NetMessage m{};
            if (!Next(NET_HELLO, false, &m)) return Finish(false);
            Hello(game);
            uint8_t b[sizeof(NetSetupWire)];
            Send(b, net_encode_setup(NetSetup{5, 0x1234, 3, 2, 2, {4, 2, 1, 1, 1, 1, 1, 1, 1}}, true, b), game);
            if (!Next(NET_SETUP, false, &m)) return Finish(false);
            game_setup = m.setup;
            const bool ok = PlayFrames(60);
            dp->Close();
            Finish(ok);
        });
    }
};

Peer leaving_joiner, joiner, creator;
LPDIRECTPLAY full_host, full_member;
uint8_t own_team;

// The waiting screens run on the stepped clock while the other machine takes
// real time: a wait for it is bounded by a watchdog, its frames paced.
Step WaitForPeer(const std::string& what, std::function<bool()> test) {
    auto until = std::make_shared<std::chrono::steady_clock::time_point>();
    return WaitFor(what, [what, test, until] {
        if (test()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (*until == std::chrono::steady_clock::time_point{}) *until = now + 60s;
        if (now > *until) {
            std::fprintf(stderr, "screen flow netsetup: \"%s\" not within 60 s\n", what.c_str());
            std::_Exit(3);
        }
        std::this_thread::sleep_for(1ms);
        return false;
    }, std::numeric_limits<int>::max());
}

bool InNetworkMatch() { return game_mode == GM_NETWORK && program_state != PS_FRONT_END && program_state != PS_SETTING_UP; }
bool AtNetworkMenu() { return OnScreen(menu_network) && Calm() && program_state == PS_FRONT_END; }

void OwnOptions() {
    game_options.park_team = 2;
    prefs_head.dh_rule = 0;
    prefs_head.errors = 0;
    game_options.wind = 0;
    prefs_head.auto_fielding = 0;
    prefs_head.base_running = 0;
    game_options.throwing = 0;
    game_options.view = 0;
    game_options.signals = 0;
    game_options.camera_speed = 0;
}
bool HasOwnOptions() {
    return game_options.park_team == 2 && prefs_head.dh_rule == 0 && prefs_head.errors == 0 && game_options.wind == 0 &&
           prefs_head.auto_fielding == 0 && prefs_head.base_running == 0 && game_options.throwing == 0 &&
           game_options.view == 0 && game_options.signals == 0 && game_options.camera_speed == 0;
}
bool HasCreatorsOptions() {
    return game_options.park_team == 4 && prefs_head.dh_rule == 2 && prefs_head.errors == 1 && game_options.wind == 1 &&
           prefs_head.auto_fielding == 1 && prefs_head.base_running == 1 && game_options.throwing == 1 &&
           game_options.view == 1 && game_options.signals == 1 && game_options.camera_speed == 2;
}

TEST(NetworkSetupFlow, CreateAndJoinThroughTheNetworkMenu) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("QM_DPLAY_ADDRESS", "127.0.0.1", 1);
    // Below the range the system hands out for port 0, apart from another run's.
    setenv("QM_DPLAY_PORT", std::to_string(8000 + getpid() % 3000).c_str(), 1);
    std::vector<Step> script = {
        WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm(); }),
    };
    DownTo(script, 5, "NETWORK");
    script.insert(script.end(), {
        Key("NETWORK", KEY_ENTER),
        WaitFor("the network game's team picker", [] { return OnScreen(menu_choose_network_team) && Calm() && HotIs("DONE"); }, 60),
        Key("DONE", KEY_ENTER),
        WaitFor("the network menu on CREATE", [] { return AtNetworkMenu() && HotIs("CREATE"); }, 60),
        Do("this machine's club, skills and options",
           [] {
               own_team = game_options.team1;
               game_options.batter_skill_1 = 1;
               game_options.pitcher_skill_1 = 0;
               OwnOptions();
           }),
        // CREATE, then a button while "CREATING...".
        Key("CREATE", KEY_ENTER),
        WaitFor("creating", [] { return net_dplay && net_role == 1; }, 20),
        Key("a button", KEY_ENTER),
        WaitFor("the network menu again", [] { return AtNetworkMenu() && !net_dplay; }, 60),
        // CREATE with a machine joining, and this machine's own QUIT GAME: its
        // session stays open, and must not keep the next CREATE from the port.
        Do("the other machine looks for a session", [] { leaving_joiner.JoinGame(1000000); }),
        WaitFor("CREATE hot", [] { return HotIs("CREATE"); }, 10),
        Key("CREATE", KEY_ENTER),
        WaitForPeer("the match", InNetworkMatch),
        Pause("a few frames of play", 30),
        Key("pause", KEY_ESC),
        WaitFor("paused", [] { return program_state == PS_PAUSE; }, 20),
        Key("down", KEY_DOWN),
        Key("QUIT GAME", KEY_ENTER),
        Pause("the quit menu", 4),
        Key("down", KEY_DOWN),
        Key("QUIT GAME", KEY_ENTER),
        WaitFor("back at the network menu, the session kept", [] { return AtNetworkMenu() && net_dplay; }, 120),
        Do("the other machine stops",
           [] {
               leaving_joiner.stop = true;
               leaving_joiner.thread.join();
           }),
        Check("it played its frames", [] { return !leaving_joiner.failed; }),
        // CREATE again, the other machine quitting.
        WaitFor("CREATE hot", [] { return HotIs("CREATE"); }, 10),
        Key("CREATE", KEY_ENTER),
        WaitFor("creating", [] { return net_dplay && net_role == 1 && !net_peer_id; }, 20),
        // Only now: the session kept from the last match is gone.
        Do("the other machine looks for a session again", [] { joiner.JoinGame(60); }),
        WaitForPeer("the match", InNetworkMatch),
        Check("the joiner's club and skills on side 1, the creator's own on side 0",
              [] {
                  return game_options.team1 == own_team && game_options.team2 == 9 && game_options.batter_skill_2 == 2 &&
                         game_options.pitcher_skill_2 == 1 && game_options.batter_skill_1 == 1 &&
                         game_options.pitcher_skill_1 == 0;
              }),
        WaitForPeer("the joiner's quit message ends it, back at the network menu", AtNetworkMenu),
        Check("the joiner played its frames and saw the creator's club and options",
              [] {
                  joiner.thread.join();
                  const NetSetup& s = joiner.game_setup;
                  return !joiner.failed && s.team == own_team && s.seed != 0 && s.batter_skill == 1 &&
                         s.pitcher_skill == 0 && s.camera == 0 && s.options.park_team == 2 && HasOwnOptions();
              }),
        // JOIN, then a button while "JOINING..." with no session to find.
        Key("down", KEY_DOWN),
        WaitFor("JOIN hot", [] { return HotIs("JOIN"); }, 10),
        Key("JOIN", KEY_ENTER),
        WaitFor("joining", [] { return net_dplay && net_role == 2; }, 20),
        Key("a button", KEY_ENTER),
        WaitFor("the network menu again", [] { return AtNetworkMenu() && !net_dplay; }, 60),
        // JOIN a machine's session.
        Do("the other machine creates a session", [] { creator.CreateGame(); }),
        Key("down", KEY_DOWN),
        WaitFor("JOIN hot", [] { return HotIs("JOIN"); }, 10),
        Key("JOIN", KEY_ENTER),
        WaitForPeer("the match", InNetworkMatch),
        Check("the joiner plays side 1 with its club and skills, the creator's on side 0",
              [] {
                  return game_options.team1 == 5 && game_options.team2 == own_team && game_options.batter_skill_1 == 3 &&
                         game_options.pitcher_skill_1 == 2 && game_options.batter_skill_2 == 1 &&
                         game_options.pitcher_skill_2 == 0;
              }),
        Check("with the creator's camera, park and options", HasCreatorsOptions),
        WaitForPeer("the creator's quit message ends it, back at the network menu", AtNetworkMenu),
        Check("the joiner's own camera, park and options back",
              [] {
                  creator.thread.join();
                  return !creator.failed && creator.game_setup.team == own_team && HasOwnOptions();
              }),
        // A session already holding its two machines.
        Do("a session that is full",
           [] {
               creator.dp->Release();
               full_host = MakeDirectPlay();
               full_member = MakeDirectPlay();
               DPSESSIONDESC d = Session(DPOPEN_CREATESESSION);
               DPID a = 0, b = 0;
               full_host->Open(&d);
               full_host->CreatePlayer(&a, nullptr, nullptr, nullptr);
               DPSESSIONDESC j = Session(DPOPEN_OPENSESSION, FindSession(full_member));
               full_member->Open(&j);
               full_member->CreatePlayer(&b, nullptr, nullptr, nullptr);
           }),
        Key("down", KEY_DOWN),
        WaitFor("JOIN hot", [] { return HotIs("JOIN"); }, 10),
        // Held down: the game ends before a press could be let go.
        Do("JOIN", [] { sysapi_test::InjectKey(KEY_ENTER, true); }),
        UntilExit("the game ends with its message", [] {}),
    });
    EXPECT_EXIT(screenflow::Run("netsetup", std::move(script)), testing::ExitedWithCode(255),
                "Couldn't join game \\(too many players\\?\\)(.|\n)*complete after [0-9]+ frames");
}

}  // namespace
