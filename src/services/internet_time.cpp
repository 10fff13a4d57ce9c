/*
 * Turns the scene's time-server settings into one network request and reduces its result to a
 * single number for the caller.
 */
#include "services/internet_time.h"

#include "platform/core/log.h"
#include "platform/data/settings.h"
#include "platform/net/network_time.h"

namespace game {

void InternetTime::NtpTime(engine::Scene& scene, std::function<void(double)> answer) {
    const engine::Settings& settings = scene.Service<engine::Settings>();
    engine::NetworkTime::Request request;
    request.server.host = settings.Get("time_server_host", "");
    int64_t port = settings.GetInt("time_server_port", 123);
    // The range is checked on the 64-bit value before narrowing: 65536 would otherwise wrap to
    // port 0, but here it becomes 123.
    request.server.port = port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 123;
    request.timeoutSeconds = settings.GetNumber("time_server_timeout_seconds", 2);
    engine::NetworkTime::Ask(scene, std::move(request),
                             [answer = std::move(answer)](const engine::ntp::QueryResult& r) {
                                 if (r.milliseconds == 0) {
                                     engine::log::Line("Could not get NTP time");
                                     engine::log::Line(r.error);
                                 }
                                 // A double holds whole numbers exactly up to 2^53, far above
                                 // today's roughly 4e12 milliseconds.
                                 answer(static_cast<double>(r.milliseconds));
                             });
}

} // namespace game
