#pragma once
// The network time the game measures retention with: a clock the player cannot set on the
// device, asked of the time server of the settings "time_server_host", "time_server_port" and
// "time_server_timeout_seconds" (the whole query, DNS included).
//
// `NtpTime` returns at once; `answer` gets whole milliseconds since 1900-01-01 00:00 UTC on the
// main thread at a later frame boundary (see `engine::NetworkTime` for which one), or 0 when no
// time was obtained, after the log lines "Could not get NTP time" and the reason. A scene
// without those settings (tests, scenes made in code) asks no server at all: the answer is 0.
#include "platform/core/scene.h"

#include <functional>

namespace game {

class InternetTime {
public:
    static void NtpTime(engine::Scene& scene, std::function<void(double)> answer);
};

} // namespace game
