/*
 * Turns the program's arguments into Options, or throws UsageError for the first thing wrong. One
 * table, kFlags, gives both the parser and the help text their list of flags. Parse walks the
 * arguments from left to right, finds each flag's row, collects its value and passes it to the
 * row's function, which checks and stores it. Combinations of flags are judged only after the last
 * argument, so their order on the command line does not matter.
 */
#include "platform/data/command_line.h"

#include "platform/data/usage_error.h"

#include <charconv>
#include <cmath>

namespace engine {
namespace {

// One flag as given, kept as views: the flag name points into kFlags and the value into the
// caller's arguments, which must outlive the parse.
struct Arg {
    std::string_view flag;
    std::string_view value;
};

[[noreturn]] void Bad(const Arg& arg, std::string_view expected) {
    throw UsageError(std::string(arg.flag) + ": expected " + std::string(expected) + ", got \"" +
                     std::string(arg.value) + "\"");
}

// Accepts digits only, over the whole text: from_chars takes no sign or leading space for an
// unsigned number, and ptr != end refuses a tail, as in "12x". Empty text and numbers too big for
// 64 bits come back as errors. A high of UINT64_MAX means no upper limit, and the message then
// says "up".
uint64_t Whole(const Arg& arg, uint64_t low, uint64_t high) {
    uint64_t value = 0;
    const char* end = arg.value.data() + arg.value.size();
    auto [ptr, error] = std::from_chars(arg.value.data(), end, value);
    if (error != std::errc() || ptr != end || value < low || value > high)
        Bad(arg, "a whole number from " + std::to_string(low) +
                     (high == UINT64_MAX ? " up" : " to " + std::to_string(high)));
    return value;
}

double Number(const Arg& arg, double low, double high, std::string_view expected) {
    double value = 0;
    const char* end = arg.value.data() + arg.value.size();
    auto [ptr, error] = std::from_chars(arg.value.data(), end, value);
    // from_chars also reads "inf" and "nan". The finite test is needed because NaN compares false
    // with both bounds and would otherwise pass.
    if (error != std::errc() || ptr != end || !std::isfinite(value) || value < low || value > high)
        Bad(arg, expected);
    return value;
}

void Screen(Options& o, const Arg& arg) {
    // "540x960" splits at index 3 into 540 and 960. Only the first x splits, so "1x2x3" leaves
    // "2x3" as the height, which Whole refuses. Both halves keep the flag's name, so an error
    // names the flag and shows the half that is wrong.
    size_t x = arg.value.find('x');
    if (x == std::string_view::npos) Bad(arg, "WIDTHxHEIGHT in pixels, e.g. 540x960");
    Arg width{arg.flag, arg.value.substr(0, x)}, height{arg.flag, arg.value.substr(x + 1)};
    o.screenWidth = static_cast<int>(Whole(width, 1, CommandLine::kMaxScreenSide));
    o.screenHeight = static_cast<int>(Whole(height, 1, CommandLine::kMaxScreenSide));
}

void Set(Options& o, const Arg& arg) {
    // The first = splits, so "a=b=c" sets a to "b=c". An empty key is refused but an empty value
    // is allowed. Repeats are appended in command-line order.
    size_t eq = arg.value.find('=');
    if (eq == std::string_view::npos || eq == 0) Bad(arg, "KEY=VALUE");
    o.settings.emplace_back(arg.value.substr(0, eq), arg.value.substr(eq + 1));
}

// One row of the table. Its value text is printed in the help and in errors, and whether it is
// empty decides if Parse takes a value at all. The function is a plain pointer, so a row's lambda
// cannot capture anything.
struct Flag {
    std::string_view name;
    std::string_view value; // empty: the flag takes no value
    std::string_view help;
    void (*apply)(Options&, const Arg&);
};

// clang-format off
constexpr Flag kFlags[] = {
    {"--help", "", "print this table and exit",
     [](Options& o, const Arg&) { o.help = true; }},
    {"--headless", "", "run without a window or GPU (default: a window)",
     [](Options& o, const Arg&) { o.headless = true; }},
    {"--seed", "N", "seed of the random source (default: a new one each launch)",
     [](Options& o, const Arg& a) { o.seed = Whole(a, 0, UINT64_MAX); }},
    {"--fixed-dt", "S", "seconds per frame, the same every frame (headless default: 1/60)",
     [](Options& o, const Arg& a) {
         o.fixedDt = Number(a, 1e-6, 1, "seconds per frame, more than 0 and at most 1"); }},
    {"--frames", "N", "run N frames, then exit with code 0 (0: load only)",
     [](Options& o, const Arg& a) { o.frames = Whole(a, 0, UINT64_MAX); }},
    {"--screen", "WxH", "screen size in pixels, up to 8192 a side (headless default: 540x960)",
     Screen},
    {"--dpi", "D", "screen density in dots per inch (headless default: 160)",
     [](Options& o, const Arg& a) {
         o.dpi = static_cast<float>(Number(a, 1, 10000, "dots per inch from 1 to 10000")); }},
    {"--input", "FILE", "play the taps and keys of an input script",
     [](Options& o, const Arg& a) { o.inputScript = a.value; }},
    {"--autoplay", "", "let the bot play",
     [](Options& o, const Arg&) { o.autoplay = true; }},
    {"--autoplay-miss", "P", "chance (0..1) that the bot misses a tap",
     [](Options& o, const Arg& a) { o.autoplayMiss = Number(a, 0, 1, "a chance from 0 to 1"); }},
    {"--start", "", "start a round at once, skipping the main menu",
     [](Options& o, const Arg&) { o.start = true; }},
    {"--level", "N", "play level N (from 1 to 10000)",
     [](Options& o, const Arg& a) {
         o.level = static_cast<int>(Whole(a, 1, CommandLine::kMaxLevel)); }},
    {"--endless", "", "play the endless mode",
     [](Options& o, const Arg&) { o.endless = true; }},
    {"--trace", "FILE", "write the trace (one JSON object per line) to FILE",
     [](Options& o, const Arg& a) { o.trace = a.value; }},
    {"--screenshot", "FILE", "save a PNG of one frame to FILE (window only)",
     [](Options& o, const Arg& a) { o.screenshot = a.value; }},
    {"--screenshot-frame", "N", "the frame --screenshot saves (default: the last)",
     [](Options& o, const Arg& a) { o.screenshotFrame = Whole(a, 1, UINT64_MAX); }},
    {"--data-dir", "DIR", "the player's data dir (default: $XDG_DATA_HOME/lanes)",
     [](Options& o, const Arg& a) { o.dataDir = a.value; }},
    {"--assets", "DIR", "read the scene data and settings from DIR",
     [](Options& o, const Arg& a) { o.assetsDir = a.value; }},
    {"--wipe-saved-state", "", "delete all saved state before anything loads",
     [](Options& o, const Arg&) { o.wipeSavedState = true; }},
    {"--reminders", "", "print the pending reminders and when they fire, then exit",
     [](Options& o, const Arg&) { o.reminders = true; }},
    {"--set", "KEY=VALUE", "override a setting (repeatable)", Set},
};
// clang-format on

const Flag* FindFlag(std::string_view name) {
    for (const Flag& flag : kFlags) {
        if (flag.name == name) return &flag;
    }
    return nullptr;
}

void CheckTogether(const Options& o) {
    if (!o.screenshot.empty() && o.headless)
        throw UsageError("--screenshot: needs the window, so it cannot go with --headless");
    if (o.screenshotFrame && o.screenshot.empty())
        throw UsageError("--screenshot-frame: needs --screenshot FILE");
    // Frames count from 1, so with --frames 5 frame 5 can be saved and frame 6 cannot. Without
    // --frames there is no last frame to check against.
    if (o.screenshotFrame && o.frames && *o.screenshotFrame > *o.frames)
        throw UsageError("--screenshot-frame: frame " + std::to_string(*o.screenshotFrame) +
                         " comes after the last of --frames " + std::to_string(*o.frames));
    // True only for an explicit --frames 0: an optional that is not set never equals a value.
    if (!o.screenshot.empty() && o.frames == uint64_t{0})
        throw UsageError("--screenshot: --frames 0 only loads, so no frame is drawn to save");
    if (o.level && o.endless) throw UsageError("--level and --endless exclude each other");
}

} // namespace

Options CommandLine::Parse(std::span<const std::string_view> args) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (!arg.starts_with("--"))
            throw UsageError("unexpected argument \"" + std::string(arg) + "\"");
        // Both "--seed=5" and "--seed 5" are accepted. Without an = the position is npos, and
        // substr then keeps the whole argument as the name. Only the first = counts, so
        // "--set=a=b" passes "a=b" on as the value.
        size_t eq = arg.find('=');
        std::string_view name = arg.substr(0, eq);
        const Flag* flag = FindFlag(name);
        if (!flag) throw UsageError("unknown flag " + std::string(name));
        Arg value{flag->name, {}};
        if (flag->value.empty()) {
            if (eq != std::string_view::npos)
                throw UsageError(std::string(flag->name) + ": takes no value");
        } else if (eq != std::string_view::npos) {
            value.value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, and the increment keeps the loop
            // from reading it again as a flag.
            value.value = args[++i];
        } else {
            throw UsageError(std::string(flag->name) + ": needs a value (" +
                             std::string(flag->value) + ")");
        }
        // Catches what the branches above let through: "--seed=" with nothing after it, or an
        // empty next argument.
        if (!flag->value.empty() && value.value.empty())
            throw UsageError(std::string(flag->name) + ": needs a value (" +
                             std::string(flag->value) + ")");
        flag->apply(options, value);
    }
    CheckTogether(options);
    return options;
}

std::string CommandLine::Help(std::string_view program) {
    std::string text = "Usage: " + std::string(program) + " [flags]\n\nFlags:\n";
    for (const Flag& flag : kFlags) {
        std::string left = "  " + std::string(flag.name);
        if (!flag.value.empty()) left += " " + std::string(flag.value);
        // Pads the left column to 28 characters so that the help texts line up, with at least two
        // spaces after a longer entry. "  --seed N" has 10 characters and gets 18 spaces; an entry
        // of 30 would grow to 32.
        left.resize(std::max<size_t>(left.size() + 2, 28), ' ');
        text += left + std::string(flag.help) + "\n";
    }
    text += "\nExit codes: 0 done, 1 bad data (scene, settings, input script) or a failed write, "
            "2 bad\ncommand line, 3 saved values that could not be written (one line says how many "
            "and why).\n";
    return text;
}

} // namespace engine
