#pragma once
// One parsed scene-data node: what to make (name, tag, activity, local transform), the builds of
// its components, and its children. A template keeps its plan to run the builds of every
// instance; the scene's plans run once at load.
#include "platform/core/math.h"
#include "platform/core/scene.h"
#include "platform/data/component_registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct NodePlan {
    struct Build {
        BuildPass pass;
        ComponentBuild build;
    };

    std::string name;
    std::string tag;
    bool active = true;
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    std::vector<Build> builds;
    std::vector<NodePlan> children;

    // Runs the builds of `pass` for `object` (made from this plan) and then, depth first, for
    // its descendants, pairing plan children with object children by position.
    void RunPass(BuildPass pass, Object& object, Object& root) const;
    // The node at a path of names below this one ("." is this node); nullptr if none.
    const NodePlan* FindPath(std::string_view path) const;
    // The template tree of this plan, without builds.
    TemplateNode ToTemplateNode() const;
};

} // namespace engine
