#pragma once
// Materials: named colour properties shared by every renderer that uses them, so one change
// repaints them all. A renderer can also take its own instance (a copy it alone uses), as the
// ball does for its power-level colour.
#include "platform/core/math.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Material {
public:
    static constexpr std::string_view kMainColor = "_Color";

    explicit Material(std::string name = {}) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    // The named colour, or white if the material has no such property.
    Color GetColor(std::string_view property = kMainColor) const;
    void SetColor(std::string_view property, Color color);
    void SetColor(Color color) { SetColor(kMainColor, color); }
    bool HasProperty(std::string_view property) const { return colors_.contains(property); }

private:
    std::string name_;
    std::map<std::string, Color, std::less<>> colors_;
};

// The scene's shared materials by name (`scene.Service<MaterialLibrary>()`).
class MaterialLibrary {
public:
    // The material of that name, made (white) on first use.
    std::shared_ptr<Material> Get(std::string_view name);
    std::shared_ptr<Material> Find(std::string_view name) const;

private:
    std::map<std::string, std::shared_ptr<Material>, std::less<>> materials_;
};

} // namespace engine
