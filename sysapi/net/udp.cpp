/*
 * Carries frames over IPv4 UDP: EncodeFrame turns a Frame into bytes with a CRC-32 at the end,
 * SendTo and Receive move one datagram each, and DecodeFrame checks and unpacks it. Endpoints hold
 * address and port in host byte order and are converted at the socket calls. Nothing here resends
 * or orders datagrams; that is left to the caller.
 */
#include "sysapi/net/udp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace sysapi::net {

namespace {

constexpr uint16_t DEFAULT_PORT = 47624;

sockaddr_in ToSockaddr(const Endpoint& e) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(e.address);
    a.sin_port = htons(e.port);
    return a;
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is applied only when the bit shifted out is 1.
        for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t Get32(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

std::vector<uint8_t> EncodeFrame(const Frame& f) {
    std::vector<uint8_t> out;
    Put32(out, FRAME_MAGIC);
    Put32(out, f.session);
    Put32(out, f.sender);
    Put32(out, f.seq);
    Put32(out, f.ack);
    // Kind in the low byte, length in the upper 16 bits: kind 3 with 44 bytes gives 0x002C0003. A
    // payload must stay below 65536 bytes to fit.
    Put32(out, uint32_t(f.kind) | uint32_t(f.payload.size()) << 16);
    out.insert(out.end(), f.payload.begin(), f.payload.end());
    Put32(out, 0);
    // Covers everything before the last four bytes, which were added as zeros and are filled in
    // now.
    const uint32_t crc = Crc32(out.data(), out.size() - 4);
    for (int i = 0; i < 4; ++i) out[out.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    return out;
}

bool DecodeFrame(const uint8_t* data, size_t size, Frame* f) {
    if (size < FRAME_HEADER + 4 || Get32(data) != FRAME_MAGIC) return false;
    const uint32_t word = Get32(data + 20);
    const size_t length = word >> 16;
    // The length must match the bytes received before the payload is read: 44 bytes of payload
    // need exactly 24 + 44 + 4 = 72.
    if ((word & 0xFF00u) || size != FRAME_HEADER + length + 4) return false;
    if (Crc32(data, size - 4) != Get32(data + size - 4)) return false;
    f->session = Get32(data + 4);
    f->sender = Get32(data + 8);
    f->seq = Get32(data + 12);
    f->ack = Get32(data + 16);
    f->kind = static_cast<uint8_t>(word & 0xFF);
    f->payload.assign(data + FRAME_HEADER, data + FRAME_HEADER + length);
    return true;
}

Endpoint DiscoveryEndpoint() {
    Endpoint e{INADDR_BROADCAST, DEFAULT_PORT};
    if (const char* text = std::getenv("QM_DPLAY_ADDRESS")) {
        in_addr a{};
        if (inet_pton(AF_INET, text, &a) == 1) e.address = ntohl(a.s_addr);
    }
    if (const char* text = std::getenv("QM_DPLAY_PORT")) {
        char* end = nullptr;
        const unsigned long port = std::strtoul(text, &end, 10);
        // Empty text, trailing characters and numbers out of range leave the default port, as
        // 70000 does.
        if (*text && !*end && port > 0 && port < 65536) e.port = static_cast<uint16_t>(port);
    }
    return e;
}

UdpSocket::~UdpSocket() { Close(); }

bool UdpSocket::Open(uint16_t port) {
    Close();
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    const int on = 1;
    // Without this option the system refuses to send to a broadcast address.
    setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in a = ToSockaddr(Endpoint{INADDR_ANY, port});
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        Close();
        return false;
    }
    return true;
}

void UdpSocket::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

uint16_t UdpSocket::LocalPort() const {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return ntohs(a.sin_port);
}

bool UdpSocket::SendTo(const Endpoint& to, const void* data, size_t size) {
    if (fd_ < 0) return false;
    const sockaddr_in a = ToSockaddr(to);
    return sendto(fd_, data, size, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a) == static_cast<ssize_t>(size);
}

int UdpSocket::Receive(void* buffer, size_t capacity, Endpoint* from, int timeout_ms) {
    if (fd_ < 0) return -1;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0 || !(p.revents & POLLIN)) return -1;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    // MSG_TRUNC returns the datagram's full length even when it was cut, so the result is limited
    // to `capacity` below.
    const ssize_t got = recvfrom(fd_, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &len);
    if (got < 0) return -1;
    if (from) *from = Endpoint{ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
    return static_cast<int>(static_cast<size_t>(got) > capacity ? capacity : static_cast<size_t>(got));
}

}  // namespace sysapi::net
