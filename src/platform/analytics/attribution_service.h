#pragma once
// The attribution service, which the game only starts: a configuration (app token,
// environment, whether the log level may be suppressed, log level, sending in the background),
// the service's own component hosted on a scene object, and the start.
#include <string>

namespace engine {

class Object;

class AttributionConfig {
public:
    enum class Environment { Sandbox, Production };
    enum class LogLevel { Verbose, Debug, Info, Warn, Error, Suppress };

    AttributionConfig(std::string appToken, Environment environment, bool allowSuppressLogLevel)
        : appToken_(std::move(appToken)), environment_(environment),
          allowSuppressLogLevel_(allowSuppressLogLevel) {}
    void SetLogLevel(LogLevel level) { logLevel_ = level; }
    void SetSendInBackground(bool send) { sendInBackground_ = send; }

    const std::string& AppToken() const { return appToken_; }
    Environment GetEnvironment() const { return environment_; }
    bool AllowSuppressLogLevel() const { return allowSuppressLogLevel_; }
    LogLevel GetLogLevel() const { return logLevel_; }
    bool SendInBackground() const { return sendInBackground_; }

    // An app token is 12 letters and digits.
    static bool ValidToken(const std::string& token);
    // Enough of a token to tell two apart, never the whole: its first 2 characters.
    static std::string MaskedToken(const std::string& token);

private:
    std::string appToken_;
    Environment environment_;
    bool allowSuppressLogLevel_;
    LogLevel logLevel_ = LogLevel::Info;
    bool sendInBackground_ = false;
};

class AttributionService {
public:
    virtual ~AttributionService() = default;
    // Adds the service's component to `host`, a new, empty scene object made for it.
    virtual void AddComponent(Object& host) = 0;
    // Starts the service. Once per launch; later calls and calls without a hosted component
    // are ignored (with a log line).
    virtual void Start(const AttributionConfig& config) = 0;
};

} // namespace engine
