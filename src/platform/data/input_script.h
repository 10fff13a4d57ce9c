#pragma once
// A script of taps and keys at frame numbers, played into `Input` by the headless runner (and by
// the window, if one is given), so a run can be replayed exactly.
//
// Format: one event per line; "#" starts a comment; blank lines are skipped.
//   <frame> tap <x> <y>    the pointer goes down at screen pixel (x, y), origin top-left
//   <frame> key <name>     a key goes down: right, left, up, down, space, enter, escape
// Frames count from 1 (the first frame run); an event of frame N is seen by the behaviours in
// frame N. Lines may come in any frame order; events of one frame keep their file order. At most
// one tap per frame (a frame has one pointer-down).
//
// Every problem is a `LoadError` "FILE:LINE: message".
#include "platform/core/input.h"
#include "platform/core/math.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TraceWriter;

class InputScript {
public:
    struct Event {
        enum class Kind : uint8_t { Tap, Key };
        uint64_t frame;
        Kind kind;
        Vec2 position; // Tap
        Key key;       // Key
    };

    InputScript() = default;
    static InputScript Load(const std::filesystem::path& file);
    static InputScript Parse(std::string_view name, std::string_view text);

    // Every event, sorted by frame.
    const std::vector<Event>& Events() const { return events_; }
    // The events of `frame`, in file order.
    std::span<const Event> At(uint64_t frame) const;
    // Feeds the events of `frame` into `input` (call just before running that frame) and writes
    // each to `trace`, if given, as a "tap" or "key" event of that frame.
    void Feed(uint64_t frame, Input& input, TraceWriter* trace) const;

    // "right", "left", ...; the names the script uses.
    static std::string_view KeyName(Key key);

private:
    std::vector<Event> events_;
};

} // namespace engine
