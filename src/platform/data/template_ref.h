#pragma once
// A reference from scene data to a template, by name; the loader checks at load that the
// template exists in the scene data.
#include "platform/core/scene.h"

#include <string>

namespace engine {

class TemplateRef {
public:
    TemplateRef() = default;
    explicit TemplateRef(std::string name) : name_(std::move(name)) {}

    bool IsSet() const { return !name_.empty(); }
    const std::string& Name() const { return name_; }
    // The template, or nullptr for an optional reference left out. A checked reference is
    // never null once the scene is loaded.
    const Template* Get(const Scene& scene) const {
        return IsSet() ? scene.FindTemplate(name_) : nullptr;
    }

private:
    std::string name_;
};

} // namespace engine
