/*
 * Reads a flat JSON object of settings into a map of name to kind and text, then lets environment
 * variables and single overrides replace the text. Parse fixes the set of names and their kinds;
 * an override changes only the text, after checking it against the kind. The typed reads convert
 * that text on each call and return the caller's fallback when it doesn't fit, so overrides belong
 * before the first read that relies on them.
 */
#include "platform/data/settings.h"
#include "platform/core/number_text.h"

#include "platform/data/json_document.h"
#include "platform/data/load_error.h"
#include "platform/data/usage_error.h"

#include <charconv>
#include <cmath>

namespace engine {
namespace {

bool ValidName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

// The parse must succeed and use up the whole text, so "12" passes while "12px" fails because ptr
// stops before end. Infinities and NaN are refused too.
bool ParseNumber(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    auto [ptr, error] = FloatFromChars(text.data(), end, value);
    return error == std::errc() && ptr == end && std::isfinite(value);
}

} // namespace

// The normalised path doubles as the name in error messages: "assets/./settings.json" is reported
// as "assets/settings.json".
Settings Settings::Load(const std::filesystem::path& file) {
    std::string name = file.lexically_normal().string();
    return Parse(name, JsonDocument::ReadText(file, name));
}

Settings Settings::Parse(std::string_view name, std::string_view text) {
    nlohmann::json doc = JsonDocument::Parse(name, text);
    if (!doc.is_object())
        throw LoadError(JsonDocument::Message(
            name, "", "expected an object, got " + std::string(JsonDocument::Describe(doc))));
    Settings settings;
    for (auto& [key, value] : doc.items()) {
        std::string path = JsonDocument::Child("", key);
        if (!ValidName(key))
            throw LoadError(JsonDocument::Message(
                name, path, "a setting name is lower-case letters, digits and \"_\""));
        if (value.is_string()) {
            settings.values_[key] = {Kind::String, value.get<std::string>()};
        } else if (value.is_boolean()) {
            settings.values_[key] = {Kind::Boolean, value.get<bool>() ? "true" : "false"};
        } else if (value.is_number()) {
            // Kept as text rather than as a double, so that overrides and file values go through
            // the same ParseNumber later.
            settings.values_[key] = {Kind::Number, value.dump()};
        } else {
            throw LoadError(JsonDocument::Message(name, path,
                                                  "expected a string, number or boolean, got " +
                                                      std::string(JsonDocument::Describe(value))));
        }
    }
    return settings;
}

void Settings::ApplyEnvironment(const Environment& environment) {
    for (auto& [name, value] : values_) {
        std::string variable = EnvironmentName(name);
        if (std::optional<std::string> text = environment(variable))
            Override(name, *text, variable + "=" + *text);
    }
}

// Throws before anything is stored, so a refused override leaves the earlier value in place.
// String settings accept whatever text is given, even an empty one.
void Settings::Override(std::string_view name, std::string_view value, std::string_view source) {
    std::string where(source);
    auto it = values_.find(name);
    if (it == values_.end()) throw UsageError(where + ": no setting named " + std::string(name));
    double number;
    if (it->second.kind == Kind::Number && !ParseNumber(value, number))
        throw UsageError(where + ": expected a number");
    if (it->second.kind == Kind::Boolean && value != "true" && value != "false")
        throw UsageError(where + ": expected true or false");
    it->second.text = std::string(value);
}

const Settings::Value* Settings::Find(std::string_view name, Kind kind) const {
    auto it = values_.find(name);
    return it != values_.end() && it->second.kind == kind ? &it->second : nullptr;
}

// Unlike the typed reads this ignores the kind: a number or boolean setting comes back as its
// text, for example "true".
std::string Settings::Get(std::string_view name, std::string_view fallback) const {
    auto it = values_.find(name);
    return it == values_.end() ? std::string(fallback) : it->second.text;
}

double Settings::GetNumber(std::string_view name, double fallback) const {
    const Value* value = Find(name, Kind::Number);
    double number;
    return value && ParseNumber(value->text, number) ? number : fallback;
}

int64_t Settings::GetInt(std::string_view name, int64_t fallback) const {
    // NaN marks "no usable number" here. Passing the fallback through GetNumber instead would
    // round large int64 values to a double.
    double number = GetNumber(name, std::nan(""));
    // The limit lies just under 2^53, where a double still holds every whole number exactly and
    // the cast can't overflow. "1e3" gives 1000; "2.5" gives the fallback.
    if (std::isnan(number) || number != std::floor(number) || std::fabs(number) > 9.0e15)
        return fallback;
    return static_cast<int64_t>(number);
}

bool Settings::GetBool(std::string_view name, bool fallback) const {
    const Value* value = Find(name, Kind::Boolean);
    return value ? value->text == "true" : fallback;
}

std::string Settings::EnvironmentName(std::string_view name) {
    std::string variable = "GAME_SETTING_";
    for (char c : name)
        variable += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return variable;
}

} // namespace engine
