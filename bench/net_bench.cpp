// One lockstep frame over loopback: each of two DirectPlay members on
// 127.0.0.1 sends its input message and waits for the other's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "match/netwire.h"
#include "sysapi/net/dplay.h"
#include "sysapi/net/udp.h"

namespace {

// Runs both ends of a two-player session in one thread and times the message exchange. Create
// makes each DirectPlay object, Describe fills the session record for hosting, searching and
// joining, and Await filters what arrives. The host must have its session open before the guest
// searches, and both need a player before the loop, since messages are addressed by player id.
const GUID BENCH_APP = {0x0B5E11C7, 0x2A44, 0x4C19, {9, 8, 7, 6, 5, 4, 3, 2}};

LPDIRECTPLAY Create() {
    static GUID provider;
    // The provider is picked by its display name. It is static so that the lambda can set it
    // without a capture, which a plain callback pointer requires.
    DirectPlayEnumerateA(
        [](LPGUID g, char* name, DWORD, DWORD, void*) -> BOOL {
            if (std::strcmp(name, "IPX Connection For DirectPlay") == 0) provider = *g;
            return 1;
        },
        nullptr);
    LPDIRECTPLAY dp = nullptr;
    DirectPlayCreate(&provider, &dp, nullptr);
    return dp;
}

DPSESSIONDESC Describe(DWORD flags) {
    DPSESSIONDESC d{};
    d.dwSize = sizeof d;
    d.guidSession = BENCH_APP;
    d.dwMaxPlayers = 2;
    d.dwFlags = flags;
    std::strcpy(d.szSessionName, "Bench");
    return d;
}

// The next message that is not a system message; spins until it comes.
DWORD Await(LPDIRECTPLAY dp, uint8_t* buf, DWORD capacity) {
    for (;;) {
        DPID from = 0, to = 0;
        // Receive takes the capacity in size and returns the message length there, so it is set
        // afresh on every try.
        DWORD size = capacity;
        if (dp->Receive(&from, &to, DPRECEIVE_ALL, buf, &size) == DP_OK && from != DPID_SYSMSG) return size;
    }
}

void BM_LockstepFrame(benchmark::State& state) {
    sysapi::net::UdpSocket probe;
    // Port 0 lets the system pick a free port. The probe is closed again before the number is
    // handed on, leaving the port free for the session.
    probe.Open(0);
    const uint16_t port = probe.LocalPort();
    probe.Close();
    setenv("QM_DPLAY_ADDRESS", "127.0.0.1", 1);
    setenv("QM_DPLAY_PORT", std::to_string(port).c_str(), 1);

    LPDIRECTPLAY host = Create(), guest = Create();
    DPSESSIONDESC d = Describe(DPOPEN_CREATESESSION);
    DPID host_id = 0, guest_id = 0;
    bool joined = host && guest && host->Open(&d) == DP_OK && host->CreatePlayer(&host_id, nullptr, nullptr, nullptr) == DP_OK;
    DWORD session = 0;
    if (joined) {
        DPSESSIONDESC q = Describe(0);
        guest->EnumSessions(
            &q, 300,
            [](LPDPSESSIONDESC desc, void* ctx, DWORD*, DWORD flags) -> BOOL {
                // The time-out call brings no session, hence the test. If several sessions answer,
                // the last one is kept; if none does, session stays 0 and the join below is
                // refused.
                if (!(flags & DPESC_TIMEDOUT) && desc) *static_cast<DWORD*>(ctx) = desc->dwSession;
                return 1;
            },
            &session, DPENUMSESSIONS_ALL);
        DPSESSIONDESC j = Describe(DPOPEN_OPENSESSION);
        j.dwSession = session;
        joined = session && guest->Open(&j) == DP_OK &&
                 guest->CreatePlayer(&guest_id, nullptr, nullptr, nullptr) == DP_OK;
    }
    if (!joined) {
        state.SkipWithError("no session on 127.0.0.1");
    } else {
        uint8_t out[sizeof(NetFrameWire)], in[DP_MAX_MESSAGE];
        NetMessage m{};
        uint32_t frame = 0;
        for (auto _ : state) {
            // The narrower values wrap as the count grows: frame 70000 gives 112 in the low byte
            // and 4464 in 16 bits.
            const NetFrame f{frame, frame & 0xFF, static_cast<uint16_t>(frame)};
            // Both messages are sent before either side waits. With one thread, waiting first
            // would spin on a message that could not yet have been sent.
            guest->Send(guest_id, host_id, 0, out, static_cast<DWORD>(net_encode_frame(f, out)));
            host->Send(host_id, guest_id, 0, out, static_cast<DWORD>(net_encode_frame(f, out)));
            const DWORD at_host = Await(host, in, sizeof in);
            benchmark::DoNotOptimize(net_decode(in, at_host, false, &m));
            const DWORD at_guest = Await(guest, in, sizeof in);
            benchmark::DoNotOptimize(net_decode(in, at_guest, false, &m));
            ++frame;
        }
    }
    // Reached after a failed set-up too, so either pointer may be null. The guest leaves before
    // the host closes the session.
    for (LPDIRECTPLAY dp : {guest, host})
        if (dp) {
            dp->Close();
            dp->Release();
        }
}
BENCHMARK(BM_LockstepFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
