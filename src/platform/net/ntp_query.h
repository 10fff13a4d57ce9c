#pragma once
// One network-time query, start to end, on the calling thread: DNS lookup of the host (IPv4,
// first address), a UDP socket connected to it, one request, one reply, checked.
//
// It blocks, so the game runs it on a worker (see `NetworkTime`), never on the frame. It ends
// by `deadline` (the DNS lookup aside: a lookup that returns after it ends the query at once,
// before any socket is made) and waits for the reply at most `receiveTimeout`. No socket
// outlives the call.
#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine::ntp {

struct Server {
    std::string host;
    uint16_t port = 123;
};

struct QueryResult {
    uint64_t milliseconds = 0; // since 1900; 0 when no time was obtained
    std::string error;         // why not, one line, when milliseconds is 0
};

// The host's first IPv4 address with the server's port, or why there is none (in `error`).
using Resolver = std::function<std::optional<sockaddr_in>(const Server&, std::string& error)>;
// Through the system's resolver (DNS); it blocks until the lookup ends.
std::optional<sockaddr_in> SystemResolve(const Server& server, std::string& error);

QueryResult Query(const Server& server, std::chrono::steady_clock::time_point deadline,
                  std::chrono::milliseconds receiveTimeout,
                  const Resolver& resolve = SystemResolve);

} // namespace engine::ntp
