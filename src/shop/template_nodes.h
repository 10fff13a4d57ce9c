#pragma once
// Small helpers for building the shop's templates and screen in code: the builds that attach a
// renderer or a label to a node (nodes themselves come from engine::Node).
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

using engine::Node;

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
