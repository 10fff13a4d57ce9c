#pragma once
// The one error that bad start-up data raises: a broken or invalid scene file, settings file or
// input script, a trace file that cannot be written, a data dir that cannot be made.
//
// `what()` is the whole message, ready to print on one line: it names the file and the place,
// e.g. "assets/scene/main.json: /objects/3/components/0/speed: expected a number, got a string".
// `main` prints it and exits with code 1; nothing else catches it.
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class LoadError : public std::runtime_error {
public:
    explicit LoadError(const std::string& message) : std::runtime_error(message) {}
};

// `text` with every control character but the line break written as an escape ("\x1b",
// "\u009b"), so that names from the data cannot steer the terminal an error line is printed to.
std::string EscapeControls(std::string_view text);

} // namespace engine
