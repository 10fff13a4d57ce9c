/*
 * Records the start of the attribution service as one analytics event. AddComponent has to come
 * first, because Start looks up the host object through the handle kept there and refuses when it
 * yields none. The configuration is then turned into text parameters, with the token masked, and
 * handed to the log.
 */
#include "platform/analytics/desktop_attribution.h"

#include "platform/core/log.h"
#include "platform/core/object.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

std::string_view EnvironmentName(AttributionConfig::Environment environment) {
    return environment == AttributionConfig::Environment::Production ? "production" : "sandbox";
}

std::string_view LevelName(AttributionConfig::LogLevel level) {
    using L = AttributionConfig::LogLevel;
    switch (level) {
    case L::Verbose:
        return "verbose";
    case L::Debug:
        return "debug";
    case L::Info:
        return "info";
    case L::Warn:
        return "warn";
    case L::Error:
        return "error";
    case L::Suppress:
        return "suppress";
    }
    // Reached only by a value that is none of the enumerators.
    return "info";
}

} // namespace

bool AttributionConfig::ValidToken(const std::string& token) {
    return token.size() == 12 && std::all_of(token.begin(), token.end(), [](char c) {
               // isalnum is undefined for negative values, which a plain char can hold.
               return std::isalnum(static_cast<unsigned char>(c)) != 0;
           });
}

std::string AttributionConfig::MaskedToken(const std::string& token) {
    // "abc123def456" becomes "ab...".
    return token.substr(0, std::min<size_t>(2, token.size())) + "...";
}

void DesktopAttribution::AddComponent(Object& host) {
    host.Add<AttributionComponent>();
    host_ = host.handle();
}

void DesktopAttribution::Start(const AttributionConfig& config) {
    if (started_) return log::Line("Attribution already started");
    if (!host_.Get()) return log::Line("Attribution not started: its component is not hosted");
    // Set only past both checks, so a start refused for want of a host can be tried again.
    started_ = true;
    EventParameters parameters{
        {"environment", std::string(EnvironmentName(config.GetEnvironment()))},
        {"log_level", std::string(LevelName(config.GetLogLevel()))},
        {"allow_suppress_log_level", config.AllowSuppressLogLevel() ? "true" : "false"},
        {"send_in_background", config.SendInBackground() ? "true" : "false"},
        {"token", AttributionConfig::MaskedToken(config.AppToken())}};
    log_.Record("attribution", "start", std::nullopt, &parameters);
}

} // namespace engine
