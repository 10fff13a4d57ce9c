#pragma once
// The start-up object that starts the attribution service, in the first frame after the scene
// has loaded: a configuration with the app token of the setting "attribution_token", the
// production environment and log-level suppression allowed; log level info; sending in the
// background on; the service's component on a new, empty scene object; then the start.
//
// The token is checked first: one that is not 12 letters and digits leaves attribution off for
// this launch, with one log line that never shows the token.
#include "platform/core/behaviour.h"

namespace game {

class AttributionStarter final : public engine::Behaviour {
public:
    static constexpr const char* kHostName = "AttributionService";

    void FirstRun() override;
};

} // namespace game
