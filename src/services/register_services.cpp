/*
 * Registers a two-step builder: the outer lambda receives the fields and ignores them, the inner
 * one attaches the component to its object.
 */
#include "services/register_services.h"

#include "platform/data/fields.h"
#include "services/attribution_starter.h"

namespace game {

void RegisterServices(engine::ComponentRegistry& registry) {
    registry.Add("AttributionStarter", [](const engine::Fields&) -> engine::ComponentBuild {
        return [](engine::Object& self, engine::Object&) { self.Add<AttributionStarter>(); };
    });
}

} // namespace game
