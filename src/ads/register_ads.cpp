/*
 * Registers a builder under the scene-data name "AdController"; it ignores the fields and adds the
 * behaviour to the object being built.
 */
#include "ads/register_ads.h"

#include "ads/ad_controller.h"
#include "platform/data/fields.h"

namespace game {

void RegisterAds(engine::ComponentRegistry& registry) {
    registry.Add("AdController", [](const engine::Fields&) -> engine::ComponentBuild {
        return [](engine::Object& self, engine::Object&) { self.Add<AdController>(); };
    });
}

} // namespace game
