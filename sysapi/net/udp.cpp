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

Endpoint DiscoveryEndpoint() {
    Endpoint e{INADDR_BROADCAST, DEFAULT_PORT};
    if (const char* text = std::getenv("QM_DPLAY_ADDRESS")) {
        in_addr a{};
        if (inet_pton(AF_INET, text, &a) == 1) e.address = ntohl(a.s_addr);
    }
    if (const char* text = std::getenv("QM_DPLAY_PORT")) {
        char* end = nullptr;
        const unsigned long port = std::strtoul(text, &end, 10);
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
    const ssize_t got = recvfrom(fd_, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &len);
    if (got < 0) return -1;
    if (from) *from = Endpoint{ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
    return static_cast<int>(static_cast<size_t>(got) > capacity ? capacity : static_cast<size_t>(got));
}

}  // namespace sysapi::net
