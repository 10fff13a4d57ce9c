#pragma once
// Small helpers for building the shop's templates and screen in code: a node of a template, and
// the builds that attach a renderer or a label to it.
#include "platform/core/scene.h"
#include "platform/view/label.h"
#include "platform/view/material.h"
#include "platform/view/mesh_renderer.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace game::shopscene {

using Build = std::function<void(engine::Object& self, engine::Object& root)>;

inline engine::TemplateNode Node(std::string name, engine::Vec3 position, engine::Vec3 scale,
                                 std::vector<Build> build = {},
                                 std::vector<engine::TemplateNode> children = {}) {
    engine::TemplateNode node;
    node.name = std::move(name);
    node.position = position;
    node.scale = scale;
    node.build = std::move(build);
    node.children = std::move(children);
    return node;
}

// A renderer with its own material of that colour.
inline Build Mesh(engine::MeshKind kind, engine::Color color,
                  engine::RenderPass pass = engine::RenderPass::World, engine::Vec3 offset = {}) {
    return [=](engine::Object& self, engine::Object&) {
        auto material = std::make_shared<engine::Material>();
        material->SetColor(color);
        self.Add<engine::MeshRenderer>(kind, std::move(material), pass).SetOffset(offset);
    };
}

inline Build Text(std::string text, float size, engine::Color color,
                  engine::TextAlign align = engine::TextAlign::Center) {
    return [=](engine::Object& self, engine::Object&) {
        self.Add<engine::Label>(text, size, color).SetAlign(align);
    };
}

} // namespace game::shopscene
