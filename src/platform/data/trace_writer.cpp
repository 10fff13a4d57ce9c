/*
 * Turns scene events, input and saved values into JSON lines on a stream. The public methods
 * gather their fields and end in Write, which formats into one reused string and stops for good
 * after the first failure. Root objects of template instances are remembered by id from
 * Instantiated to Destroyed, so that a removal is logged only for an object whose placing was
 * logged.
 */
#include "platform/data/trace_writer.h"

#include "platform/core/log.h"
#include "platform/core/physics.h"
#include "platform/data/input_script.h"
#include "platform/data/load_error.h"

namespace engine {
namespace {

// Index in the high half, generation in the low: 3:2 becomes 0x0000000300000002. With the
// generation in the key, a reused index is not mistaken for the earlier object.
uint64_t Key64(ObjectId id) {
    return (uint64_t{id.index} << 32) | id.generation;
}

bool ReportsContacts(const Object& object) {
    for (auto& behaviour : object.Behaviours()) {
        auto* collider = dynamic_cast<const Collider*>(behaviour.get());
        if (collider && collider->ReportsContacts()) return true;
    }
    return false;
}

} // namespace

// file_ is declared before out_ in the class and so is initialised first; out_ takes its pointer
// from it.
TraceWriter::TraceWriter(const Scene& scene, const std::filesystem::path& file)
    : scene_(scene),
      file_(std::make_unique<std::ofstream>(file, std::ios::binary | std::ios::trunc)),
      out_(file_.get()), name_(file.string()) {
    if (!*file_) throw LoadError("trace file " + name_ + ": cannot be opened for writing");
}

TraceWriter::TraceWriter(const Scene& scene, std::ostream& out)
    : scene_(scene), out_(&out), name_("trace") {}

TraceWriter::~TraceWriter() {
    Flush();
}

std::string TraceWriter::Id(ObjectId id) {
    return std::to_string(id.index) + ":" + std::to_string(id.generation);
}

void TraceWriter::Write(uint64_t frame, std::string_view ev,
                        std::initializer_list<TraceField> fields) {
    // failed_ is never reset, which keeps the failure message to a single log line.
    if (failed_) return;
    TraceLine line(line_, frame, ev);
    for (const TraceField& field : fields)
        line.Add(field.name, field.value);
    // The hook must add through the line it is given. Calling Event from it would clear line_,
    // which this line is still being built in.
    if (extra_) extra_(line);
    line.Finish();
    out_->write(line_.data(), static_cast<std::streamsize>(line_.size()));
    if (!*out_) {
        failed_ = true;
        log::Line("Trace: writing " + name_ + " failed; the rest of the trace is dropped");
    }
}

void TraceWriter::Event(std::string_view ev, std::initializer_list<TraceField> fields) {
    Write(scene_.Frame(), ev, fields);
}

void TraceWriter::Instantiated(Object& root, std::string_view templateName) {
    placed_.insert(Key64(root.Id()));
    // The field holds only a view, so the string needs a name that lives until Event has returned.
    std::string id = Id(root.Id());
    Event("place", {{"id", std::string_view(id)},
                    {"kind", templateName},
                    {"pos", root.Position()},
                    {"scale", root.LossyScale()}});
}

void TraceWriter::Destroyed(Object& object) {
    // Erasing tests and forgets in one step: objects that were never placed return here, and the
    // set doesn't grow with dead ones.
    if (placed_.erase(Key64(object.Id())) == 0) return;
    std::string id = Id(object.Id());
    Event("destroy", {{"id", std::string_view(id)}});
}

void TraceWriter::Contact(Object& a, Object& b) {
    // With exactly one reporting side the other is the touched object. If a reports and b doesn't,
    // the line carries b's tag and id.
    bool aReports = ReportsContacts(a), bReports = ReportsContacts(b);
    std::string idA = Id(a.Id()), idB = Id(b.Id());
    if (aReports != bReports) {
        Object& touched = aReports ? b : a;
        std::string_view id = aReports ? idB : idA;
        Event("contact", {{"tag", std::string_view(touched.Tag())}, {"id", id}});
        return;
    }
    Event("contact", {{"tag", std::string_view(a.Tag())},
                      {"id", std::string_view(idA)},
                      {"tag2", std::string_view(b.Tag())},
                      {"id2", std::string_view(idB)}});
}

void TraceWriter::Tap(uint64_t frame, Vec2 screen) {
    // Uses the caller's frame, not scene_.Frame() as Event does, since the input may belong to a
    // frame that hasn't begun.
    Write(frame, "tap",
          {{"x", static_cast<double>(screen.x)}, {"y", static_cast<double>(screen.y)}});
}

void TraceWriter::KeyDown(uint64_t frame, Key key) {
    Write(frame, "key", {{"key", InputScript::KeyName(key)}});
}

void TraceWriter::Save(std::string_view key, const TraceValue& value) {
    Event("save", {{"key", key}, {"value", value}});
}

void TraceWriter::TimeScale(float scale) {
    Event("timescale", {{"value", static_cast<double>(scale)}});
}

bool TraceWriter::Flush() {
    // Stream buffering can hide an error from Write until this point, so the failure is recorded
    // and logged here as well.
    if (!failed_ && !out_->flush()) {
        failed_ = true;
        log::Line("Trace: writing " + name_ + " failed; the rest of the trace is dropped");
    }
    return !failed_;
}

} // namespace engine
