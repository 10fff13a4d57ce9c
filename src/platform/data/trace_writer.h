#pragma once
// The trace file: one JSON object per line, {"f":<frame>,"ev":"<event>",...}, fields in the
// order given (number format: trace_line.h). Installed as the scene's trace sink and observer.
//
// Events the platform writes itself:
//   place      {"id":"<index>:<generation>","kind":"<template>","pos":[x,y,z],"scale":[x,y,z]}
//              a template instance was made (its root; world position and scale)
//   destroy    {"id":...}   a placed object was removed (end of its frame)
//   contact    {"tag":"<tag>","id":...}   a contact began; tag and id of the object touched by
//              the reporting collider, or {"tag":...,"id":...,"tag2":...,"id2":...} when both or
//              neither side reports contacts
//   tap        {"x":..,"y":..}   the pointer went down (screen pixels, origin top-left)
//   key        {"key":"right"}
//   button     {"handler":"...","arg":...}   a scene button called its handler (button_binding.h)
//   save       {"key":"...","value":...}     the saved-state store wrote a key
//   timescale  {"value":...}                 the time scale was set
// plus "start" (seed and screen, written by the app before the load) and whatever the game
// writes through `TraceSink::Event`.
//
// Contract:
// - "f" is the scene's frame number when the event is written (0 during the load); taps and keys
//   carry the frame that will see them.
// - The extra-fields hook, if set, appends its fields to every line after the event's own.
// - Lines are buffered; the file is complete once the writer is flushed or destroyed. A write
//   failure is logged once and the rest of the trace dropped.
#include "platform/core/input.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/data/trace_line.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_set>

namespace engine {

class TraceWriter final : public TraceSink, public SceneObserver {
public:
    using ExtraFields = std::function<void(TraceLine& line)>;

    // Writes to `file`, created or emptied; a LoadError naming it if it cannot be opened.
    TraceWriter(const Scene& scene, const std::filesystem::path& file);
    // Writes to a stream the caller keeps alive (tests).
    TraceWriter(const Scene& scene, std::ostream& out);
    ~TraceWriter() override;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    void SetExtraFields(ExtraFields extra) { extra_ = std::move(extra); }

    void Event(std::string_view ev, std::initializer_list<TraceField> fields) override;
    void Instantiated(Object& root, std::string_view templateName) override;
    void Destroyed(Object& object) override;
    void Contact(Object& a, Object& b) override;

    void Tap(uint64_t frame, Vec2 screen);
    void KeyDown(uint64_t frame, Key key);
    void Save(std::string_view key, const TraceValue& value);
    void TimeScale(float scale);

    // Pushes buffered lines to the file; false if writing has failed.
    bool Flush();

    // "<index>:<generation>", the id the events use.
    static std::string Id(ObjectId id);

private:
    void Write(uint64_t frame, std::string_view ev, std::initializer_list<TraceField> fields);

    const Scene& scene_;
    std::unique_ptr<std::ofstream> file_;
    std::ostream* out_;
    std::string name_;
    std::string line_; // reused for every line
    ExtraFields extra_;
    std::unordered_set<uint64_t> placed_;
    bool failed_ = false;
};

} // namespace engine
