#pragma once
// The game's settings: identifiers of outside services, links, hosts, ad test-network
// behaviour, the data dir: what is configured outside the code.
//
// Contract:
// - The defaults file (assets/settings.json) declares every setting: one flat JSON object of
//   name -> string, number or boolean; that type is the setting's kind. Names are lower-case
//   letters, digits and "_".
// - Overrides: first the environment (GAME_SETTING_<NAME in upper case>), then the command line
//   (--set NAME=VALUE), the later winning. An override must name a declared setting and fit its
//   kind (a number for a number, true or false for a boolean), else it is a `UsageError`
//   naming the variable or the flag.
// - Reads take the default at the read site; a name that is not declared reads as the default,
//   so does a number read of a setting that is not a number.
#include "platform/data/environment.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Settings {
public:
    enum class Kind : uint8_t { String, Number, Boolean };

    Settings() = default;
    // Reads the defaults; a broken file or a bad entry is a LoadError naming it.
    static Settings Load(const std::filesystem::path& file);
    static Settings Parse(std::string_view name, std::string_view text);

    // Applies every GAME_SETTING_<NAME> that is set.
    void ApplyEnvironment(const Environment& environment);
    // Overrides one setting; `source` is how messages name the override
    // ("--set time_server_host=x", "GAME_SETTING_TIME_SERVER_HOST=x").
    void Override(std::string_view name, std::string_view value, std::string_view source);

    bool Has(std::string_view name) const { return values_.contains(name); }
    std::string Get(std::string_view name, std::string_view fallback) const;
    double GetNumber(std::string_view name, double fallback) const;
    // A number setting that is whole; otherwise `fallback`.
    int64_t GetInt(std::string_view name, int64_t fallback) const;
    bool GetBool(std::string_view name, bool fallback) const;

    // GAME_SETTING_ + the name in upper case.
    static std::string EnvironmentName(std::string_view name);

private:
    struct Value {
        Kind kind;
        std::string text; // numbers as written, booleans as "true" / "false"
    };
    const Value* Find(std::string_view name, Kind kind) const;

    std::map<std::string, Value, std::less<>> values_;
};

} // namespace engine
