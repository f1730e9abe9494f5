// DirectPlay over UDP. A created session listens on the discovery port; each
// joining machine holds one connection to it, and the host relays between
// members. Every datagram is a frame: magic, session id, sender, sequence,
// acknowledgement, kind, length, CRC-32 (24 bytes, little-endian), then the
// payload. Messages ride in DATA frames, resent every 100 ms until
// acknowledged and delivered exactly once in order; a thread of the object
// receives, resends and keeps the connections alive.
#include "sysapi/net/dplay.h"

#include <atomic>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sysapi/net/udp.h"

// The extern declaration in dplay.h gives this constant external linkage. DirectPlayEnumerateA
// hands it out and DirectPlayCreate accepts no other value.
const GUID DPSPGUID_IPX = {0x6F1C8A30, 0x51D2, 0x4E9B, {0x9A, 0x17, 0x3C, 0x5D, 0x0B, 0x72, 0xE4, 0x18}};

namespace {

using namespace sysapi::net;
using Clock = std::chrono::steady_clock;

// The 16 covers the 9 bytes Route puts before a message (one kind byte, two player ids) and the
// trailing 4-byte CRC: 24 + 9 + 512 + 4 = 549, within 552. A larger prefix needs a larger
// allowance, or Receive cuts the frame and DecodeFrame rejects it.
constexpr size_t MAX_FRAME = FRAME_HEADER + 16 + DP_MAX_MESSAGE;
constexpr auto RESEND = std::chrono::milliseconds(100);
constexpr auto KEEP_ALIVE = std::chrono::milliseconds(250);
// Forty keep-alive intervals fit in this span, so a few lost datagrams do not end a connection.
constexpr auto SILENCE = std::chrono::seconds(10);
constexpr auto JOIN_WAIT = std::chrono::seconds(2);
constexpr size_t QUEUE_LIMIT = 256;
// Bounds what a connection holds in `ahead`: with 5 expected, 6 to 516 are kept and 517 is left to
// a resend.
constexpr uint32_t AHEAD_LIMIT = 512;

struct Message {
    DPID from, to;
    std::vector<uint8_t> data;
};

// One peer: on the host there is an entry per member machine, on a member just the host. The two
// sequence counters are independent, one for each direction, and start at 1, so an acknowledgement
// of 0 means nothing received yet.
struct Connection {
    Endpoint where;
    std::vector<DPID> players;  // the member's players
    uint32_t next_seq = 1, expected = 1;
    struct Pending {
        uint32_t seq;
        // Kept encoded, so a resend repeats its old acknowledgement; that does no harm, as OnFrame
        // only removes frames up to the number given.
        std::vector<uint8_t> bytes;
        Clock::time_point sent;
    };
    std::deque<Pending> unacked;
    std::map<uint32_t, Frame> ahead;  // frames received before the expected one
    Clock::time_point heard, spoke;
    // Set by Drop and not reset: the entry stays in the list, is skipped by sending and timers,
    // and makes OnFrame refuse a JOIN from the same endpoint.
    bool gone = false;
};

struct Found {
    Endpoint where;
    DPSESSIONDESC desc;
};

class DirectPlay final : public IDirectPlay {
public:
    HRESULT QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // Copied because no member may be read after the delete.
        const ULONG left = --refs_;
        if (left == 0) {
            Close();
            delete this;
        }
        return left;
    }

    // Stop comes before the lock: the worker takes `mu_` on each pass, so joining it with the lock
    // held would deadlock. `known_` is kept, so a session found earlier can still be opened after
    // the Close inside Open.
    HRESULT Close() override {
        Stop();
        std::lock_guard<std::mutex> lock(mu_);
        // BYE is neither acknowledged nor resent, so three copies go out against loss; if all are
        // lost, the peer notices after SILENCE. They need `session_` and the open socket, so they
        // precede the resets below.
        for (Connection& c : connections_)
            for (int i = 0; i < 3; ++i) SendRaw(c.where, BYE, 0, {});
        connections_.clear();
        local_.clear();
        queue_.clear();
        socket_.Close();
        open_ = false;
        host_ = false;
        session_ = 0;
        return DP_OK;
    }

    // The host assigns the id itself; a member asks the host and waits up to JOIN_WAIT for the
    // worker to handle the answer. The names and the event are ignored.
    HRESULT CreatePlayer(LPDPID id, char*, char*, HANDLE*) override {
        if (!id) return DPERR_INVALIDPARAMS;
        std::unique_lock<std::mutex> lock(mu_);
        if (!open_) return DPERR_NOCONNECTION;
        if (host_) {
            if (PlayerCount() >= max_players_) return DPERR_CANTCREATEPLAYER;
            const DPID given = next_id_++;
            local_.push_back(given);
            for (Connection& c : connections_) SendData(c, PlayerNote(PLAYER_ADDED, given));
            *id = given;
            return DP_OK;
        }
        if (connections_.empty()) return DPERR_NOCONNECTION;
        // Cleared so that the result of an earlier call does not end the wait at once.
        answer_ = 0;
        SendData(connections_.front(), {PLAYER_ASK});
        // The wait releases `mu_`, which the worker needs to handle the answer. DeliverNote
        // signals `changed_` too, so a wake-up alone proves nothing and `answer_` is tested again.
        const auto until = Clock::now() + JOIN_WAIT;
        while (!answer_ && Clock::now() < until) changed_.wait_until(lock, until);
        if (answer_ != 1) return DPERR_CANTCREATEPLAYER;
        local_.push_back(given_id_);
        *id = given_id_;
        return DP_OK;
    }

    // Uses a socket of its own, so it does not compete with the worker for datagrams. It blocks
    // for the whole timeout while collecting answers and calls back only afterwards.
    HRESULT EnumSessions(LPDPSESSIONDESC desc, DWORD timeout_ms, LPDPENUMSESSIONSCALLBACK callback, void* context,
                         DWORD) override {
        if (!desc || !callback) return DPERR_INVALIDPARAMS;
        UdpSocket probe;
        if (!probe.Open(0)) return DPERR_GENERIC;
        std::vector<uint8_t> guid(reinterpret_cast<const uint8_t*>(&desc->guidSession),
                                  reinterpret_cast<const uint8_t*>(&desc->guidSession) + sizeof(GUID));
        const Endpoint discovery = sysapi::net::DiscoveryEndpoint();
        std::vector<Found> found;
        const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
        auto next_query = Clock::now();
        for (auto now = Clock::now(); now < until; now = Clock::now()) {
            // Repeated because a query or its answer can be lost: a timeout of 1200 ms sends it at
            // about 0, 500 and 1000 ms. The same host may therefore answer several times, which
            // the search by session id below filters out.
            if (now >= next_query) {
                Frame q;
                q.kind = QUERY;
                q.payload = guid;
                const std::vector<uint8_t> bytes = EncodeFrame(q);
                probe.SendTo(discovery, bytes.data(), bytes.size());
                next_query = now + std::chrono::milliseconds(500);
            }
            uint8_t buf[MAX_FRAME];
            Endpoint from;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
            const int got = probe.Receive(buf, sizeof buf, &from, static_cast<int>(std::min<long long>(left, 50)));
            Frame f;
            if (got <= 0 || !DecodeFrame(buf, static_cast<size_t>(got), &f) || f.kind != ANSWER) continue;
            // An answer is 44 bytes: maximum players, current players and flags at four bytes
            // each, then the 32-byte name. Session 0 stands for none.
            if (f.payload.size() != 12 + DPSESSIONNAMELEN || !f.session) continue;
            bool seen = false;
            for (const Found& s : found) seen = seen || s.desc.dwSession == f.session;
            if (seen) continue;
            Found s{from, {}};
            s.desc.dwSize = sizeof(DPSESSIONDESC);
            s.desc.guidSession = desc->guidSession;
            s.desc.dwSession = f.session;
            s.desc.dwMaxPlayers = Get32(f.payload.data());
            s.desc.dwCurrentPlayers = Get32(f.payload.data() + 4);
            s.desc.dwFlags = Get32(f.payload.data() + 8);
            std::memcpy(s.desc.szSessionName, f.payload.data() + 12, DPSESSIONNAMELEN);
            s.desc.szSessionName[DPSESSIONNAMELEN - 1] = '\0';
            found.push_back(s);
        }
        {
            std::lock_guard<std::mutex> lock(mu_);
            for (const Found& s : found) known_[s.desc.dwSession] = s.where;
        }
        // The callbacks run without the lock, so they may call other methods of this object. A
        // false result ends the listing without the closing DPESC_TIMEDOUT call.
        for (Found& s : found) {
            DWORD t = timeout_ms;
            if (!callback(&s.desc, context, &t, 0)) return DP_OK;
        }
        DWORD t = timeout_ms;
        callback(nullptr, context, &t, DPESC_TIMEDOUT);
        return DP_OK;
    }

    HRESULT Open(LPDPSESSIONDESC desc) override {
        if (!desc || desc->dwSize != sizeof(DPSESSIONDESC)) return DPERR_INVALIDPARAMS;
        // Must precede the lock, since Close takes the same non-recursive mutex. An earlier
        // session is thus gone even when this Open fails.
        Close();
        std::unique_lock<std::mutex> lock(mu_);
        guid_ = desc->guidSession;
        if (desc->dwFlags & DPOPEN_CREATESESSION) {
            if (!socket_.Open(sysapi::net::DiscoveryEndpoint().port)) return DPERR_GENERIC;
            std::random_device os;
            do session_ = os();
            while (!session_);
            host_ = true;
            max_players_ = desc->dwMaxPlayers ? desc->dwMaxPlayers : 16;
            std::memcpy(name_, desc->szSessionName, sizeof name_);
            name_[DPSESSIONNAMELEN - 1] = '\0';
            next_id_ = 1;
        } else if (desc->dwFlags & DPOPEN_OPENSESSION) {
            // A session can be joined only after EnumSessions on this object has found it, as its
            // address comes from `known_`.
            const auto it = known_.find(desc->dwSession);
            if (it == known_.end() || !socket_.Open(0)) return DPERR_NOSESSIONS;
            // Join reads the socket itself, which works because the worker has not been started
            // yet.
            const HRESULT joined = Join(it->second, desc->dwSession);
            if (joined != DP_OK) {
                socket_.Close();
                return joined;
            }
        } else {
            return DPERR_INVALIDPARAMS;
        }
        open_ = true;
        // Set before the thread starts, or Run could see false and end at once.
        running_ = true;
        worker_ = std::thread([this] { Run(); });
        return DP_OK;
    }

    // A message leaves the queue only when it is copied out. For a 20-byte message, a null or
    // 16-byte buffer sets `*size` to 20 and returns DPERR_BUFFERTOOSMALL; a second call with 20
    // bytes then takes it.
    HRESULT Receive(LPDPID from, LPDPID to, DWORD, void* data, DWORD* size) override {
        if (!size) return DPERR_INVALIDPARAMS;
        std::lock_guard<std::mutex> lock(mu_);
        if (queue_.empty()) return DPERR_NOMESSAGES;
        const Message& m = queue_.front();
        if (!data || *size < m.data.size()) {
            *size = static_cast<DWORD>(m.data.size());
            return DPERR_BUFFERTOOSMALL;
        }
        std::memcpy(data, m.data.data(), m.data.size());
        *size = static_cast<DWORD>(m.data.size());
        if (from) *from = m.from;
        if (to) *to = m.to;
        queue_.pop_front();
        return DP_OK;
    }

    // DP_OK means the message was passed to Route, not that it arrived. A null `data` with size 0
    // sends an empty message.
    HRESULT Send(DPID from, DPID to, DWORD, void* data, DWORD size) override {
        if (size > DP_MAX_MESSAGE) return DPERR_SENDTOOBIG;
        if (!data && size) return DPERR_INVALIDPARAMS;
        std::lock_guard<std::mutex> lock(mu_);
        if (!open_) return DPERR_NOCONNECTION;
        if (!IsLocal(from)) return DPERR_INVALIDPLAYER;
        const auto* bytes = static_cast<const uint8_t*>(data);
        Route(from, to, std::vector<uint8_t>(bytes, bytes + size), nullptr);
        return DP_OK;
    }

    ~DirectPlay() = default;

private:
    // Joining: JOIN every 100 ms until WELCOME, REFUSE or 2 s. The lock is held.
    HRESULT Join(const Endpoint& host, uint32_t session) {
        const auto until = Clock::now() + JOIN_WAIT;
        auto next = Clock::now();
        while (Clock::now() < until) {
            // Either the JOIN or its WELCOME may be lost; the host answers a repeat without adding
            // a second connection.
            if (Clock::now() >= next) {
                Frame j;
                j.session = session;
                j.kind = JOIN;
                const std::vector<uint8_t> bytes = EncodeFrame(j);
                socket_.SendTo(host, bytes.data(), bytes.size());
                next = Clock::now() + RESEND;
            }
            uint8_t buf[MAX_FRAME];
            Endpoint from;
            const int got = socket_.Receive(buf, sizeof buf, &from, 20);
            Frame f;
            if (got <= 0 || !(from == host) || !DecodeFrame(buf, static_cast<size_t>(got), &f) || f.session != session)
                continue;
            if (f.kind == REFUSE) return DPERR_UNAVAILABLE;
            if (f.kind != WELCOME) continue;
            session_ = session;
            host_ = false;
            Connection c;
            c.where = host;
            c.heard = c.spoke = Clock::now();
            connections_.push_back(c);
            return DP_OK;
        }
        return DPERR_TIMEOUT;
    }

    // The caller must not hold `mu_`, which the worker may need to finish its pass. Run waits at
    // most 10 ms for a datagram before it tests the flag again.
    void Stop() {
        running_ = false;
        if (worker_.joinable()) worker_.join();
    }

    // On the host this is the whole session: its own players plus those of each connection. Drop
    // clears a member's list, which frees its places.
    uint32_t PlayerCount() const {
        uint32_t n = static_cast<uint32_t>(local_.size());
        for (const Connection& c : connections_) n += static_cast<uint32_t>(c.players.size());
        return n;
    }
    bool IsLocal(DPID id) const {
        for (DPID p : local_)
            if (p == id) return true;
        return false;
    }
    Connection* Owner(DPID id) {
        for (Connection& c : connections_)
            for (DPID p : c.players)
                if (p == id) return &c;
        return nullptr;
    }
    Connection* At(const Endpoint& where) {
        for (Connection& c : connections_)
            if (c.where == where) return &c;
        return nullptr;
    }

    static std::vector<uint8_t> PlayerNote(uint8_t what, DPID id) {
        std::vector<uint8_t> out{what};
        Put32(out, id);
        return out;
    }

    // For frames that are not resent: nothing is stored, and `seq` can stay 0 because the receiver
    // reads it only in DATA frames.
    void SendRaw(const Endpoint& to, uint8_t kind, uint32_t ack, std::vector<uint8_t> payload, uint32_t seq = 0) {
        Frame f;
        f.session = session_;
        f.sender = local_.empty() ? 0 : local_.front();
        f.seq = seq;
        f.ack = ack;
        f.kind = kind;
        f.payload = std::move(payload);
        const std::vector<uint8_t> bytes = EncodeFrame(f);
        socket_.SendTo(to, bytes.data(), bytes.size());
    }

    // Sends at once and keeps a copy in `unacked`, from which Run resends until OnFrame sees it
    // acknowledged. The frame also acknowledges what has come in: with `expected` at 8 it carries
    // 7. The caller holds `mu_`.
    void SendData(Connection& c, std::vector<uint8_t> payload) {
        if (c.gone) return;
        Frame f;
        f.session = session_;
        f.sender = local_.empty() ? 0 : local_.front();
        f.seq = c.next_seq++;
        f.ack = c.expected - 1;
        f.kind = DATA;
        f.payload = std::move(payload);
        Connection::Pending p{f.seq, EncodeFrame(f), Clock::now()};
        socket_.SendTo(c.where, p.bytes.data(), p.bytes.size());
        c.unacked.push_back(std::move(p));
        c.spoke = Clock::now();
    }

    // Queues a message for the own players; false when the queue is full.
    bool Deliver(DPID from, DPID to, std::vector<uint8_t> data) {
        if (queue_.size() >= QUEUE_LIMIT) return false;
        queue_.push_back(Message{from, to, std::move(data)});
        return true;
    }

    void DeliverNote(DWORD type, DPID id) {
        std::vector<uint8_t> bytes;
        if (type == DPSYS_ADDPLAYER) {
            DPMSG_ADDPLAYER m{};
            m.dwType = type;
            m.dpId = id;
            m.dwCurrentPlayers = PlayerCount();
            bytes.assign(reinterpret_cast<uint8_t*>(&m), reinterpret_cast<uint8_t*>(&m) + sizeof m);
        } else {
            DPMSG_DELETEPLAYER m{type, id};
            bytes.assign(reinterpret_cast<uint8_t*>(&m), reinterpret_cast<uint8_t*>(&m) + sizeof m);
        }
        if (queue_.size() < QUEUE_LIMIT) queue_.push_back(Message{DPID_SYSMSG, 0, std::move(bytes)});
        changed_.notify_all();
    }

    // An application message from `from` to `to` (0: every other player); `via`
    // is the connection it came in on (null when it is the own).
    void Route(DPID from, DPID to, std::vector<uint8_t> data, Connection* via) {
        std::vector<uint8_t> carried{APP};
        Put32(carried, from);
        Put32(carried, to);
        carried.insert(carried.end(), data.begin(), data.end());
        if (!host_) {
            // A member does not relay: what the host sent ends in its own queue, and what its own
            // players send goes to the host.
            if (via) {
                if (to == 0 || IsLocal(to))
                    if (!Deliver(from, to, std::move(data))) Drop(*via);
            } else if (!connections_.empty()) {
                SendData(connections_.front(), std::move(carried));
            }
            return;
        }
        bool local = IsLocal(to);
        // A broadcast is queued here if there is an own player besides the sender: with player 1
        // alone, one from 1 is not queued, one from 2 is. Ids start at 1, so IsLocal(0) is false.
        if (to == 0)
            for (DPID p : local_) local = local || p != from;
        // The frame already counts as received and would not be sent again, so a full queue would
        // leave a gap in the sequence; the connection is dropped instead.
        if (local && !Deliver(from, to, data) && via) Drop(*via);
        for (Connection& c : connections_) {
            if (&c == via || c.gone) continue;
            bool owns = false;
            for (DPID p : c.players) owns = owns || p == to;
            if ((to == 0 && !c.players.empty()) || owns) SendData(c, carried);
        }
    }

    // A member leaves: its players are deleted for everyone left.
    void Drop(Connection& c) {
        if (c.gone) return;
        // Marked first, so that SendData does nothing for this connection and a second Drop
        // returns at once.
        c.gone = true;
        if (!host_) {
            // A member's one connection is the host, so losing it means losing the other players
            // too.
            for (DPID p : known_players_) DeliverNote(DPSYS_DELETEPLAYER, p);
            known_players_.clear();
            return;
        }
        for (DPID p : c.players) {
            DeliverNote(DPSYS_DELETEPLAYER, p);
            for (Connection& o : connections_)
                if (&o != &c) SendData(o, PlayerNote(PLAYER_DELETED, p));
        }
        c.players.clear();
    }

    // Runs under the lock on frames that OnFrame has put in order. The first payload byte selects
    // the branch and `n` counts the bytes after it; ids are read only once `n` is known to cover
    // them.
    void OnData(Connection& c, const Frame& f) {
        if (f.payload.empty()) return;
        const uint8_t what = f.payload[0];
        const uint8_t* p = f.payload.data() + 1;
        const size_t n = f.payload.size() - 1;
        if (what == APP && n >= 8) {
            const DPID from = Get32(p), to = Get32(p + 4);
            // A host takes from a member only what its own players send.
            if (host_) {
                bool owns = false;
                for (DPID q : c.players) owns = owns || q == from;
                if (!owns) return;
            }
            Route(from, to, std::vector<uint8_t>(p + 8, p + n), &c);
        } else if (what == PLAYER_ASK && host_) {
            if (PlayerCount() >= max_players_) {
                SendData(c, {PLAYER_REFUSED});
                return;
            }
            const DPID given = next_id_++;
            // The newcomer is told of the existing players before its own id. As DATA is handled
            // in order, it has processed them before its CreatePlayer returns.
            for (DPID q : local_) SendData(c, PlayerNote(PLAYER_ADDED, q));
            for (Connection& o : connections_) {
                if (&o == &c) continue;
                for (DPID q : o.players) SendData(c, PlayerNote(PLAYER_ADDED, q));
                SendData(o, PlayerNote(PLAYER_ADDED, given));
            }
            // Added before DeliverNote, so that the count there includes it: with one player on
            // the host, the note says 2.
            c.players.push_back(given);
            SendData(c, PlayerNote(PLAYER_GIVEN, given));
            DeliverNote(DPSYS_ADDPLAYER, given);
        } else if (what == PLAYER_GIVEN && n == 4 && !host_) {
            given_id_ = Get32(p);
            answer_ = 1;
            changed_.notify_all();
        } else if (what == PLAYER_REFUSED && !host_) {
            answer_ = 2;
            changed_.notify_all();
        } else if ((what == PLAYER_ADDED || what == PLAYER_DELETED) && n == 4 && !host_) {
            const DPID id = Get32(p);
            if (what == PLAYER_ADDED) {
                known_players_.push_back(id);
                DeliverNote(DPSYS_ADDPLAYER, id);
            } else {
                std::erase(known_players_, id);
                DeliverNote(DPSYS_DELETEPLAYER, id);
            }
        }
    }

    void OnFrame(const Endpoint& from, const Frame& f) {
        Connection* c = At(from);
        // Handled before the session check, as the asker does not know the session id yet.
        if (f.kind == QUERY) {
            if (host_ && f.payload.size() == sizeof(GUID) && std::memcmp(f.payload.data(), &guid_, sizeof(GUID)) == 0) {
                std::vector<uint8_t> answer;
                Put32(answer, max_players_);
                Put32(answer, PlayerCount());
                Put32(answer, 0);
                answer.insert(answer.end(), name_, name_ + DPSESSIONNAMELEN);
                SendRaw(from, ANSWER, 0, std::move(answer));
            }
            return;
        }
        if (f.session != session_) return;
        if (f.kind == JOIN) {
            if (!host_) return;
            // The endpoint identifies a member, so a repeated JOIN finds the same entry. The
            // player limit is applied later, at PLAYER_ASK.
            if (!c) {
                Connection fresh;
                fresh.where = from;
                fresh.heard = fresh.spoke = Clock::now();
                connections_.push_back(fresh);
                c = &connections_.back();
            }
            SendRaw(from, c->gone ? REFUSE : WELCOME, 0, {});
            return;
        }
        if (!c || c->gone) return;  // not a member
        c->heard = Clock::now();
        if (f.kind == BYE) {
            Drop(*c);
            return;
        }
        // Acknowledgements are cumulative and `unacked` is in sequence order: with 4, 5 and 6
        // waiting, an acknowledgement of 5 leaves 6.
        if (f.kind == ACK || f.kind == DATA)
            while (!c->unacked.empty() && c->unacked.front().seq <= f.ack) c->unacked.pop_front();
        if (f.kind == DATA) {
            // With 5 expected, 6 and 7 go to `ahead`; when 5 arrives, all three are handled in
            // order, `expected` becomes 8 and the ACK says 7.
            if (f.seq == c->expected) {
                // Raised before OnData, since a reply sent from there carries `expected - 1` and
                // so acknowledges this frame.
                ++c->expected;
                OnData(*c, f);
                // Frames that came ahead of it follow in order.
                for (auto it = c->ahead.find(c->expected); it != c->ahead.end() && !c->gone;
                     it = c->ahead.find(c->expected)) {
                    const Frame next = std::move(it->second);
                    c->ahead.erase(it);
                    ++c->expected;
                    OnData(*c, next);
                }
            } else if (f.seq > c->expected && f.seq - c->expected < AHEAD_LIMIT) {
                c->ahead.emplace(f.seq, f);
            }
            // Sent for a repeated frame as well: the earlier ACK may be lost, and without a new
            // one the sender would go on resending.
            if (!c->gone) SendRaw(c->where, ACK, c->expected - 1, {});
        }
    }

    // The wait for a datagram is outside the lock, so that calling threads can get in; the rest of
    // the pass is under it. A pass handles at most one frame and then checks the timers.
    void Run() {
        while (running_) {
            uint8_t buf[MAX_FRAME];
            Endpoint from;
            const int got = socket_.Receive(buf, sizeof buf, &from, 10);
            std::lock_guard<std::mutex> lock(mu_);
            Frame f;
            if (got > 0 && DecodeFrame(buf, static_cast<size_t>(got), &f)) OnFrame(from, f);
            const auto now = Clock::now();
            for (Connection& c : connections_) {
                if (c.gone) continue;
                if (now - c.heard > SILENCE) {
                    Drop(c);
                    continue;
                }
                for (Connection::Pending& p : c.unacked)
                    if (now - p.sent >= RESEND) {
                        socket_.SendTo(c.where, p.bytes.data(), p.bytes.size());
                        p.sent = now;
                    }
                // ACK frames do not renew `spoke`, so a side that only receives still sends these.
                if (now - c.spoke >= KEEP_ALIVE) {
                    SendRaw(c.where, ALIVE, c.expected - 1, {});
                    c.spoke = now;
                }
            }
        }
    }

    std::atomic<ULONG> refs_{1};
    std::mutex mu_;
    std::condition_variable changed_;
    std::thread worker_;
    // Atomic because Run reads it without holding `mu_`.
    std::atomic<bool> running_{false};
    UdpSocket socket_;
    bool open_ = false, host_ = false;
    GUID guid_{};
    uint32_t session_ = 0, max_players_ = 16;
    char name_[DPSESSIONNAMELEN] = {};
    DPID next_id_ = 1, given_id_ = 0;
    // 0 while waiting, 1 when the host gave an id, 2 when it refused.
    int answer_ = 0;
    // A deque because adding at its end leaves references to existing entries valid. Entries are
    // removed only by Close, after the worker has stopped.
    std::deque<Connection> connections_;
    // `known_players_` is filled on a member only, from the host's notes, and does not hold its
    // own players.
    std::vector<DPID> local_, known_players_;
    std::deque<Message> queue_;
    std::map<uint32_t, Endpoint> known_;
};

}  // namespace

HRESULT DirectPlayEnumerateA(LPDPENUMDPCALLBACK callback, void* context) {
    if (!callback) return DPERR_INVALIDPARAMS;
    GUID guid = DPSPGUID_IPX;
    char name[] = "IPX Connection For DirectPlay";
    // The pointers refer to locals and are valid only during the call. With a single provider the
    // callback's result has no effect.
    callback(&guid, name, 1, 0, context);
    return DP_OK;
}

// The new object starts with one reference, which the caller owns and gives back through Release.
HRESULT DirectPlayCreate(LPGUID provider, LPDIRECTPLAY* out, IUnknown* outer) {
    if (!out) return DPERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!provider || *provider != DPSPGUID_IPX) return DPERR_UNAVAILABLE;
    *out = new DirectPlay();
    return DP_OK;
}
