#pragma once
// The component types scene data may name, each with the function that reads its fields.
//
// A parser reads the component's fields through `Fields` (every key it leaves unread is an
// "unknown field" error) and returns the build: the function that attaches the component to an
// object once the whole tree of that object exists. Parsing happens once at load; a template's
// builds run at every instantiation.
//
// Build order, for one tree (one template instance, or the whole scene at load):
// - every build of `BuildPass::Parts` types first (colliders, renderers, labels, materials:
//   components that others point to), in node order (depth first) and listed order;
// - then every build of `BuildPass::Behaviours` types, in the same order.
// So a behaviour's build can resolve a reference and find the parts of the referenced object
// with `Get<T>()`; other behaviours of the tree are there by the time any creation step runs.
#include "platform/core/object.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Fields;

using ComponentBuild = std::function<void(Object& self, Object& root)>;
using ComponentParser = std::function<ComponentBuild(const Fields& fields)>;

enum class BuildPass : uint8_t { Parts, Behaviours };

class ComponentRegistry {
public:
    struct Entry {
        ComponentParser parse;
        BuildPass pass;
    };

    // Registers `type`. NOTE: registering a name twice is a programming error and throws
    // std::logic_error, so two modules cannot silently replace each other's types.
    void Add(std::string type, ComponentParser parse, BuildPass pass = BuildPass::Behaviours);
    // The entry of `type`, or nullptr.
    const Entry* Find(std::string_view type) const;

private:
    std::map<std::string, Entry, std::less<>> entries_;
};

} // namespace engine
