#include "platform/core/scene.h"
#include "platform/view/camera.h"
#include "platform/view/drawable.h"

namespace engine {

void CollectDrawList(Scene& scene, DrawList& list) {
    list.Clear();
    if (Camera* world = Camera::Main(scene); world && world->IsActiveAndEnabled()) {
        list.world = world->View();
    }
    if (Camera* ui = Camera::Ui(scene); ui && ui->IsActiveAndEnabled()) list.ui = ui->View();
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

} // namespace engine
