// A small scene loads into exactly the objects, values, references and templates its text says.
#include "platform/core/physics.h"
#include "platform/data/load_error.h"
#include "platform/data/trace_writer.h"

#include "scene_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <thread>

namespace engine {
namespace {

// The tests below depend on these exact values. Paths inside "Ball" start at the root of each
// instance, so "." is the instance itself and "Body/Shadow" lies below it, whereas paths under
// "objects" start at the scene. Deep and Shadow carry the Marker that the Probe targets are
// checked for.
const char* kWorld = R"({
  "tuning": {"speed": 2.5, "lanes": 2},
  "data": {"texts": {"title": "Lanes"}},
  "templates": {
    "Ball": {
      "tag": "Player", "scale": 2,
      "components": [
        {"type": "SphereCollider", "radius": 0.5, "reportsContacts": true},
        {"type": "Probe", "speed": 3, "target": "Body/Shadow",
         "onTap": {"target": ".", "handler": "Poke", "arg": 7}}
      ],
      "children": [{"name": "Body", "position": [0, 1, 0],
                    "children": [{"name": "Shadow", "components": [{"type": "Marker"}]}]}]
    }
  },
  "objects": [
    {"name": "Menu", "tag": "Button", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "scale": [1, 2, 3],
     "components": [{"type": "Probe", "speed": 1.5, "count": 4, "flag": true, "label": "hi",
                     "offset": [1, -2, 0.5], "tint": "#FF800080", "levels": [1, 2, 3],
                     "colors": ["#000000", [0.5, 0.25, 1]], "target": "Menu/Hidden/Deep",
                     "spawn": "Ball", "onTap": {"target": "Menu", "handler": "Poke", "arg": "go"}}],
     "children": [{"name": "Hidden", "active": false,
                   "children": [{"name": "Deep", "components": [{"type": "Marker"}]}]}]}
  ]
})";

// Cannot be loaded alone: the "texts" section, the target and the bound handler all come from
// kWorld. Fields such as count and tint are left out on purpose for the test of defaults, but
// speed has to be there because it has none.
const char* kUi = R"({"objects": [{"name": "Label", "components": [
    {"type": "Probe", "speed": 0, "section": "texts", "target": "/Menu",
     "onTap": {"target": "Menu", "handler": "Poke", "arg": 0.5}}]}]})";

// Gives each test a freshly loaded scene, so handler calls or instances made in one test do not
// show up in another.
class SceneLoaderTest : public testing::Test {
protected:
    // The registry and the loader are gone once LoadTexts returns, so what the tests use
    // afterwards, templates included, has to live on in the scene.
    void SetUp() override { test::LoadTexts(scene, {{"world.json", kWorld}, {"ui.json", kUi}}); }

    Object& Find(std::string_view path) {
        Object* o = scene.Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }

    Scene scene;
};

// Compares component by component with a small tolerance for rounding. A quaternion and its
// negative describe the same rotation but count as different here.
void ExpectNear(Quat a, Quat b) {
    EXPECT_NEAR(a.x, b.x, 1e-6f);
    EXPECT_NEAR(a.y, b.y, 1e-6f);
    EXPECT_NEAR(a.z, b.z, 1e-6f);
    EXPECT_NEAR(a.w, b.w, 1e-6f);
}

TEST_F(SceneLoaderTest, ObjectsHaveTheirNamesTagsActivityAndTransforms) {
    Object& menu = Find("Menu");
    EXPECT_EQ(menu.Tag(), "Button");
    EXPECT_EQ(menu.LocalPosition(), (Vec3{1, 2, 3}));
    ExpectNear(menu.LocalRotation(), Quat::Euler({0, 90, 0}));
    EXPECT_EQ(menu.LocalScale(), (Vec3{1, 2, 3}));
    EXPECT_FALSE(Find("Menu/Hidden").ActiveSelf());
    // Deep's own flag is still on; it is inactive only through its parent Hidden, which the next
    // check shows.
    EXPECT_TRUE(Find("Menu/Hidden/Deep").ActiveSelf());
    EXPECT_FALSE(Find("Menu/Hidden/Deep").ActiveInHierarchy());
    // Ball and its children are not counted, since a template adds no objects until it is
    // instantiated. The assertion is fatal because back() needs a non-empty list.
    ASSERT_EQ(scene.Objects().size(), 4u); // Menu, Hidden, Deep, Label: in file order
    EXPECT_EQ(scene.Objects().back()->Name(), "Label");
}

TEST_F(SceneLoaderTest, ComponentsGetEveryValueTheirDataGives) {
    auto* probe = Find("Menu").Get<test::Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->speed, 1.5f);
    EXPECT_EQ(probe->count, 4);
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->label, "hi");
    EXPECT_EQ(probe->offset, (Vec3{1, -2, 0.5f}));
    // Hex channels are divided by 255: FF gives 1, and 80 is 128, so 128 / 255 or about 0.502, for
    // both green and alpha. The comparison is exact, so the loader has to do the same division in
    // float.
    EXPECT_EQ(probe->tint, (Color{1, 128 / 255.0f, 0, 128 / 255.0f}));
    EXPECT_EQ(probe->levels, (std::vector<int>{1, 2, 3}));
    // Neither colour states an alpha, one being a six-digit hex and the other an array of three,
    // and both get an alpha of 1.
    EXPECT_EQ(probe->colors, (std::vector<Color>{{0, 0, 0, 1}, {0.5f, 0.25f, 1, 1}}));
    // The reference leads to the very template stored in the scene, not to an equal copy.
    EXPECT_EQ(probe->spawn.Get(scene), scene.FindTemplate("Ball"));
    EXPECT_EQ(scene.Tuning("speed", 0), 2.5f);
    EXPECT_EQ(scene.Tuning("lanes", 0), 2.0f);
}

TEST_F(SceneLoaderTest, DefaultsApplyWhereTheDataIsSilent) {
    auto* probe = Find("Label").Get<test::Probe>();
    ASSERT_NE(probe, nullptr);
    // The 1 is the default passed in ParseProbe; a new Probe starts at 0, so this also shows that
    // the parsed value was copied over.
    EXPECT_EQ(probe->count, 1);
    EXPECT_FALSE(probe->flag);
    EXPECT_EQ(probe->offset, (Vec3{}));
    EXPECT_EQ(probe->tint, (Color{}));
    EXPECT_FALSE(probe->spawn.IsSet());
}

TEST_F(SceneLoaderTest, ReferencesCrossFilesAndFindPartsBuiltLaterInTheTree) {
    auto* menuProbe = Find("Menu").Get<test::Probe>();
    // Deep comes after Menu in node order; its Marker part is built in the first pass.
    EXPECT_EQ(menuProbe->targetAtBuild, &Find("Menu/Hidden/Deep"));
    // Marker is registered for the Parts pass, so it is already on Deep when Menu's Probe is
    // built, although Deep itself comes later in the tree.
    EXPECT_TRUE(menuProbe->targetHadPartAtBuild);
    EXPECT_EQ(Find("Label").Get<test::Probe>()->targetAtBuild, &Find("Menu"));
}

TEST_F(SceneLoaderTest, ComponentsReadDataSections) {
    // The label comes from the section's "title" in the other file and replaces the "none" that
    // ParseProbe would otherwise leave.
    EXPECT_EQ(Find("Label").Get<test::Probe>()->label, "Lanes");
}

TEST_F(SceneLoaderTest, ButtonBindingsCallTheirHandlerWithTheArgumentAndTraceIt) {
    std::ostringstream out;
    TraceWriter trace(scene, out);
    // The scene keeps a pointer to this local writer, so it has to be taken back before the test
    // ends.
    scene.SetTrace(&trace);
    Object& menu = Find("Menu");
    auto* probe = menu.Get<test::Probe>();
    // Both bindings name Menu as their target, so the call from Label also lands in this probe and
    // pokes holds two entries, in call order.
    EXPECT_TRUE(probe->onTap.Call(menu));
    EXPECT_TRUE(Find("Label").Get<test::Probe>()->onTap.Call(Find("Label")));
    ASSERT_EQ(probe->pokes.size(), 2u);
    EXPECT_EQ(probe->pokes[0], Argument(std::string("go")));
    EXPECT_EQ(probe->pokes[1], Argument(0.5f));
    // Flushed first so that the lines are in the stream when it is compared.
    trace.Flush();
    EXPECT_EQ(out.str(), "{\"f\":0,\"ev\":\"button\",\"handler\":\"Poke\",\"arg\":\"go\"}\n"
                         "{\"f\":0,\"ev\":\"button\",\"handler\":\"Poke\",\"arg\":0.5}\n");
    // The scene belongs to the fixture and outlives the writer; without this it would be left with
    // a dangling pointer.
    scene.SetTrace(nullptr);
}

TEST_F(SceneLoaderTest, EachTemplateInstanceResolvesItsOwnReferences) {
    const Template* ball = scene.FindTemplate("Ball");
    ASSERT_NE(ball, nullptr);
    // Two instances at different places are needed to show that references do not lead to the
    // wrong one.
    Object& a = scene.Instantiate(*ball, {5, 0, 0}, {});
    Object& b = scene.Instantiate(*ball, {-5, 0, 0}, {});
    for (Object* root : {&a, &b}) {
        EXPECT_EQ(root->Name(), "Ball");
        EXPECT_EQ(root->Tag(), "Player");
        EXPECT_EQ(root->LocalScale(), (Vec3{2, 2, 2}));
        auto* probe = root->Get<test::Probe>();
        ASSERT_NE(probe, nullptr);
        // Compares addresses: the target must be the Shadow below this root, not that of the other
        // instance or of the template.
        EXPECT_EQ(probe->targetAtBuild, root->Find("Body/Shadow"));
        EXPECT_TRUE(probe->targetHadPartAtBuild);
        // Looked up by the base type, which finds the collider that the "SphereCollider" data
        // made. Its radius is still the 0.5 of the data, not multiplied by the object's scale of
        // 2.
        auto* collider = root->Get<Collider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_TRUE(collider->ReportsContacts());
        EXPECT_EQ(collider->radius(), 0.5f);
        EXPECT_TRUE(probe->onTap.Call(*root));
        // Exactly one poke: the "." target reaches only this instance, so when the loop comes to
        // the second one, the call made on the first has left no trace there.
        EXPECT_EQ(probe->pokes, (std::vector<Argument>{7}));
    }
    EXPECT_EQ(a.Find("Body")->Position(), (Vec3{5, 2, 0})); // local y 1 under a scale of 2
}

// An assets folder whose manifest lists the world file, then the UI file.
void WriteWorldAndUi(test::TempDir& dir) {
    // The listed paths are relative to the folder that holds the manifest.
    dir.Write("manifest.json", R"({"scene": ["scene/world.json", "scene/ui.json"]})");
    dir.Write("scene/world.json", kWorld);
    dir.Write("scene/ui.json", kUi);
}

TEST(SceneLoaderAssets, LoadsTheFilesTheManifestListsInOrder) {
    test::TempDir dir;
    WriteWorldAndUi(dir);
    Scene scene;
    ComponentRegistry registry = test::TestRegistry();
    SceneLoader(scene, registry).LoadAssets(dir.Path());
    EXPECT_NE(scene.Find("Label"), nullptr);
    EXPECT_NE(scene.FindTemplate("Ball"), nullptr);
}

// The read half runs on another thread and leaves the scene as it was; the make half then gives
// the scene LoadAssets gives.
TEST(SceneLoaderAssets, ReadOnAWorkerTouchesNoSceneUntilItIsMade) {
    test::TempDir dir;
    WriteWorldAndUi(dir);
    Scene scene;
    ComponentRegistry registry = test::TestRegistry();
    // Starts out empty so that the worker can construct the result in place and the main thread
    // can pick it up.
    std::optional<ReadScene> read;
    // The worker has no access to the scene; it uses only the registry and the folder. An
    // exception leaving this lambda would end the whole program, not just fail the test.
    std::thread worker([&] { read.emplace(SceneLoader::ReadAssets(registry, dir.Path())); });
    // Joining also makes the worker's write to read visible here, so no lock is needed.
    worker.join();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(scene.Find("Label"), nullptr);
    EXPECT_EQ(scene.FindTemplate("Ball"), nullptr);
    // The fallback of -1 comes back, so the tuning values have not reached the scene either.
    EXPECT_EQ(scene.Tuning("speed", -1), -1);
    SceneLoader(scene, registry).Make(std::move(*read));
    EXPECT_NE(scene.Find("Label"), nullptr);
    EXPECT_NE(scene.FindTemplate("Ball"), nullptr);
    EXPECT_EQ(scene.Tuning("speed", -1), 2.5f);
}

// A problem of the files stops the read; one only the made scene shows (a path into it) stops
// the make, each with the file and the JSON path.
TEST(SceneLoaderAssets, EachHalfThrowsTheProblemsItFinds) {
    test::TempDir dir;
    dir.Write("manifest.json", R"({"scene": ["scene/a.json"]})");
    Scene scene;
    ComponentRegistry registry = test::TestRegistry();
    const std::string file = (dir.Path() / "scene/a.json").string();
    dir.Write("scene/a.json", R"({"objects": [{"name": "A", "active": "yes"}]})");
    try {
        SceneLoader::ReadAssets(registry, dir.Path());
        FAIL() << "the read should refuse a wrong type";
    } catch (const LoadError& e) {
        // rfind with position 0 tests whether the message starts with this text. The file and path
        // are pinned while the rest of the wording stays free.
        EXPECT_EQ(std::string(e.what()).rfind(file + ": /objects/0/active: ", 0), 0u) << e.what();
    }
    dir.Write("scene/a.json", R"({"objects": [{"name": "A", "components": [
        {"type": "Probe", "speed": 1, "target": "/Nowhere"}]}]})");
    // Outside the try block on purpose: this file is well-formed and the read has to accept it, so
    // a throw here fails the test.
    ReadScene read = SceneLoader::ReadAssets(registry, dir.Path());
    try {
        SceneLoader(scene, registry).Make(std::move(read));
        FAIL() << "the make should refuse a path to no object";
    } catch (const LoadError& e) {
        EXPECT_EQ(std::string(e.what()).rfind(file + ": /objects/0/components/0/target: ", 0), 0u)
            << e.what();
    }
}

TEST(SceneLoaderAssets, NamesTheFileThatCannotBeRead) {
    test::TempDir dir;
    dir.Write("manifest.json", R"({"scene": ["scene/missing.json"]})");
    Scene scene;
    ComponentRegistry registry = test::TestRegistry();
    try {
        SceneLoader(scene, registry).LoadAssets(dir.Path());
        FAIL();
    } catch (const LoadError& e) {
        // The end of the message is the POSIX wording for a missing file.
        EXPECT_EQ(std::string(e.what()), (dir.Path() / "scene/missing.json").string() +
                                             ": cannot read: No such file or directory");
    }
}

TEST(SceneLoaderAssets, ErrorsInAFileNameThatFile) {
    test::TempDir dir;
    // world.json is listed but never written, so the test also requires the unknown key to be
    // reported before the listed files are opened.
    dir.Write("manifest.json", R"({"scene": ["scene/world.json"], "fonts": []})");
    Scene scene;
    ComponentRegistry registry = test::TestRegistry();
    try {
        SceneLoader(scene, registry).LoadAssets(dir.Path());
        FAIL();
    } catch (const LoadError& e) {
        EXPECT_EQ(std::string(e.what()),
                  (dir.Path() / "manifest.json").string() + ": /fonts: unknown field");
    }
}

} // namespace
} // namespace engine
