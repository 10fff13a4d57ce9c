/*
 * Keeps named colours in a material and named materials in a library; lookups take the string_view
 * as it is, and a key string is built only to add an entry. Materials go out as shared pointers,
 * so a colour set through one holder shows for the others.
 */
#include "platform/view/material.h"

namespace engine {

Color Material::GetColor(std::string_view property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color{} : it->second;
}

void Material::SetColor(std::string_view property, Color color) {
    auto it = colors_.find(property);
    if (it == colors_.end()) {
        colors_.emplace(std::string(property), color);
    } else {
        it->second = color;
    }
}

std::shared_ptr<Material> MaterialLibrary::Get(std::string_view name) {
    auto it = materials_.find(name);
    if (it != materials_.end()) return it->second;
    auto made = std::make_shared<Material>(std::string(name));
    made->SetColor(Color{});
    // The library's own reference keeps the material alive after callers drop theirs.
    materials_.emplace(std::string(name), made);
    return made;
}

std::shared_ptr<Material> MaterialLibrary::Find(std::string_view name) const {
    auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second;
}

} // namespace engine
