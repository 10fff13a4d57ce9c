#pragma once
// One frame's picture as plain data: the cameras, the sky and every box, sphere, sprite, label,
// line strip and particle to draw. Game code fills it; Renderer draws it. Nothing here needs a
// graphics context, so a headless run can fill and inspect the same list.
//
// Keep one DrawList alive and Clear() it every frame: its lists keep their storage, so a steady
// frame allocates nothing.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/camera_view.h"
#include "platform/render/reused_list.h"

namespace engine {

// The world pass draws through DrawList::world with depth; the UI pass then draws through
// DrawList::ui over it, with its own depth (nearer UI items cover farther ones). The overlay pass
// draws last, through DrawList::ui as well and with a depth of its own: a modal layer (a popup's
// glass and card, a full-screen promotion) that lies over every sprite and label of the UI pass
// whatever their depth, so translucent glass there dims the UI's labels as it dims its sprites.
enum class RenderPass { World, Ui, Overlay };

// True for the passes drawn through DrawList::ui.
inline bool ThroughUiCamera(RenderPass pass) {
    return pass != RenderPass::World;
}

// Unit shapes: a cube of side 1 centred on its origin, a sphere of diameter 1 centred on its
// origin, and a square sprite of side 1 in the local x-y plane facing -z. A pivot elsewhere is
// part of the model matrix.
enum class MeshKind { Box, Sphere, Sprite };

// The outline of a sprite inside its unit square, every length a fraction of the sprite's shorter
// side as it is scaled: `cornerRadius` rounds the corners (0.5 makes a pill, or a disc on a
// square), `softness` fades the shape out over that distance inside its edge (a soft shadow),
// and `ring` above 0 keeps only a band of that width along the edge. Edges are anti-aliased.
struct SpriteShape {
    float cornerRadius = 0;
    float softness = 0;
    float ring = 0;

    bool IsPlain() const { return cornerRadius <= 0 && softness <= 0 && ring <= 0; }
};

// Boxes and spheres are lit by the frame's light; sprites are unlit. A colour with alpha below 1
// is blended and drawn after the opaque items of its pass, farthest first. An opaque sprite with
// a shape that is not plain is blended at its edge only, drawn farthest first between the two,
// and hides what lies behind it as an opaque item does.
struct MeshInstance {
    MeshKind kind = MeshKind::Box;
    RenderPass pass = RenderPass::World;
    Mat4 model;
    Color color;
    SpriteShape shape; // sprites only
};

enum class TextAlign { Left, Center, Right };
enum class TextBaseline { Top, Middle, Bottom };

// A text label. In label space x is to the right and y up, and `size` is the font size (the em)
// in label units: capitals stand about 0.73 of it tall and lines sit about 1.17 of it apart.
// The anchor point picked by align (left end, centre or right end of each line) and baseline
// (top, middle or bottom of the whole block of lines) sits at the label's origin, which `model`
// places in the pass's world. Lines break at '\n'; text is UTF-8. Text is drawn after every
// mesh of its pass, so a sprite never covers a label of the same pass unless it is opaque and
// nearer (depth hides the label); a label lies under every item of a later pass.
//
// `maxWidth` above 0 shrinks the whole label evenly so its widest line is no wider than that (in
// label units). `outline` above 0 draws the glyphs first in `outlineColor`, grown by that much
// (a fraction of the size, not shrunk with the text) in every direction and moved by
// `outlineOffset` (fractions of the size; a downward offset makes it a drop shadow); the outline
// fades with the label's alpha.
struct TextItem {
    std::string text;
    Color color;
    float size = 1;
    TextAlign align = TextAlign::Center;
    TextBaseline baseline = TextBaseline::Middle;
    RenderPass pass = RenderPass::Ui;
    Mat4 model;
    float maxWidth = 0;
    float outline = 0;
    Color outlineColor{0, 0, 0, 1};
    Vec2 outlineOffset;
};

struct LinePoint {
    Vec3 position;
    float width = 0.1f; // world units, across the strip
    Color color;
};

// A polyline in world space drawn as a flat ribbon facing the camera, with width and colour
// interpolated between points. Fewer than two points draw nothing.
struct LineStripItem {
    std::vector<LinePoint> points;
};

// A round, soft-edged particle facing the camera, `size` world units across.
struct ParticleItem {
    Vec3 position;
    float size = 0.1f;
    Color color;
};

// A full-screen vertical gradient drawn behind the world: bottom colour at the bottom edge, top
// at the top edge, through `middle` at mid-height when it is set.
struct SkyGradient {
    bool enabled = false;
    Color bottom;
    Color top;
    std::optional<Color> middle;
};

// One directional light plus ambient light for boxes and spheres: a face lit head-on shows
// colour * (ambient + light colour); a face turned away shows colour * ambient.
struct DirectionalLight {
    Vec3 direction{0.3f, -1.0f, 0.5f}; // the way the light travels, in world space
    Color color{0.55f, 0.55f, 0.55f, 1};
    Color ambient{0.5f, 0.5f, 0.5f, 1};
};

struct DrawList {
    CameraView world;
    CameraView ui = CameraView::Orthographic(5);
    SkyGradient sky;
    DirectionalLight light;
    ReusedList<MeshInstance> meshes;
    ReusedList<TextItem> texts;
    ReusedList<LineStripItem> lines;    // world pass
    ReusedList<ParticleItem> particles; // world pass

    // Empties every list, keeping their storage; cameras, sky and light stay as they were.
    void Clear() {
        meshes.Clear();
        texts.Clear();
        lines.Clear();
        particles.Clear();
    }
};

} // namespace engine
