/*
 * Starts attribution once, in the first frame, if the configured token has the right form.
 */
#include "services/attribution_starter.h"

#include "platform/analytics/attribution_service.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/settings.h"
#include "services/analytics.h"

namespace game {

void AttributionStarter::FirstRun() {
    std::string token = scene().Service<engine::Settings>().Get("attribution_token", "");
    if (!engine::AttributionConfig::ValidToken(token)) {
        // Logs only the token's length, which helps to spot a truncated setting without revealing
        // it.
        engine::log::Line("Attribution off: the setting attribution_token is not 12 letters and "
                          "digits (" +
                          std::to_string(token.size()) + " characters)");
        return;
    }
    using Config = engine::AttributionConfig;
    Config config(token, Config::Environment::Production, true);
    config.SetLogLevel(Config::LogLevel::Info);
    config.SetSendInBackground(true);
    engine::AttributionService& attribution = Attribution(scene());
    // The component gets its host object before the start, and the configuration is complete by
    // then.
    attribution.AddComponent(scene().Create(kHostName));
    attribution.Start(config);
}

} // namespace game
