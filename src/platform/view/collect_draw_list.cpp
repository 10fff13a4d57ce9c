/*
 * Builds the frame's draw list, and a second, wider list of label texts for preparing glyphs. Both
 * clear the list and copy in the views of the active cameras, then walk the objects and let
 * matching behaviours append their own items. The frame walk takes live objects and enabled
 * behaviours; the label walk passes over only objects awaiting destruction, then goes on to the
 * labels of templates.
 */
#include "platform/core/scene.h"
#include "platform/view/camera.h"
#include "platform/view/drawable.h"
#include "platform/view/label.h"

#include <vector>

namespace engine {

namespace {

void CollectCameras(Scene& scene, DrawList& list) {
    if (Camera* world = Camera::Main(scene); world && world->IsActiveAndEnabled()) {
        list.world = world->View();
    }
    if (Camera* ui = Camera::Ui(scene); ui && ui->IsActiveAndEnabled()) list.ui = ui->View();
}

// The world matrix of `o` with every scale of nothing on the way to the root taken as one: an
// object shrunk to nothing is there to pop in to its full size.
Mat4 UnshrunkLocalToWorld(const Object& o, bool& shrunk) {
    // Only a scale of zero on all three axes is replaced; (0, 1, 1) stays as it is. The flag is
    // set but never cleared here, so the caller must start it at false.
    Vec3 scale = o.LocalScale();
    if (scale.x == 0 && scale.y == 0 && scale.z == 0) {
        scale = {1, 1, 1};
        shrunk = true;
    }
    const Mat4 local = Mat4::Trs(o.LocalPosition(), o.LocalRotation(), scale);
    return o.Parent() ? UnshrunkLocalToWorld(*o.Parent(), shrunk) * local : local;
}

} // namespace

void CollectDrawList(Scene& scene, DrawList& list) {
    list.Clear();
    CollectCameras(scene, list);
    // Stays off unless an enabled Sky in the walk below sets it; the last one met wins.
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
            auto* label = dynamic_cast<const Label*>(b.get());
            if (!label) continue;
            label->AppendAlways(list);
            // A label shrunk to nothing waits to pop in: it is prepared at its full size.
            bool shrunk = false;
            const Mat4 world = UnshrunkLocalToWorld(*o, shrunk);
            // The item just appended has the zero scale in its matrix, so the matrix is rebuilt,
            // offset included. This must come before the later texts, which copy it.
            if (shrunk)
                list.texts[list.texts.size() - 1].model =
                    world * Mat4::Trs(label->Offset(), Quat{}, {1, 1, 1});
            for (const std::string& text : label->LaterTexts()) {
                // Taken by value, since AddSlot() changes the list it is read from.
                TextItem later = list.texts[list.texts.size() - 1];
                later.text = text;
                list.texts.AddSlot() = std::move(later);
            }
        }
    }
    const auto& placements = scene.Service<TemplateLabels>().Placements();
    if (placements.empty()) return;
    Scene copies;
    for (const TemplateLabels::Placement& p : placements) {
        Object& holder = copies.Create("holder");
        // Done before Instantiate, so the copy is never under an active parent.
        holder.SetActive(false);
        Object& root = copies.Instantiate(*p.source, {}, Quat{}, &holder);
        const std::size_t first = list.texts.size();
        std::vector<Object*> tree{&root};
        // The vector grows while it is walked, so the loop goes by index; a push_back could
        // invalidate iterators.
        for (std::size_t i = 0; i < tree.size(); ++i) {
            for (auto& b : tree[i]->Behaviours()) {
                if (auto* label = dynamic_cast<const Label*>(b.get())) label->AppendAlways(list);
            }
            for (Object* child : tree[i]->Children())
                tree.push_back(child);
        }
        // Moves just the items this copy added from its own scene to the placement; those before
        // `first` are already in place.
        for (std::size_t i = first; i < list.texts.size(); ++i)
            list.texts[i].model = p.rootToWorld * list.texts[i].model;
    }
}

} // namespace engine
