// A relay between a joining machine and a creator on 127.0.0.1 for the
// two-process network tests:
//   udp_relay SERVER_PORT SEED DROP DUPLICATE DELAY CORRUPT TRUNCATE [INJECT AT]
// Fault rates are percents. It prints "port N" and relays until killed (at
// most five minutes). INJECT changes what the creator sends at its AT-th frame
// message, inside valid framing: short-frame (15 bytes of it), team-40 (a
// set-up message with team 40 instead), seed (its seed changed) or id-7 (the
// same message once more, from player 7).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "match/netwire.h"
#include "sysapi/net/udp.h"
#include "tests/support/udp_proxy.h"

namespace {

using namespace sysapi::net;

constexpr size_t MESSAGE_AT = 9;  // APP, from, to, then the message
constexpr uint32_t STRANGER = 7;

class Injector {
public:
    Injector(std::string kind, uint32_t at) : kind_(std::move(kind)), at_(at) {}

    testnet::Datagrams operator()(bool to_client, std::vector<uint8_t> bytes) {
        Frame f;
        if (!DecodeFrame(bytes.data(), bytes.size(), &f)) return {std::move(bytes)};
        if (!to_client) {
            // The joiner's acknowledgements count the extra message; the creator's do not.
            if (extra_seq_ && f.ack >= extra_seq_) {
                --f.ack;
                return {EncodeFrame(f)};
            }
            return {std::move(bytes)};
        }
        const bool frame_message = f.kind == DATA && f.payload.size() > MESSAGE_AT && f.payload[0] == APP &&
                                   f.payload[MESSAGE_AT] == NET_FRAME;
        if (frame_message && f.seq > last_seq_) {
            last_seq_ = f.seq;
            if (++count_ == at_) target_seq_ = f.seq;
        }
        if (f.kind == DATA && extra_seq_ && f.seq >= extra_seq_) {
            ++f.seq;
            return {EncodeFrame(f)};
        }
        if (!target_seq_ || f.seq != target_seq_ || f.kind != DATA) return {std::move(bytes)};
        std::vector<uint8_t> message(f.payload.begin() + MESSAGE_AT, f.payload.end());
        if (kind_ == "short-frame") {
            message.resize(15);
        } else if (kind_ == "team-40") {
            message.assign(sizeof(NetSetupWire), 0);
            message[0] = NET_SETUP;
            message[4] = 40;
            message[8] = 1;
            message[12] = 1;
        } else if (kind_ == "seed") {
            message[12] ^= 0x5A;
        } else if (kind_ == "id-7") {
            testnet::Datagrams out{std::move(bytes)};
            if (!extra_seq_) {
                Frame extra = f;
                extra.seq = extra_seq_ = f.seq + 1;
                for (int i = 0; i < 4; ++i) extra.payload[1 + i] = uint8_t(STRANGER >> (8 * i));
                out.push_back(EncodeFrame(extra));
            }
            return out;
        }
        f.payload.resize(MESSAGE_AT);
        f.payload.insert(f.payload.end(), message.begin(), message.end());
        return {EncodeFrame(f)};
    }

private:
    std::string kind_;
    uint32_t at_;
    uint32_t count_ = 0, last_seq_ = 0, target_seq_ = 0, extra_seq_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8 && argc != 10) {
        std::fprintf(stderr, "usage: udp_relay SERVER_PORT SEED DROP DUPLICATE DELAY CORRUPT TRUNCATE [INJECT AT]\n");
        return 2;
    }
    const auto number = [&](int i) { return static_cast<int>(std::strtol(argv[i], nullptr, 0)); };
    const testnet::Faults faults{number(3), number(4), number(5), number(6), number(7)};
    testnet::Rewrite rewrite;
    if (argc == 10) rewrite = Injector(argv[8], static_cast<uint32_t>(number(9)));
    testnet::UdpProxy proxy(static_cast<uint16_t>(number(1)), faults, static_cast<uint32_t>(number(2)),
                            std::move(rewrite));
    std::printf("port %u\n", proxy.port());
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::minutes(5));
    return 0;
}
