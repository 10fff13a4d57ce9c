/*
 * Turns script text into a list of taps and keys sorted by frame, then plays one frame's events at
 * a time into `Input`. Parsing cuts each line into words and builds one event from them; the sort
 * waits until the last line is read, since a script may list frames in any order. The frame lookup
 * is a binary search, so it and the feeding depend on that sort. One key table serves both parsing
 * and naming, so the two agree on the names.
 */
#include "platform/data/input_script.h"
#include "platform/core/number_text.h"

#include "platform/data/json_document.h"
#include "platform/data/load_error.h"
#include "platform/data/trace_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {
namespace {

constexpr std::pair<std::string_view, Key> kKeys[] = {
    {"right", Key::RightArrow}, {"left", Key::LeftArrow}, {"up", Key::UpArrow},
    {"down", Key::DownArrow},   {"space", Key::Space},    {"enter", Key::Enter},
    {"escape", Key::Escape},
};

// The words are views into `line`, so they last only as long as the text behind it. A carriage
// return counts as a blank, so CRLF line ends read like plain ones.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

class LineReader {
public:
    LineReader(std::string_view name, size_t line) : name_(name), line_(line) {}

    [[noreturn]] void Fail(const std::string& message) const {
        throw LoadError(std::string(name_) + ":" + std::to_string(line_) + ": " + message);
    }
    // The whole word must be digits: "12x" stops at the x and fails, and so do a sign, a number
    // too large for 64 bits and 0.
    uint64_t Frame(std::string_view word) const {
        uint64_t value = 0;
        auto [ptr, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc() || ptr != word.data() + word.size() || value == 0)
            Fail("expected a frame number from 1, got \"" + std::string(word) + "\"");
        return value;
    }
    float Coordinate(std::string_view word) const {
        float value = 0;
        auto [ptr, error] = engine::FloatFromChars(word.data(), word.data() + word.size(), value);
        if (error != std::errc() || ptr != word.data() + word.size() || !std::isfinite(value))
            Fail("expected a screen coordinate in pixels, got \"" + std::string(word) + "\"");
        return value;
    }
    Key KeyNamed(std::string_view word) const {
        for (auto& [name, key] : kKeys) {
            if (name == word) return key;
        }
        Fail("unknown key \"" + std::string(word) +
             "\" (keys: right, left, up, down, space, enter, escape)");
    }

private:
    std::string_view name_;
    size_t line_;
};

// The word count is tested before `w[1]` is read, so a short line falls through to the format
// error. Braced values are evaluated left to right, so a bad frame number is reported ahead of a
// bad coordinate or key name.
InputScript::Event ParseLine(const LineReader& reader, const std::vector<std::string_view>& w) {
    if (w.size() == 4 && w[1] == "tap")
        return {reader.Frame(w[0]),
                InputScript::Event::Kind::Tap,
                {reader.Coordinate(w[2]), reader.Coordinate(w[3])},
                Key::Count};
    if (w.size() == 3 && w[1] == "key")
        return {reader.Frame(w[0]), InputScript::Event::Kind::Key, {}, reader.KeyNamed(w[2])};
    reader.Fail("expected \"<frame> tap <x> <y>\" or \"<frame> key <name>\"");
}

} // namespace

InputScript InputScript::Load(const std::filesystem::path& file) {
    std::string name = file.string();
    return Parse(name, JsonDocument::ReadText(file, name));
}

InputScript InputScript::Parse(std::string_view name, std::string_view text) {
    InputScript script;
    std::vector<size_t> tapLines; // by event index, for the one-tap-per-frame message
    size_t lineNumber = 0;
    // Runs once more for the empty piece after a final newline. For "a\nb" (3 bytes) `start` goes
    // 0, 2, 4 and the loop ends. The line count advances in the loop header so that skipped blank
    // lines are counted too.
    for (size_t start = 0; start <= text.size(); ++lineNumber) {
        size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        line = line.substr(0, line.find('#'));
        std::vector<std::string_view> words = Words(line);
        if (words.empty()) continue;
        LineReader reader(name, lineNumber + 1);
        script.events_.push_back(ParseLine(reader, words));
        tapLines.push_back(lineNumber + 1);
    }
    // Sorts indices, not events, so that each event can still be matched with its line in
    // `tapLines`.
    std::vector<size_t> order(script.events_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return script.events_[a].frame < script.events_[b].frame;
    });
    std::vector<Event> sorted;
    // Frames count from 1, so 0 matches no tap. A key leaves this value alone, so tap, key, tap in
    // frame 5 still fails, at the line of the later tap.
    uint64_t lastTapFrame = 0;
    for (size_t i : order) {
        const Event& e = script.events_[i];
        if (e.kind == Event::Kind::Tap && e.frame == lastTapFrame)
            LineReader(name, tapLines[i])
                .Fail("a second tap in frame " + std::to_string(e.frame) + " (one tap per frame)");
        if (e.kind == Event::Kind::Tap) lastTapFrame = e.frame;
        sorted.push_back(e);
    }
    script.events_ = std::move(sorted);
    return script;
}

// The span points into `events_`, so it must not outlive the script. With events at frames 3, 5,
// 5, 9, asking for 5 gives `low` at index 1 and `high` at 3, so two events; a frame with none
// gives an empty span.
std::span<const InputScript::Event> InputScript::At(uint64_t frame) const {
    auto low = std::lower_bound(events_.begin(), events_.end(), frame,
                                [](const Event& e, uint64_t f) { return e.frame < f; });
    auto high = std::upper_bound(low, events_.end(), frame,
                                 [](uint64_t f, const Event& e) { return f < e.frame; });
    // Pointer and count: the web toolchain's span has no iterator-pair constructor.
    return {events_.data() + (low - events_.begin()), static_cast<std::size_t>(high - low)};
}

void InputScript::Feed(uint64_t frame, Input& input, TraceWriter* trace) const {
    for (const Event& e : At(frame)) {
        if (e.kind == Event::Kind::Tap) {
            input.FeedPointerDown(e.position);
            if (trace) trace->Tap(frame, e.position);
        } else {
            input.FeedKeyDown(e.key);
            if (trace) trace->KeyDown(frame, e.key);
        }
    }
}

// A key outside the table, such as `Key::Count`, gives "unknown".
std::string_view InputScript::KeyName(Key key) {
    for (auto& [name, k] : kKeys) {
        if (k == key) return name;
    }
    return "unknown";
}

} // namespace engine
