#include "platform/core/scene.h"
#include "platform/view/camera.h"
#include "platform/view/drawable.h"
#include "platform/view/label.h"

namespace engine {

namespace {

void CollectCameras(Scene& scene, DrawList& list) {
    if (Camera* world = Camera::Main(scene); world && world->IsActiveAndEnabled()) {
        list.world = world->View();
    }
    if (Camera* ui = Camera::Ui(scene); ui && ui->IsActiveAndEnabled()) list.ui = ui->View();
}

} // namespace

void CollectDrawList(Scene& scene, DrawList& list) {
    list.Clear();
    CollectCameras(scene, list);
    list.sky.enabled = false;
    for (Object* o : scene.Objects()) {
        if (!o->IsLive()) continue;
        for (auto& b : o->Behaviours()) {
            if (!b->IsEnabled()) continue;
            if (auto* d = dynamic_cast<const Drawable*>(b.get())) d->AppendTo(list);
        }
    }
    scene.Service<ScreenOverlays>().AppendTo(list);
}

void CollectEveryLabel(Scene& scene, DrawList& list) {
    list.Clear();
    CollectCameras(scene, list);
    for (Object* o : scene.Objects()) {
        if (o->IsDestroyPending()) continue;
        for (auto& b : o->Behaviours()) {
            if (auto* label = dynamic_cast<const Label*>(b.get())) label->AppendAlways(list);
        }
    }
}

} // namespace engine
