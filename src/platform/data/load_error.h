#pragma once
// The one error that bad start-up data raises: a broken or invalid scene file, settings file or
// input script, a trace file that cannot be written, a data dir that cannot be made.
//
// `what()` is the whole message, ready to print on one line: it names the file and the place,
// e.g. "assets/scene/main.json: /objects/3/components/0/speed: expected a number, got a string".
// `main` prints it and exits with code 1; nothing else catches it.
#include <stdexcept>
#include <string>

namespace engine {

class LoadError : public std::runtime_error {
public:
    explicit LoadError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace engine
