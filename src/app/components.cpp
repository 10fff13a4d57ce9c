#include "app/components.h"

#include "app/demo_fall.h"
#include "app/demo_spawner.h"
#include "effects/register_effects.h"
#include "menus/register_menus.h"
#include "platform/data/core_components.h"
#include "platform/view/view_components.h"
#include "shop/register_shop.h"

namespace app {

void RegisterComponents(engine::ComponentRegistry& registry) {
    engine::RegisterCoreComponents(registry);
    engine::RegisterViewComponents(registry);
    game::RegisterEffects(registry);
    game::RegisterMenus(registry);
    game::RegisterShop(registry);
    DemoSpawner::Register(registry);
    DemoFall::Register(registry);
}

} // namespace app
