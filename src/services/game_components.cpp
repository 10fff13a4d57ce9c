/*
 * Passes one registry through the engine's three registration functions and then the game's six,
 * so one table ends up holding the component names of both.
 */
#include "services/game_components.h"

#include "ads/register_ads.h"
#include "effects/register_effects.h"
#include "menus/register_menus.h"
#include "platform/data/core_components.h"
#include "platform/mobile/register_mobile.h"
#include "platform/view/view_components.h"
#include "run/register_run.h"
#include "services/register_services.h"
#include "shop/register_shop.h"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
    engine::RegisterCoreComponents(registry);
    engine::RegisterViewComponents(registry);
    engine::RegisterMobileComponents(registry);
    // A new type belongs in its module's own function; only a new module needs a call here.
    RegisterEffects(registry);
    RegisterRun(registry);
    RegisterMenus(registry);
    RegisterShop(registry);
    RegisterAds(registry);
    RegisterServices(registry);
}

} // namespace game
