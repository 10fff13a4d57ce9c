/*
 * Fills one registry by handing it to each module's register function in turn, the engine's first,
 * so a new module's types need a call here.
 */
#include "app/components.h"

#include "effects/register_effects.h"
#include "menus/register_menus.h"
#include "platform/data/core_components.h"
#include "platform/view/view_components.h"
#include "run/register_run.h"
#include "shop/register_shop.h"

namespace app {

void RegisterComponents(engine::ComponentRegistry& registry) {
    engine::RegisterCoreComponents(registry);
    engine::RegisterViewComponents(registry);
    game::RegisterEffects(registry);
    game::RegisterRun(registry);
    game::RegisterMenus(registry);
    game::RegisterShop(registry);
}

} // namespace app
