/*
 * Keeps component types by name: `Add` refuses a name already present before it moves anything in,
 * and `Find` hands out a pointer into the map that later additions leave valid.
 */
#include "platform/data/component_registry.h"

#include <stdexcept>

namespace engine {

void ComponentRegistry::Add(std::string type, ComponentParser parse, BuildPass pass) {
    if (entries_.contains(type)) throw std::logic_error("component type registered twice: " + type);
    entries_.emplace(std::move(type), Entry{std::move(parse), pass});
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view type) const {
    auto it = entries_.find(type);
    return it == entries_.end() ? nullptr : &it->second;
}

} // namespace engine
