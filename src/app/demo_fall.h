#pragma once
// Demo scene only: falls at the tuning value "demoFallSpeed" (units per second of game time,
// default 6) and destroys its object when it touches an object tagged "Floor".
//
// Scene data: { "type": "DemoFall" } (no fields).
#include "platform/core/behaviour.h"
#include "platform/data/component_registry.h"

namespace app {

class DemoFall final : public engine::Behaviour {
public:
    static void Register(engine::ComponentRegistry& registry);

    void FirstRun() override;
    void FrameStep() override;
    void OnContact(engine::Object& other) override;

private:
    float speed_ = 0;
};

} // namespace app
