// UDP datagrams for the stand-in's DirectPlay: one socket, IPv4, host byte order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sysapi::net {

struct Endpoint {
    uint32_t address = 0;  // host byte order
    uint16_t port = 0;
    bool operator==(const Endpoint&) const = default;
};

// The discovery address and port: QM_DPLAY_ADDRESS (dotted, default
// 255.255.255.255) and QM_DPLAY_PORT (default 47624).
Endpoint DiscoveryEndpoint();

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds to the port on every local address (0: any free port); broadcasts allowed.
    bool Open(uint16_t port);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    uint16_t LocalPort() const;
    bool SendTo(const Endpoint& to, const void* data, size_t size);
    // One datagram within timeout_ms: its size (cut to capacity), or -1.
    int Receive(void* buffer, size_t capacity, Endpoint* from, int timeout_ms);

private:
    int fd_ = -1;
};

// The stand-in's frames: magic, session id, sender, sequence, acknowledgement,
// kind and payload length (24 bytes, little-endian words), the payload, CRC-32.
constexpr uint32_t FRAME_MAGIC = 0x50444D51;  // "QMDP"
constexpr size_t FRAME_HEADER = 24;

enum FrameKind : uint8_t { QUERY = 1, ANSWER, JOIN, WELCOME, REFUSE, DATA, ACK, ALIVE, BYE };
// What a DATA frame carries: the first byte of its payload. APP is followed by
// the sending and the receiving player id and the message.
enum Carried : uint8_t { APP = 1, PLAYER_ASK, PLAYER_GIVEN, PLAYER_REFUSED, PLAYER_ADDED, PLAYER_DELETED };

struct Frame {
    uint32_t session = 0, sender = 0, seq = 0, ack = 0;
    uint8_t kind = 0;
    std::vector<uint8_t> payload;
};

uint32_t Crc32(const uint8_t* data, size_t size);
void Put32(std::vector<uint8_t>& out, uint32_t v);
uint32_t Get32(const uint8_t* b);
std::vector<uint8_t> EncodeFrame(const Frame& f);
// False for a frame whose magic, length or CRC is wrong.
bool DecodeFrame(const uint8_t* data, size_t size, Frame* f);

}  // namespace sysapi::net
