/*
 * Checks what a scene becomes when it is collected for drawing. Tests build objects through a
 * shared fixture, collect them into its DrawList and compare the entries with what was set up.
 * CollectDrawList gives what the current frame shows, while CollectEveryLabel also lists hidden
 * labels and later texts. Particles are emitted by running frames, not by collecting, so tests
 * that need them step the scene with the fixed clock first. The last two tests watch the effects
 * directly, without a draw list.
 */
#include "platform/core/scene.h"
#include "platform/view/camera.h"
#include "platform/view/label.h"
#include "platform/view/line_strip.h"
#include "platform/view/mesh_renderer.h"
#include "platform/view/particle_effect.h"
#include "platform/view/sky.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct ViewFixture : ::testing::Test {
    Scene scene;
    FixedClock clock{1.0 / 60};
    DrawList list;
    // Members initialise in declaration order, so scene has to stay above this reference, which is
    // obtained from it.
    MaterialLibrary& materials = scene.Service<MaterialLibrary>();

    MeshRenderer& Box(const char* name, const char* material) {
        return scene.Create(name).Add<MeshRenderer>(MeshKind::Box, materials.Get(material));
    }
};

TEST_F(ViewFixture, OneSharedMaterialChangeRepaintsEveryRendererThatUsesIt) {
    Box("a", "floor");
    Box("b", "floor");
    MeshRenderer& own = Box("c", "floor");
    // Asking for the instance gives "c" a material of its own, so the later change to the shared
    // "floor" no longer reaches it.
    own.InstanceMaterial()->SetColor({0, 0, 1, 1});
    materials.Get("floor")->SetColor({1, 0, 0, 1});
    CollectDrawList(scene, list);
    ASSERT_EQ(list.meshes.size(), 3u);
    // The indices rely on meshes being listed in the order their objects were created.
    EXPECT_EQ(list.meshes[0].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(list.meshes[1].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(list.meshes[2].color, (Color{0, 0, 1, 1})); // its own instance is untouched
}

TEST_F(ViewFixture, OnlyLiveEnabledComponentsAreDrawn) {
    Box("shown", "m");
    Box("hidden", "m").object().SetActive(false);
    Box("off", "m").SetEnabled(false);
    Object& doomed = Box("doomed", "m").object();
    // No frame runs between Destroy and the collecting, so a doomed object has to drop out of the
    // list at once.
    scene.Destroy(doomed);
    CollectDrawList(scene, list);
    EXPECT_EQ(list.meshes.size(), 1u);
}

TEST_F(ViewFixture, OffsetMovesTheShapeWithinItsObject) {
    MeshRenderer& tile = Box("tile", "floor");
    tile.SetOffset({0, 0, 0.5f}); // pivot at the near end
    tile.object().SetLocalScale({1, 1, 10});
    tile.object().SetPosition({0, 0, 3});
    CollectDrawList(scene, list);
    Vec3 centre = list.meshes[0].model.TransformPoint({0, 0, 0});
    // The offset is scaled with the object and then moved: 0.5 * 10 + 3 = 8. Without the offset
    // the centre would stay at 3.
    EXPECT_NEAR(centre.z, 8, 1e-5);
}

TEST_F(ViewFixture, CamerasSkyLabelsStripsAndParticlesAreCollected) {
    Object& cam = scene.Create("cam");
    cam.SetPosition({0, 13, -10});
    CameraView params;
    params.background = {0.1f, 0.2f, 0.3f, 1};
    cam.Add<Camera>(CameraRole::World, params);
    cam.Add<Sky>(Color{0, 0, 0, 1}, Color{1, 1, 1, 1});
    scene.Create("score").Add<Label>("12", 1.0f, Color{1, 1, 1, 1});
    // A label with an empty text yields no entry, which is why one text is expected below and not
    // two.
    scene.Create("empty").Add<Label>("", 1.0f, Color{1, 1, 1, 1});
    LineStrip& strip = scene.Create("trail").Add<LineStrip>();
    strip.Points() = {{{0, 0, 0}, 0.2f, {}}, {{0, 0, 1}, 0.1f, {}}};
    ParticleSettings burst;
    burst.burst = 5;
    // With no steady rate the burst is the sole source, so the particle count is exactly 5.
    burst.rate = 0;
    scene.Create("sparks").Add<ParticleEffect>(burst);
    scene.RunFrame(clock); // first run plays; the frame step emits the burst
    CollectDrawList(scene, list);
    EXPECT_EQ(list.world.background, params.background);
    EXPECT_EQ(list.world.position, (Vec3{0, 13, -10}));
    EXPECT_TRUE(list.sky.enabled);
    ASSERT_EQ(list.texts.size(), 1u);
    EXPECT_EQ(list.texts[0].text, "12");
    EXPECT_EQ(list.lines.size(), 1u);
    EXPECT_EQ(list.particles.size(), 5u);
    EXPECT_EQ(Camera::Main(scene), cam.Get<Camera>());
}

// Every label, and each text it may be given later, is listed for preparing glyphs: where and
// as large as the label shows, a hidden or shrunk one at its full size.
TEST_F(ViewFixture, EveryLabelIsListedWithItsLaterTextsAtItsPlaceAndFullSize) {
    Object& message = scene.Create("message");
    message.SetPosition({2, 3, 0});
    message.SetLocalScale({0, 0, 0}); // waits to pop in
    Label& label = message.Add<Label>("HALF WAY", 0.5f, Color{1, 1, 1, 1});
    label.SetLaterTexts({"GREAT!", "AMAZING!"});
    scene.Create("hidden").Add<Label>("GO", 1.0f, Color{1, 1, 1, 1}).object().SetActive(false);
    CollectEveryLabel(scene, list);
    // Three entries for "message", its own text and two later ones, plus one for the inactive "GO"
    // label.
    ASSERT_EQ(list.texts.size(), 4u);
    const char* expected[] = {"HALF WAY", "GREAT!", "AMAZING!"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_EQ(list.texts[i].text, expected[i]);
        EXPECT_EQ(list.texts[i].size, 0.5f);
        // At full size the local point (1, 0, 0) lands at 2 + 1 = 3 on x. With the object's zero
        // scale it would collapse onto the position (2, 3, 0).
        EXPECT_EQ(list.texts[i].model.TransformPoint({1, 0, 0}), (Vec3{3, 3, 0})); // unshrunk
    }
    EXPECT_EQ(list.texts[3].text, "GO");
    CollectDrawList(scene, list); // what the frame draws: the label's own text, shrunk
    // The same list held four texts a moment ago, so collecting replaces the old contents instead
    // of adding to them.
    ASSERT_EQ(list.texts.size(), 1u);
    EXPECT_EQ(list.texts[0].text, "HALF WAY");
}

TEST_F(ViewFixture, ParticlesFadeOutAndStopFreezesEmission) {
    ParticleSettings s;
    s.rate = 60;
    s.lifetime = 0.5f;
    ParticleEffect& fx = scene.Create("fx").Add<ParticleEffect>(s);
    for (int i = 0; i < 30; ++i)
        scene.RunFrame(clock);
    // 30 frames of 1/60 s at 60 particles per second come to about 30 births, so 10 leaves a wide
    // margin for particles that have already died.
    EXPECT_GT(fx.AliveCount(), 10);
    fx.Stop();
    for (int i = 0; i < 60; ++i)
        scene.RunFrame(clock); // longer than the longest life
    // Stop ends emission but lets living particles age. 60 frames are a full second, twice the
    // lifetime of 0.5 s.
    EXPECT_EQ(fx.AliveCount(), 0);
    fx.Play();
    fx.Pause();
    // Counted after Pause; 30 more frames may then neither add nor remove a particle.
    int frozen = fx.AliveCount();
    for (int i = 0; i < 30; ++i)
        scene.RunFrame(clock);
    EXPECT_EQ(fx.AliveCount(), frozen);
}

TEST_F(ViewFixture, EffectsNeverDrawFromTheScenesSeededSource) {
    // Relies on a new scene's source starting like Random(1). A single draw taken by the effect
    // would shift the sequence and make the next values differ.
    Random reference(1);
    ParticleSettings s;
    s.burst = 50;
    scene.Create("fx").Add<ParticleEffect>(s);
    for (int i = 0; i < 10; ++i)
        scene.RunFrame(clock);
    EXPECT_EQ(scene.random().Draw(1000), reference.Draw(1000));
}

} // namespace
} // namespace engine
