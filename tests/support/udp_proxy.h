// A UDP relay on 127.0.0.1 between one client and a server port, for network
// tests: it can drop, duplicate, delay (reorder), corrupt and truncate the
// datagrams by a seeded generator, or cut the link altogether. A rewrite, when
// given, sees each datagram first and gives the ones to relay in its place.
#pragma once
#include <arpa/inet.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "sysapi/net/udp.h"

namespace testnet {

struct Faults {
    int drop = 0, duplicate = 0, delay = 0, corrupt = 0, truncate = 0;  // percent each
};

using Datagrams = std::vector<std::vector<uint8_t>>;
using Rewrite = std::function<Datagrams(bool to_client, std::vector<uint8_t> bytes)>;

// Once the relay thread runs, it alone uses client_, held_, random_ and faults_, so they need no
// lock; the rewrite is called on that thread too.
class UdpProxy {
public:
    UdpProxy(uint16_t server_port, Faults faults, uint32_t seed, Rewrite rewrite = {})
        : server_{INADDR_LOOPBACK, server_port}, faults_(faults), random_(seed), rewrite_(std::move(rewrite)) {
        socket_.Open(0);
        thread_ = std::thread([this] { Run(); });
    }
    ~UdpProxy() {
        running_ = false;
        thread_.join();
    }
    uint16_t port() const { return socket_.LocalPort(); }
    void Cut(bool cut) { cut_ = cut; }
    // The flag is raised after the struct is written, and Run copies the struct at the top of a
    // later pass.
    void SetFaults(Faults f) { next_faults_ = f, faults_changed_ = true; }
    uint32_t relayed() const { return relayed_; }

private:
    struct Held {
        sysapi::net::Endpoint to;
        std::vector<uint8_t> bytes;
        int frames_left;
    };
    // A zero percentage draws no number, so faults that are off leave the seeded sequence as it
    // was.
    bool Chance(int percent) { return percent > 0 && int(random_() % 100) < percent; }
    void Forward(const sysapi::net::Endpoint& to, std::vector<uint8_t> bytes) {
        if (Chance(faults_.drop)) return;
        // The mask is 1 to 255, never 0, so the chosen byte really changes.
        if (Chance(faults_.corrupt) && !bytes.empty()) bytes[random_() % bytes.size()] ^= uint8_t(1 + random_() % 255);
        if (Chance(faults_.truncate) && bytes.size() > 1) bytes.resize(random_() % bytes.size());
        if (Chance(faults_.delay)) {
            // Held for 1 to 8 passes of Run, so later datagrams can overtake it; this path skips
            // duplication and the relayed_ count.
            held_.push_back({to, bytes, int(1 + random_() % 8)});
            return;
        }
        socket_.SendTo(to, bytes.data(), bytes.size());
        if (Chance(faults_.duplicate)) socket_.SendTo(to, bytes.data(), bytes.size());
        ++relayed_;
    }
    void Run() {
        while (running_) {
            if (faults_changed_.exchange(false)) faults_ = next_faults_;
            uint8_t buf[2048];
            sysapi::net::Endpoint from;
            const int got = socket_.Receive(buf, sizeof buf, &from, 5);
            // Counts down on each pass, whether or not anything arrived and even while the link is
            // cut. After an erase the next entry sits at i, so i stays.
            for (size_t i = 0; i < held_.size();) {
                if (--held_[i].frames_left <= 0) {
                    socket_.SendTo(held_[i].to, held_[i].bytes.data(), held_[i].bytes.size());
                    held_.erase(held_.begin() + long(i));
                } else {
                    ++i;
                }
            }
            // While the link is cut, what arrives has already been read off the socket and is
            // lost, not kept for later.
            if (got < 0 || cut_) continue;
            std::vector<uint8_t> bytes(buf, buf + got);
            // Whoever is not the server is taken for the client, so a client that comes back on
            // another port is followed. Server datagrams that arrive before the client's first one
            // have no address to go to and are dropped.
            const bool to_client = from == server_;
            if (to_client && !client_.port) continue;
            if (!to_client) client_ = from;
            Datagrams out;
            if (rewrite_) out = rewrite_(to_client, std::move(bytes));
            else out.push_back(std::move(bytes));
            // Each datagram the rewrite gives draws its own faults; an empty list relays nothing.
            for (std::vector<uint8_t>& d : out) Forward(to_client ? client_ : server_, std::move(d));
        }
    }
    sysapi::net::UdpSocket socket_;
    sysapi::net::Endpoint server_, client_;
    Faults faults_, next_faults_;
    std::atomic<bool> faults_changed_{false};
    std::mt19937 random_;
    Rewrite rewrite_;
    std::deque<Held> held_;
    std::atomic<bool> running_{true}, cut_{false};
    std::atomic<uint32_t> relayed_{0};
    std::thread thread_;
};

// A UDP port on 127.0.0.1 that was free a moment ago.
inline uint16_t FreePort() {
    sysapi::net::UdpSocket s;
    s.Open(0);
    return s.LocalPort();
}

}  // namespace testnet
