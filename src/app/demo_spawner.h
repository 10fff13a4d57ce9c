#pragma once
// Demo scene only, until the game's scene data replaces it: drops an instance of a template at
// a random x every `interval` seconds of game time, and one at the tapped x at every tap, so the
// headless runner has objects to place, touch and destroy. Exposes the handler "Spawn" (a random
// x) for button bindings.
//
// Scene data: { "type": "DemoSpawner", "template": "Crate", "interval": 0.5, "spread": 4,
//               "height": 6 }   (template required; the rest are the defaults)
#include "platform/core/behaviour.h"
#include "platform/core/routine.h"
#include "platform/data/component_registry.h"
#include "platform/data/template_ref.h"

namespace app {

class DemoSpawner final : public engine::Behaviour {
public:
    static void Register(engine::ComponentRegistry& registry);

    DemoSpawner(engine::TemplateRef crate, float interval, float spread, float height);

    void FirstRun() override;
    void FrameStep() override;
    // Drops one instance at world x.
    void Spawn(float x);

private:
    engine::Routine DropEvery();

    engine::TemplateRef crate_;
    float interval_;
    float spread_;
    float height_;
};

} // namespace app
