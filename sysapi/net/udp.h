// UDP datagrams for the stand-in's DirectPlay: one socket, IPv4, host byte order.
#pragma once
#include <cstddef>
#include <cstdint>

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

}  // namespace sysapi::net
