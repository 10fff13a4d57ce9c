// A web page can send no UDP, so no time server can be asked: every query fails at once with
// the reason, and the game plays on as it does without a network.
#include "platform/net/ntp_query.h"

namespace engine::ntp {

std::optional<sockaddr_in> SystemResolve(const Server& server, std::string& error) {
    error = "host " + server.host + " not looked up: a web page has no UDP for a time server";
    return std::nullopt;
}

QueryResult Query(const Server& server, std::chrono::steady_clock::time_point,
                  std::chrono::milliseconds, const Resolver&) {
    return {0, "no time server " + server.host + " from a web page: it has no UDP"};
}

} // namespace engine::ntp
