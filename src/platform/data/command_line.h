#pragma once
// The game's command line: one table of flags, parsed into `Options`, printed by --help.
//
// Contract:
// - Flags take their value as the next argument or after "=" ("--seed 3", "--seed=3").
// - An unknown flag, a missing or malformed value, a stray argument, or flags that cannot go
//   together (--screenshot with --headless, --level with --endless, a --screenshot-frame
//   after the last of --frames) is a `UsageError` whose message names the flag.
// - A flag given twice keeps the last value, except --set, which collects every one in order.
#include "platform/data/options.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class CommandLine {
public:
    // The highest --level: a run there for hours keeps its score and counters far from the
    // 32-bit limit (the score rises by the level at every tap).
    static constexpr int kMaxLevel = 10000;
    // The largest --screen side in pixels; larger would take gigabytes for a frame.
    static constexpr uint64_t kMaxScreenSide = 8192;
    // Parses the arguments after the program name.
    static Options Parse(std::span<const std::string_view> args);
    // The usage line and the flag table.
    static std::string Help(std::string_view program);
};

} // namespace engine
