/*
 * Drops template instances from a fixed height by three routes that meet in Spawn: an endless
 * timed routine, a tap and the exposed handler. The parsed fields are captured by value and passed
 * to the constructor when the component is built.
 */
#include "app/demo_spawner.h"

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/data/fields.h"

namespace app {

void DemoSpawner::Register(engine::ComponentRegistry& registry) {
    registry.Add("DemoSpawner", [](const engine::Fields& f) -> engine::ComponentBuild {
        engine::TemplateRef crate = f.GetTemplate("template");
        float interval = f.GetFloat("interval", 0.5f);
        float spread = f.GetFloat("spread", 4.0f);
        float height = f.GetFloat("height", 6.0f);
        // DropEvery waits this long between drops, so the loop needs a real gap.
        if (interval <= 0) f.Fail("interval", "must be more than 0");
        return [=](engine::Object& self, engine::Object&) {
            self.Add<DemoSpawner>(crate, interval, spread, height);
        };
    });
}

DemoSpawner::DemoSpawner(engine::TemplateRef crate, float interval, float spread, float height)
    : crate_(std::move(crate)), interval_(interval), spread_(spread), height_(height) {
    Expose("Spawn", [this] { Spawn(random().Range(-spread_, spread_)); });
}

void DemoSpawner::FirstRun() {
    StartRoutine(DropEvery());
}

void DemoSpawner::FrameStep() {
    if (!input().PointerWentDown()) return;
    const engine::Screen& screen = scene().screen();
    float across = screen.width > 0 ? input().PointerPosition().x / screen.width : 0.5f;
    // Maps the screen's width onto -spread to spread: with width 400, spread 4 and a tap at 300,
    // across is 0.75 and x is 2. A zero width gives the middle, x 0.
    Spawn((across * 2 - 1) * spread_);
}

void DemoSpawner::Spawn(float x) {
    if (const engine::Template* t = crate_.Get(scene()))
        scene().Instantiate(*t, {x, height_, 0}, {});
}

engine::Routine DemoSpawner::DropEvery() {
    for (;;) {
        co_await engine::WaitSeconds(interval_);
        Spawn(random().Range(-spread_, spread_));
    }
}

} // namespace app
