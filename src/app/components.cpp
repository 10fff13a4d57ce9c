#include "app/components.h"

#include "app/demo_fall.h"
#include "app/demo_spawner.h"
#include "platform/data/core_components.h"

namespace app {

void RegisterComponents(engine::ComponentRegistry& registry) {
    engine::RegisterCoreComponents(registry);
    DemoSpawner::Register(registry);
    DemoFall::Register(registry);
}

} // namespace app
