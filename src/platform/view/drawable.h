#pragma once
// Implemented by every scene component that shows something: it appends its part of the
// frame's picture to the draw list.
#include "platform/render/draw_list.h"

#include <memory>
#include <vector>

namespace engine {

class Drawable {
public:
    virtual ~Drawable() = default;
    virtual void AppendTo(DrawList& list) const = 0;
};

// Drawables that belong to no scene object: a device service's own screens over the game (a
// test ad network's banner and full-screen ads). One list per scene
// (`scene.Service<ScreenOverlays>()`); they are appended after every object's drawables, in the
// order added, so with their items nearest the UI camera they cover the game's picture.
// The list holds them weakly: an overlay whose owner has gone is dropped at the next collect.
class ScreenOverlays {
public:
    void Add(std::weak_ptr<const Drawable> drawable) { drawables_.push_back(std::move(drawable)); }
    // Appends every live overlay to `list`, forgetting those that are gone.
    void AppendTo(DrawList& list) {
        std::erase_if(drawables_, [](const auto& d) { return d.expired(); });
        for (const auto& weak : drawables_) {
            if (auto drawable = weak.lock()) drawable->AppendTo(list);
        }
    }

private:
    std::vector<std::weak_ptr<const Drawable>> drawables_;
};

// Fills `list` (cleared first) with every live, enabled drawable of the scene, the cameras and
// the sky, then the scene's screen overlays. Needs no graphics context: headless runs and tests can
// look at what would be drawn.
class Scene;
void CollectDrawList(Scene& scene, DrawList& list);

struct Template;

// Templates whose copies will show labels, each with where a copy's root will sit (its world
// matrix), so that their glyphs can be prepared before any copy exists. One list per scene
// (`scene.Service<TemplateLabels>()`), filled by the code that places the copies.
class TemplateLabels {
public:
    struct Placement {
        const Template* source;
        Mat4 rootToWorld;
    };
    void Add(const Template* source, const Mat4& rootToWorld) {
        if (source) placements_.push_back({source, rootToWorld});
    }
    const std::vector<Placement>& Placements() const { return placements_; }

private:
    std::vector<Placement> placements_;
};

// Fills `list` (cleared first) with the cameras and a text item for every label of the scene,
// shown or not, empty or not (see Label::AppendAlways), one more for each of its later texts
// (Label::LaterTexts), and for every label of the templates in
// the scene's TemplateLabels, where they were said to sit: what the glyph atlas may be asked for.
// NOTE: a template's labels are read from a copy built inactive in a scene of its own, so none of
// its behaviours runs and the game's scene (its objects, ids and observer) is not touched.
void CollectEveryLabel(Scene& scene, DrawList& list);

} // namespace engine
