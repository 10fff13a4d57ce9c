/*
 * Runs one blocking time query over UDP and reports either a time or one line of error. Query
 * draws the nonce, resolves the host, connects a socket, sends the request and hands over to
 * Receive, which waits for a single datagram and has CheckReply judge it. A failing step returns
 * at once with milliseconds 0, and nothing is retried except calls interrupted by a signal. Time
 * limits are points on the steady clock, so changes to the wall clock do not move them.
 */
#include "platform/net/ntp_query.h"

#include "platform/net/ntp_packet.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>

namespace engine::ntp {
namespace {

using Clock = std::chrono::steady_clock;

// Owns one descriptor and closes it on every return path of Query. Copying is deleted because two
// owners would close the same descriptor twice. A negative descriptor is held but not closed.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Reads errno, so call it straight after the failing call. In a return statement the text is built
// before the local Socket is destroyed, so close cannot change the errno reported.
std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// 8 bytes from the operating system's random source (never the game's seeded stream).
std::optional<Nonce> FreshNonce() {
    Nonce nonce{};
    size_t got = 0;
    while (got < nonce.size()) {
        // The call may deliver fewer bytes than asked, so the loop continues from where it
        // stopped.
        ssize_t n = ::getrandom(nonce.data() + got, nonce.size() - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        got += static_cast<size_t>(n);
    }
    return nonce;
}

// Both sides hold port and address in network byte order, so they compare without conversion. The
// padding of sockaddr_in is left out.
bool SameEndpoint(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_family == b.sin_family && a.sin_port == b.sin_port &&
           a.sin_addr.s_addr == b.sin_addr.s_addr;
}

int RemainingMs(Clock::time_point until) {
    // Rounds down to whole milliseconds, so 0.9 ms left counts as 0. The clamp matters because
    // poll takes a negative timeout as waiting without end.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
}

// Waits for one datagram from `to` and checks it.
QueryResult Receive(const Socket& socket, const sockaddr_in& to, const Nonce& nonce,
                    Clock::time_point until) {
    // Taken before the wait so the timeout message can name the whole budget; afterwards the
    // remaining time would be about 0.
    const int budget = RemainingMs(until);
    pollfd ready{socket.fd(), POLLIN, 0};
    int rc;
    do {
        // The remaining time is worked out again after each signal, so interruptions cannot
        // stretch the wait past the limit.
        rc = ::poll(&ready, 1, RemainingMs(until));
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) return {0, SystemError("waiting for the reply")};
    if (rc == 0) return {0, "no reply within " + std::to_string(budget) + " ms"};
    std::array<uint8_t, 512> buffer{};
    sockaddr_in from{};
    socklen_t fromSize = sizeof(from);
    ssize_t n = ::recvfrom(socket.fd(), buffer.data(), buffer.size(), 0,
                           reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (n < 0) return {0, SystemError("receiving the reply")};
    if (fromSize < sizeof(from) || !SameEndpoint(from, to))
        return {0, "reply from another address than the server's"};
    // Only the n bytes received are passed on, so the zeros filling the rest of the buffer cannot
    // make a short reply look complete.
    ReplyCheck check = CheckReply(std::span(buffer.data(), static_cast<size_t>(n)), nonce);
    if (const auto* rejected = std::get_if<Rejected>(&check)) return {0, rejected->reason};
    // An accepted time is at least kEarliestBelievableMs, so it cannot be confused with the 0 that
    // marks failure.
    return {std::get<uint64_t>(check), {}};
}

} // namespace

std::optional<sockaddr_in> SystemResolve(const Server& server, std::string& error) {
    if (server.host.empty()) {
        error = "no time server host set";
        return std::nullopt;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    int rc = ::getaddrinfo(server.host.c_str(), nullptr, &hints, &list);
    if (rc != 0) {
        error = "host " + server.host + " not found: " + ::gai_strerror(rc);
        return std::nullopt;
    }
    std::optional<sockaddr_in> address;
    if (list && list->ai_family == AF_INET && list->ai_addrlen >= sizeof(sockaddr_in)) {
        address.emplace();
        std::memcpy(&*address, list->ai_addr, sizeof(sockaddr_in));
        // The lookup was given no service name, so the port has to be filled in here, in network
        // byte order.
        address->sin_port = htons(server.port);
    } else {
        error = "host " + server.host + " has no IPv4 address";
    }
    ::freeaddrinfo(list);
    return address;
}

QueryResult Query(const Server& server, Clock::time_point deadline,
                  std::chrono::milliseconds receiveTimeout, const Resolver& resolve) {
    std::optional<Nonce> nonce = FreshNonce();
    if (!nonce) return {0, SystemError("no random bytes for the request")};
    std::string error;
    std::optional<sockaddr_in> to = resolve(server, error);
    if (!to) return {0, error};
    // A lookup cannot be interrupted, so the deadline is checked as soon as it returns and before
    // a socket exists.
    if (Clock::now() >= deadline) return {0, "host " + server.host + " looked up too late"};
    Socket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0) return {0, SystemError("socket")};
    // Connecting a UDP socket sends nothing; it fixes the peer, so send needs no address and the
    // kernel drops datagrams from other endpoints.
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&*to), sizeof(*to)) != 0)
        return {0, SystemError("connect")};
    Packet request = Request(*nonce);
    if (::send(socket.fd(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size()))
        return {0, SystemError("send")};
    // The earlier limit wins: with 300 ms to the deadline and a receive timeout of 1000 ms, the
    // wait is 300 ms.
    Clock::time_point until = std::min(deadline, Clock::now() + receiveTimeout);
    return Receive(socket, *to, *nonce, until);
}

} // namespace engine::ntp
