#pragma once
// Environment variables, injected: start-up code reads them through an `Environment` so tests
// choose what it sees and never depend on the real one.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The value of a variable, or empty when it is not set.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment.
Environment ProcessEnvironment();

} // namespace engine
