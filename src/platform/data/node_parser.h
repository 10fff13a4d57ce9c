#pragma once
// Reads one node of scene data (an object or a template node) into a `NodePlan`:
//   { "name": "Ball", "tag": "Player", "active": true,
//     "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": 1 or [1, 2, 1],
//     "components": [ { "type": "SphereCollider", "radius": 0.5 } ],
//     "children": [ ...nodes... ] }
// Only "name" is required (a template's root defaults to the template's name). Rotation is in
// Euler degrees. Names are non-empty, contain no "/", and are unique among siblings, so every
// object has one path.
#include "platform/data/component_registry.h"
#include "platform/data/fields.h"
#include "platform/data/node_plan.h"

#include <string_view>
#include <vector>

namespace engine {

class NodeParser {
public:
    explicit NodeParser(const ComponentRegistry& registry) : registry_(registry) {}

    // `defaultName` empty: the name is required.
    NodePlan Parse(const Fields& node, std::string_view defaultName) const;
    // A list of sibling nodes, with their names checked to be unique.
    std::vector<NodePlan> ParseSiblings(const std::vector<Fields>& nodes) const;

private:
    NodePlan::Build ParseComponent(const Fields& component) const;

    const ComponentRegistry& registry_;
};

} // namespace engine
