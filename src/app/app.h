#pragma once
// The program: command line, settings, data dir, saved state, scene, trace, backend.
//
// Start-up order: flags; settings (defaults, environment, --set); input script; data dir; the
// output paths (never one of the data dir's own files); the window, while a worker reads and
// checks the scene files (they touch nothing else); the data dir's lock; saved state (wiped here
// with --wipe-saved-state, before anything reads it); the scene with its seed and screen; the
// trace; the read scene data made (its error, if any, thrown here); then the backend runs
// frames; at exit, the saved values that could not be written. Whatever refuses the launch
// comes before the saved state is opened, and --frames 0 (load and check only) opens it to
// write nothing.
//
// Exit codes: 0 done (also --help and --frames 0, which only loads), 1 bad data (scene files,
// settings file, input script, data dir, trace file, a window that cannot open, a screenshot not
// written) or a data dir in use by another running game, 2 a bad command line (flags, setting
// overrides, an output path onto the data dir's files), 3 saved values that could not be
// written (a full disk until exit, a read-only data dir). Every failure prints one line saying
// what and where.
#include "platform/data/options.h"

#include <span>
#include <string_view>

namespace app {

class App {
public:
    // Game name: names the per-user data dir.
    static constexpr std::string_view kGameName = "lanes";

    // `args` are the arguments after the program name. Returns the exit code.
    int Run(std::span<const std::string_view> args);

private:
    int Start(const engine::Options& options);
};

} // namespace app
