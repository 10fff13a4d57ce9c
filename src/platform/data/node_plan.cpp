/*
 * Walks a parsed plan tree in three ways: beside a live object tree to run builds, down a path of
 * names, and to copy it into a template tree. All three leave the plan unchanged.
 */
#include "platform/data/node_plan.h"

#include "platform/core/object.h"

namespace engine {

void NodePlan::RunPass(BuildPass pass, Object& object, Object& root) const {
    for (const Build& b : builds) {
        if (b.pass == pass && b.build) b.build(object, root);
    }
    // NOTE: a build may add children of its own; those come after the planned ones.
    const std::vector<Object*>& made = object.Children();
    for (size_t i = 0; i < children.size() && i < made.size(); ++i)
        children[i].RunPass(pass, *made[i], root);
}

const NodePlan* NodePlan::FindPath(std::string_view path) const {
    if (path == ".") return this;
    const NodePlan* node = this;
    // For "Body/Shadow" the first turn finds "Body" and leaves "Shadow"; the second finds
    // "Shadow", has no slash left and empties `path`. A missing name makes `node` null, which also
    // ends the loop.
    while (node && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        const NodePlan* next = nullptr;
        for (const NodePlan& child : node->children) {
            if (child.name == head) next = &child;
        }
        node = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return node;
}

TemplateNode NodePlan::ToTemplateNode() const {
    TemplateNode node{name, tag, active, position, rotation, scale, {}, {}};
    node.children.reserve(children.size());
    for (const NodePlan& child : children)
        node.children.push_back(child.ToTemplateNode());
    return node;
}

} // namespace engine
