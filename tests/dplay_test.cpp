// The stand-in's DirectPlay on 127.0.0.1: sessions found and joined, the
// player limit, messages in order exactly once through a lossy link, the
// receive errors, and members leaving by goodbye or by silence.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "sysapi/net/dplay.h"
#include "tests/support/udp_proxy.h"

namespace {

using namespace std::chrono_literals;

// Host and guests pass this same GUID; a query with a different one must not find the session.
const GUID APP = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

// The environment belongs to the whole process and each call replaces the last port, so a test can
// start the host on one port and then send a later guest to a proxy.
void UseDiscoveryPort(uint16_t port) {
    setenv("QM_DPLAY_ADDRESS", "127.0.0.1", 1);
    setenv("QM_DPLAY_PORT", std::to_string(port).c_str(), 1);
}

// Makes a DirectPlay object through the provider list as a game would: it finds the provider by
// name, copies its GUID inside the callback and creates from that copy. The callback returns 1 to
// go on through the list, so a provider listed twice shows up in the count.
LPDIRECTPLAY Create() {
    struct Found {
        GUID guid;
        int count = 0;
    } found;
    EXPECT_EQ(DirectPlayEnumerateA(
                  [](LPGUID g, char* name, DWORD, DWORD, void* ctx) -> BOOL {
                      auto* f = static_cast<Found*>(ctx);
                      if (std::strcmp(name, "IPX Connection For DirectPlay") == 0) f->guid = *g, ++f->count;
                      return 1;
                  },
                  &found),
              DP_OK);
    EXPECT_EQ(found.count, 1);
    LPDIRECTPLAY dp = nullptr;
    EXPECT_EQ(DirectPlayCreate(&found.guid, &dp, nullptr), DP_OK);
    return dp;
}

DPSESSIONDESC Describe(DWORD flags) {
    DPSESSIONDESC d{};
    d.dwSize = sizeof d;
    d.guidSession = APP;
    // The host's player takes one of the two places, so one guest fills the session.
    d.dwMaxPlayers = 2;
    d.dwFlags = flags;
    std::strcpy(d.szSessionName, "My session");
    return d;
}

struct Sessions {
    std::vector<DPSESSIONDESC> list;
    int timed_out = 0;
};

// Long enough for a second query (they go every 500 ms) on a loaded machine.
Sessions Enumerate(LPDIRECTPLAY dp, DWORD timeout_ms = 1200) {
    Sessions s;
    DPSESSIONDESC d = Describe(0);
    EXPECT_EQ(dp->EnumSessions(
                  &d, timeout_ms,
                  [](LPDPSESSIONDESC desc, void* ctx, DWORD*, DWORD flags) -> BOOL {
                      auto* s = static_cast<Sessions*>(ctx);
                      // The time-out call brings no session, so the flag is tested before desc is
                      // read.
                      if (flags & DPESC_TIMEDOUT) ++s->timed_out;
                      else s->list.push_back(*desc);
                      return 1;
                  },
                  &s, DPENUMSESSIONS_ALL),
              DP_OK);
    return s;
}

// Joins the first session found, using the id from the host's reply. DPERR_NOSESSIONS when nothing
// answered lets a caller on a poor link simply try again.
HRESULT Join(LPDIRECTPLAY dp) {
    const Sessions s = Enumerate(dp);
    if (s.list.empty()) return DPERR_NOSESSIONS;
    DPSESSIONDESC d = Describe(DPOPEN_OPENSESSION);
    d.dwSession = s.list[0].dwSession;
    return dp->Open(&d);
}

struct Received {
    DPID from = 0xFFFF;
    std::vector<uint8_t> data;
};

// The next message within the time, or none.
bool Next(LPDIRECTPLAY dp, Received* r, std::chrono::milliseconds within = 3000ms) {
    const auto until = std::chrono::steady_clock::now() + within;
    // As large as the biggest message that can be sent, since 513 bytes are refused, so a message
    // always fits.
    uint8_t buf[512];
    do {
        // Receive writes the message's length into size, so it is set again on every try. The loop
        // tests the time at its end, so at least one try is made.
        DWORD size = sizeof buf;
        DPID to = 0;
        if (dp->Receive(&r->from, &to, DPRECEIVE_ALL, buf, &size) == DP_OK) {
            r->data.assign(buf, buf + size);
            return true;
        }
        std::this_thread::sleep_for(2ms);
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

// A system message starts with its type in four bytes. Shorter data gives 0, and memcpy avoids
// reading a DWORD from bytes that may not be aligned for one.
DWORD SystemType(const Received& r) {
    DWORD type = 0;
    if (r.data.size() >= 4) std::memcpy(&type, r.data.data(), 4);
    return type;
}
// The player id sits at byte 8 when a player is added but at byte 4 when one is deleted. Other
// types, and messages too short to hold the id, give 0.
DPID SystemPlayer(const Received& r) {
    DPID id = 0;
    if (r.data.size() >= 12 && SystemType(r) == DPSYS_ADDPLAYER) std::memcpy(&id, r.data.data() + 8, 4);
    if (r.data.size() >= 8 && SystemType(r) == DPSYS_DELETEPLAYER) std::memcpy(&id, r.data.data() + 4, 4);
    return id;
}

class DirectPlayStandIn : public ::testing::Test {
protected:
    // Leaves a session open with one player in it, the host's. The port that worked stays in
    // QM_DPLAY_PORT, where tests read it back to place a proxy in front of the host.
    void SetUp() override {
        host_ = Create();
        DPSESSIONDESC d = Describe(DPOPEN_CREATESESSION);
        // A port free a moment ago may be taken by another process before the
        // host binds it; the host's own bind is what holds it, so try another.
        HRESULT opened = DPERR_GENERIC;
        for (int i = 0; i < 50 && opened != DP_OK; ++i) {
            UseDiscoveryPort(testnet::FreePort());
            opened = host_->Open(&d);
        }
        ASSERT_EQ(opened, DP_OK);
        ASSERT_EQ(host_->CreatePlayer(&host_id_, nullptr, nullptr, nullptr), DP_OK);
    }
    void TearDown() override {
        // Guests are released before the host, and members a test never created are still null and
        // skipped.
        for (LPDIRECTPLAY dp : {guest_, third_, host_})
            if (dp) dp->Release();
    }
    LPDIRECTPLAY host_ = nullptr, guest_ = nullptr, third_ = nullptr;
    DPID host_id_ = 0, guest_id_ = 0;
};

TEST_F(DirectPlayStandIn, ASessionIsFoundJoinedAndHoldsItsMaximum) {
    EXPECT_EQ(host_id_, 1u);
    guest_ = Create();
    const Sessions s = Enumerate(guest_);
    ASSERT_EQ(s.list.size(), 1u);
    EXPECT_EQ(s.timed_out, 1);
    EXPECT_STREQ(s.list[0].szSessionName, "My session");
    EXPECT_NE(s.list[0].dwSession, 0u);
    // Another application's query finds nothing.
    DPSESSIONDESC other = Describe(0);
    // Flips the lowest bit, 0x12345678 to 0x12345679, so the two GUIDs differ by as little as
    // possible.
    other.guidSession.Data1 ^= 1;
    Sessions none;
    guest_->EnumSessions(&other, 200, [](LPDPSESSIONDESC d, void* ctx, DWORD*, DWORD) -> BOOL {
        // Here the null check keeps out the time-out call, which has no session to copy.
        if (d) static_cast<Sessions*>(ctx)->list.push_back(*d);
        return 1;
    }, &none, DPENUMSESSIONS_ALL);
    EXPECT_TRUE(none.list.empty());

    DPSESSIONDESC d = Describe(DPOPEN_OPENSESSION);
    d.dwSession = s.list[0].dwSession;
    ASSERT_EQ(guest_->Open(&d), DP_OK);
    ASSERT_EQ(guest_->CreatePlayer(&guest_id_, nullptr, nullptr, nullptr), DP_OK);
    EXPECT_EQ(guest_id_, 2u);
    Received r;
    // Each side hears of the other's player: the host is told of 2 and the guest of 1.
    ASSERT_TRUE(Next(host_, &r));
    EXPECT_EQ(r.from, DPID_SYSMSG);
    EXPECT_EQ(SystemType(r), DPSYS_ADDPLAYER);
    EXPECT_EQ(SystemPlayer(r), 2u);
    ASSERT_TRUE(Next(guest_, &r));
    EXPECT_EQ(SystemType(r), DPSYS_ADDPLAYER);
    EXPECT_EQ(SystemPlayer(r), 1u);

    // A third machine opens the session but gets no player.
    third_ = Create();
    // The maximum counts players, not machines, so opening works and only CreatePlayer fails, as
    // the host and the first guest hold both places.
    ASSERT_EQ(Join(third_), DP_OK);
    DPID id = 0;
    EXPECT_EQ(third_->CreatePlayer(&id, nullptr, nullptr, nullptr), DPERR_CANTCREATEPLAYER);
    // A session id nobody answered for cannot be joined.
    LPDIRECTPLAY stray = Create();
    DPSESSIONDESC bad = Describe(DPOPEN_OPENSESSION);
    bad.dwSession = s.list[0].dwSession + 1;
    EXPECT_NE(stray->Open(&bad), DP_OK);
    stray->Release();
    // Only the provider's GUID makes an object.
    GUID wrong = APP;
    LPDIRECTPLAY none_dp = nullptr;
    EXPECT_NE(DirectPlayCreate(&wrong, &none_dp, nullptr), DP_OK);
    EXPECT_EQ(none_dp, nullptr);
}

TEST_F(DirectPlayStandIn, ReceiveNeverBlocksAndKeepsAMessageTooBigForTheBuffer) {
    uint8_t buf[64];
    DWORD size = sizeof buf;
    DPID from = 0, to = 0;
    // No other machine has joined yet, so the queue is empty and the call must return at once.
    EXPECT_EQ(host_->Receive(&from, &to, DPRECEIVE_ALL, buf, &size), DPERR_NOMESSAGES);
    guest_ = Create();
    ASSERT_EQ(Join(guest_), DP_OK);
    ASSERT_EQ(guest_->CreatePlayer(&guest_id_, nullptr, nullptr, nullptr), DP_OK);
    Received r;
    // Takes the system message off the queue, so the next thing to arrive is the guest's own
    // message.
    ASSERT_TRUE(Next(host_, &r));  // player added
    uint8_t big[40] = {7};
    ASSERT_EQ(guest_->Send(guest_id_, host_id_, 0, big, sizeof big), DP_OK);
    const auto until = std::chrono::steady_clock::now() + 3s;
    HRESULT hr = DPERR_NOMESSAGES;
    while (hr == DPERR_NOMESSAGES && std::chrono::steady_clock::now() < until) {
        // Receive may change size, so it is set back on each try. 16 is less than the 40 bytes
        // sent: the call must fail, report 40 and keep the message for the next call with a larger
        // buffer.
        size = 16;
        hr = host_->Receive(&from, &to, DPRECEIVE_ALL, buf, &size);
    }
    EXPECT_EQ(hr, DPERR_BUFFERTOOSMALL);
    EXPECT_EQ(size, 40u);
    size = sizeof buf;
    ASSERT_EQ(host_->Receive(&from, &to, DPRECEIVE_ALL, buf, &size), DP_OK);
    EXPECT_EQ(size, 40u);
    EXPECT_EQ(from, guest_id_);
    EXPECT_EQ(buf[0], 7);
    // Too big to send, or from a player that is not ours.
    uint8_t huge[513] = {};
    EXPECT_EQ(guest_->Send(guest_id_, host_id_, 0, huge, sizeof huge), DPERR_SENDTOOBIG);
    // Player 1 belongs to the host's object, so the guest may not send in its name.
    EXPECT_EQ(guest_->Send(host_id_, 0, 0, big, 4), DPERR_INVALIDPLAYER);
}

TEST_F(DirectPlayStandIn, MessagesArriveOnceAndInOrderThroughALossyLink) {
    // Read before UseDiscoveryPort replaces it with the proxy's port. The host is already bound,
    // so only the guest's traffic takes the faulty route.
    const uint16_t host_port = static_cast<uint16_t>(std::atoi(std::getenv("QM_DPLAY_PORT")));
    testnet::UdpProxy proxy(host_port, testnet::Faults{20, 20, 20, 10, 10}, 7);
    UseDiscoveryPort(proxy.port());
    guest_ = Create();
    // Set-up goes through the faults too: a lost query or join is asked again.
    HRESULT joined = DPERR_NOSESSIONS;
    for (int i = 0; i < 5 && joined != DP_OK; ++i) joined = Join(guest_);
    ASSERT_EQ(joined, DP_OK);
    ASSERT_EQ(guest_->CreatePlayer(&guest_id_, nullptr, nullptr, nullptr), DP_OK);
    constexpr uint32_t COUNT = 200;
    // Each message carries its own place in the sequence. The guest sends to id 0, which is
    // everyone, and the host to the guest by id, so both ways of addressing are covered. Nothing
    // is read until all have been sent.
    for (uint32_t i = 0; i < COUNT; ++i) {
        ASSERT_EQ(guest_->Send(guest_id_, 0, 0, &i, sizeof i), DP_OK);
        ASSERT_EQ(host_->Send(host_id_, guest_id_, 0, &i, sizeof i), DP_OK);
    }
    for (LPDIRECTPLAY dp : {host_, guest_}) {
        uint32_t expected = 0;
        Received r;
        while (expected < COUNT && Next(dp, &r, 10000ms)) {
            // Notices of added players share the queue and are passed over without counting.
            if (r.from == DPID_SYSMSG) continue;
            ASSERT_EQ(r.data.size(), 4u);
            uint32_t v = 0;
            std::memcpy(&v, r.data.data(), 4);
            // A lost or early message shows as a number too high, a repeated one as a number too
            // low, and the test stops at the first.
            ASSERT_EQ(v, expected);
            ++expected;
        }
        EXPECT_EQ(expected, COUNT);
        // The loop ends at the last number, so a second copy of that one is caught only by
        // listening a little longer.
        EXPECT_FALSE(Next(dp, &r, 300ms)) << "a message came twice";
    }
}

TEST_F(DirectPlayStandIn, AGoodbyeOrTenSecondsOfSilenceDeleteTheMember) {
    guest_ = Create();
    ASSERT_EQ(Join(guest_), DP_OK);
    ASSERT_EQ(guest_->CreatePlayer(&guest_id_, nullptr, nullptr, nullptr), DP_OK);
    Received r;
    // The notice of the guest's arrival has to be taken first, or it would be read below in place
    // of the deletion.
    ASSERT_TRUE(Next(host_, &r));
    guest_->Close();
    ASSERT_TRUE(Next(host_, &r));
    EXPECT_EQ(SystemType(r), DPSYS_DELETEPLAYER);
    EXPECT_EQ(SystemPlayer(r), guest_id_);

    // Through a link that goes dead: both sides see the other deleted.
    const uint16_t host_port = static_cast<uint16_t>(std::atoi(std::getenv("QM_DPLAY_PORT")));
    testnet::UdpProxy proxy(host_port, testnet::Faults{}, 1);
    UseDiscoveryPort(proxy.port());
    // The guest's departure freed its place, so this player fits within the maximum of two again.
    third_ = Create();
    ASSERT_EQ(Join(third_), DP_OK);
    DPID id = 0;
    ASSERT_EQ(third_->CreatePlayer(&id, nullptr, nullptr, nullptr), DP_OK);
    ASSERT_TRUE(Next(host_, &r));
    EXPECT_EQ(SystemType(r), DPSYS_ADDPLAYER);
    ASSERT_TRUE(Next(third_, &r));  // the host's player
    proxy.Cut(true);
    const auto cut = std::chrono::steady_clock::now();
    // The silence must last about ten seconds, so nothing may come in the first eight, and the
    // deletion must follow within the next five.
    EXPECT_FALSE(Next(host_, &r, 8000ms)) << "deleted before the silence was long enough";
    ASSERT_TRUE(Next(host_, &r, 5000ms));
    EXPECT_EQ(SystemType(r), DPSYS_DELETEPLAYER);
    EXPECT_EQ(SystemPlayer(r), id);
    // The same silence has been running on this side too, so by now its own notice is due or
    // already waiting.
    ASSERT_TRUE(Next(third_, &r, 3000ms));
    EXPECT_EQ(SystemType(r), DPSYS_DELETEPLAYER);
    EXPECT_EQ(SystemPlayer(r), host_id_);
    // The waits above could add up to 16 seconds, so this sets a tighter limit on both deletions
    // together.
    EXPECT_LT(std::chrono::steady_clock::now() - cut, 14s);
}

}  // namespace
