#pragma once
// A bad command line: an unknown flag, a malformed or missing value, flags that cannot go
// together, or a setting override naming no setting.
//
// `what()` names the flag (or variable) and what was wrong with it; `main` prints it and exits
// with code 2.
#include <stdexcept>
#include <string>

namespace engine {

class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace engine
