/*
 * Turns scene data into plans by recursion: `Parse` reads one node's own fields and hands its
 * "children" to `ParseSiblings`, which calls `Parse` for each. Components are looked up by type in
 * the registry and become builds to run later. No object is created here.
 */
#include "platform/data/node_parser.h"

#include <set>

namespace engine {
namespace {

// The checks also cover a name taken from `defaultName`. "." and "/" are refused because paths use
// them for the node itself and as separator.
std::string ReadName(const Fields& node, std::string_view defaultName) {
    std::string name =
        defaultName.empty() ? node.GetString("name") : node.GetString("name", defaultName);
    if (name.empty() || name == "." || name.find('/') != std::string::npos)
        node.Fail("name", "a name must be non-empty, not \".\" and without \"/\"");
    return name;
}

// A single number scales all axes alike: 2 gives {2, 2, 2}.
Vec3 ReadScale(const Fields& node) {
    std::optional<Fields> scale = node.Find("scale");
    if (!scale) return {1, 1, 1};
    if (scale->IsNumber()) {
        float s = scale->AsFloat();
        return {s, s, s};
    }
    return scale->AsVec3();
}

} // namespace

NodePlan NodeParser::Parse(const Fields& node, std::string_view defaultName) const {
    node.AsObject();
    NodePlan plan;
    plan.name = ReadName(node, defaultName);
    plan.tag = node.GetString("tag", "");
    plan.active = node.GetBool("active", true);
    plan.position = node.GetVec3("position", {});
    plan.rotation = Quat::Euler(node.GetVec3("rotation", {}));
    plan.scale = ReadScale(node);
    for (const Fields& component : node.GetList("components", {}))
        plan.builds.push_back(ParseComponent(component));
    plan.children = ParseSiblings(node.GetList("children", {}));
    return plan;
}

std::vector<NodePlan> NodeParser::ParseSiblings(const std::vector<Fields>& nodes) const {
    std::vector<NodePlan> plans;
    std::set<std::string, std::less<>> names;
    for (const Fields& node : nodes) {
        plans.push_back(Parse(node, {}));
        // `insert` reports false for a name already in the set, so of two siblings named "Ball"
        // the second is blamed.
        if (!names.insert(plans.back().name).second)
            node.Fail("name",
                      "another object beside it is already named \"" + plans.back().name + "\"");
    }
    return plans;
}

NodePlan::Build NodeParser::ParseComponent(const Fields& component) const {
    component.AsObject();
    std::string type = component.GetString("type");
    const ComponentRegistry::Entry* entry = registry_.Find(type);
    if (!entry) component.Fail("type", "unknown component type \"" + type + "\"");
    // The registry entry, not the data, decides in which pass the build runs.
    return {entry->pass, entry->parse(component)};
}

} // namespace engine
