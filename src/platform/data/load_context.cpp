/*
 * Records what a load has defined, opened and read, and throws when a name is defined twice or a
 * key was left unread. Objects and members are known by address, so the JSON documents must stay
 * alive and unchanged until the last check.
 */
#include "platform/data/load_context.h"

#include "platform/data/json_document.h"
#include "platform/data/load_error.h"

namespace engine {

// A deque does not move its strings when it grows, so views returned earlier stay valid.
std::string_view LoadContext::AddFile(std::string name) {
    files_.push_back(std::move(name));
    return files_.back();
}

// An object opened again keeps its first place and is checked once.
void LoadContext::Open(const nlohmann::json& object, const Where& where) {
    if (openedObjects_.insert(&object).second) opened_.push_back({&object, where});
}

void LoadContext::CheckAllRead() const {
    for (const Opened& o : opened_) {
        for (auto& [key, value] : o.object->items()) {
            // Objects never opened are not searched: a member marked read passes with all it
            // holds.
            if (!read_.contains(&value))
                Fail({o.where.file, JsonDocument::Child(o.where.path, key)}, "unknown field");
        }
    }
}

void LoadContext::AddTemplateName(const std::string& name, const Where& where) {
    // `emplace` leaves an existing entry alone, so `it` names the first definition.
    auto [it, added] = templates_.emplace(name, where);
    if (!added)
        Fail(where,
             "template \"" + name + "\" is already defined in " + std::string(it->second.file));
}

void LoadContext::AddSection(const std::string& name, const nlohmann::json& value,
                             const Where& where) {
    auto [it, added] = sections_.emplace(name, Section{&value, where});
    if (!added)
        Fail(where, "data section \"" + name + "\" is already defined in " +
                        std::string(it->second.where.file));
}

const LoadContext::Section* LoadContext::FindSection(std::string_view name) const {
    auto it = sections_.find(name);
    return it == sections_.end() ? nullptr : &it->second;
}

void LoadContext::Fail(const Where& where, std::string_view message) {
    throw LoadError(JsonDocument::Message(where.file, where.path, message));
}

} // namespace engine
