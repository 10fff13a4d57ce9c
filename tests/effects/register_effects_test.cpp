/*
 * Checks that scene JSON reaches the effect components with the right values and that bad JSON is
 * refused with a message giving its place. Each test builds its own registry through
 * EffectsRegistry, hands it to a SceneLoader with an in-memory "main.json", then reads the
 * components back from the scene. Objects can be looked up straight after the load, while
 * templates have to be instantiated before their components can be read. No frame is run, so the
 * values seen are those set at build time.
 */
#include "effects/register_effects.h"

#include "effects/move.h"
#include "effects/plus_one.h"
#include "effects/rotate.h"
#include "effects/trail_script.h"
#include "effects/wait_and_destroy.h"
#include "platform/core/scene.h"
#include "platform/data/load_error.h"
#include "platform/data/scene_loader.h"
#include "platform/view/label.h"
#include "platform/view/line_strip.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace game {
namespace {

// Stand-ins for the view's own scene types, which these effects sit on.
engine::ComponentRegistry EffectsRegistry() {
    engine::ComponentRegistry registry;
    registry.Add(
        "LineStrip",
        [](const engine::Fields&) -> engine::ComponentBuild {
            return [](engine::Object& self, engine::Object&) { self.Add<engine::LineStrip>(); };
        },
        engine::BuildPass::Parts);
    registry.Add(
        "Label",
        [](const engine::Fields&) -> engine::ComponentBuild {
            return [](engine::Object& self, engine::Object&) {
                self.Add<engine::Label>("+1", 1.0f, engine::Color{});
            };
        },
        engine::BuildPass::Parts);
    RegisterEffects(registry);
    return registry;
}

// Every value differs from the defaults checked in the second test, so a field that was silently
// dropped would show. The two colours cover both notations, hex text and an array of numbers.
const char* kScene = R"({
  "objects": [
    {"name": "ball", "components": [
      {"type": "TrailScript", "lifetime": 2, "minimumVertexDistance": 0.25,
       "velocity": [0, 0, 60], "startWidth": 0.8, "endWidth": 0.1,
       "startColor": "#FF8000", "endColor": [1, 0.5, 0, 0]},
      {"type": "LineStrip"},
      {"type": "Rotate", "rotationV3": [0, 90, 0], "enabled": false}]}
  ],
  "templates": {
    "plusOne": {"components": [{"type": "PlusOne", "textL": "Text"}],
                "children": [{"name": "Text", "components": [{"type": "Label"}]}]},
    "landing": {"components": [{"type": "WaitAndDestroy", "waitTime": 0.5}]},
    "streak": {"components": [{"type": "Move", "movementSpeed": 0.75}]}
  }
})";

TEST(RegisterEffects, SceneValuesReachTheBehaviours) {
    engine::Scene scene;
    engine::ComponentRegistry registry = EffectsRegistry();
    engine::SceneLoader(scene, registry).Load({{"main.json", kScene}});

    engine::Object* ball = scene.Find("ball");
    ASSERT_NE(ball, nullptr);
    const auto* trail = ball->Get<TrailScript>();
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->lifetime, 2);
    EXPECT_EQ(trail->minimumVertexDistance, 0.25f);
    EXPECT_EQ(trail->velocity, (engine::Vec3{0, 0, 60}));
    EXPECT_EQ(trail->startWidth, 0.8f);
    EXPECT_EQ(trail->endWidth, 0.1f);
    // Hex 80 is 128, so green is 128/255, about 0.502 and not 0.5. The text gives no alpha, which
    // loads as 1.
    EXPECT_EQ(trail->startColor, (engine::Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(trail->endColor, (engine::Color{1, 0.5f, 0, 0}));
    const auto* rotate = ball->Get<Rotate>();
    ASSERT_NE(rotate, nullptr);
    EXPECT_EQ(rotate->rotationV3, (engine::Vec3{0, 90, 0}));
    EXPECT_FALSE(rotate->IsEnabled());

    engine::Object& plusOne = scene.Instantiate(*scene.FindTemplate("plusOne"), {}, {}, nullptr);
    // The path "Text" leads to the child of this instance, so the pointers themselves are
    // compared.
    EXPECT_EQ(plusOne.Get<PlusOne>()->textL, plusOne.Find("Text")->Get<engine::Label>());
    engine::Object& landing = scene.Instantiate(*scene.FindTemplate("landing"), {}, {});
    EXPECT_EQ(landing.Get<WaitAndDestroy>()->waitTime, 0.5f);
    engine::Object& streak = scene.Instantiate(*scene.FindTemplate("streak"), {}, {});
    EXPECT_EQ(streak.Get<Move>()->movementSpeed, 0.75f);
}

TEST(RegisterEffects, DefaultsWhereTheSceneSetsNothing) {
    engine::Scene scene;
    engine::ComponentRegistry registry = EffectsRegistry();
    engine::SceneLoader(scene, registry)
        .Load({{"main.json", R"({"objects": [{"name": "ball", "components": [
                 {"type": "LineStrip"}, {"type": "TrailScript"}, {"type": "Rotate"}]}]})"}});
    const auto* trail = scene.Find("ball")->Get<TrailScript>();
    EXPECT_EQ(trail->lifetime, 5);
    EXPECT_EQ(trail->minimumVertexDistance, 0.1f);
    EXPECT_EQ(trail->velocity, (engine::Vec3{}));
    EXPECT_TRUE(scene.Find("ball")->Get<Rotate>()->IsEnabled());
}

struct BadCase {
    const char* name;
    const char* component;
    const char* wantMessage;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// Each message starts with the file, then the path to the offending field, counted from 0. The
// wanted text may stop early, as in "expected", which leaves the rest of the wording free.
const BadCase kBadCases[] = {
    {"negative lifetime", R"({"type": "TrailScript", "lifetime": -1})",
     "main.json: /objects/0/components/0/lifetime: cannot be negative"},
    {"misspelt field", R"({"type": "TrailScript", "lifeTime": 1})",
     "main.json: /objects/0/components/0/lifeTime: unknown field"},
    {"speed missing", R"({"type": "Move"})",
     "main.json: /objects/0/components/0/movementSpeed: missing field"},
    {"wait as text", R"({"type": "WaitAndDestroy", "waitTime": "1"})",
     "main.json: /objects/0/components/0/waitTime: expected"},
    {"negative wait", R"({"type": "WaitAndDestroy", "waitTime": -0.5})",
     "main.json: /objects/0/components/0/waitTime: cannot be negative"},
    {"label path outside the scene", R"({"type": "PlusOne", "textL": "/Nowhere"})",
     "main.json: /objects/0/components/0/textL"},
};

class BadCases : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCases, OneMessageNamingFileAndPlace) {
    const BadCase& c = GetParam();
    engine::Scene scene;
    engine::ComponentRegistry registry = EffectsRegistry();
    // The case's component becomes the only one of the only object, which is why every wanted path
    // begins with /objects/0/components/0.
    const std::string text =
        std::string(R"({"objects": [{"name": "fx", "components": [)") + c.component + "]}]}";
    try {
        engine::SceneLoader(scene, registry).Load({{"main.json", text}});
        // FAIL returns from the test instead of throwing, so the handler below sees only what the
        // loader throws.
        FAIL() << "loaded";
    } catch (const engine::LoadError& e) {
        EXPECT_NE(std::string(e.what()).find(c.wantMessage), std::string::npos) << e.what();
    }
}

// Test names may hold only letters, digits and underscores, so the index is used here, and PrintTo
// supplies the readable name.
INSTANTIATE_TEST_SUITE_P(RegisterEffects, BadCases, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace game
