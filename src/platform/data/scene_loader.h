#pragma once
// Loads the scene from data files and checks it whole before anything runs.
//
// A scene file is one JSON object with any of these keys:
//   "objects":   [ node, ... ]             root objects of the scene (see node_parser.h)
//   "templates": { "Name": node, ... }      templates to instantiate by name
//   "tuning":    { "name": number, ... }    tuning values (`Scene::Tuning`)
//   "data":      { "name": any JSON, ... }  free data sections components read by name
// The files of one load form one scene: names of templates, data sections, tuning values and
// root objects are unique across them, and references may cross files.
//
// Contract:
// - Everything is parsed and checked before the first object is made: JSON syntax, size and
//   depth, types, missing and unknown fields, component types, template names, object paths
//   inside templates. Then, between `Scene::BeginLoad` and `Scene::EndLoad`: the objects are
//   made, object paths into the scene checked, every build run (parts first, see
//   component_registry.h), every scene button handler checked; `EndLoad` runs the creation
//   steps.
// - The first problem stops the load with one `LoadError` naming the file and the JSON path.
//   NOTE: after a LoadError the scene is half made and still inside `BeginLoad`: discard it.
// - A load is two halves: Read (the files read, parsed and checked into plans; it touches no
//   scene, so it may run on a worker thread while the main thread does other work, as long as
//   the registry does not change meanwhile) and Make (tuning values and templates added, the
//   objects made and built, the scene checked, on the scene's thread). LoadAssets and Load are
//   both halves in turn.
#include "platform/core/scene.h"
#include "platform/data/component_registry.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct SceneSource {
    std::string name; // how messages name the file
    std::string text;
};

// A scene's files read and checked, ready to be made (SceneLoader::Make). Move-only.
class ReadScene {
public:
    ~ReadScene();
    ReadScene(ReadScene&&) noexcept;
    ReadScene& operator=(ReadScene&&) noexcept;

private:
    friend class SceneLoader;
    class OneLoad;
    explicit ReadScene(std::unique_ptr<OneLoad> load);
    std::unique_ptr<OneLoad> load_;
};

class SceneLoader {
public:
    SceneLoader(Scene& scene, const ComponentRegistry& registry)
        : scene_(scene), registry_(registry) {}

    // The first half of LoadAssets and Load: reads and checks, throws the LoadError of the
    // first problem. Any thread.
    static ReadScene ReadAssets(const ComponentRegistry& registry,
                                const std::filesystem::path& assetsDir);
    static ReadScene Read(const ComponentRegistry& registry, std::vector<SceneSource> files);
    // The second half: makes what `read` holds in this loader's scene. Throws a LoadError for a
    // problem only the made scene shows (an object path into it, a handler, a scene check).
    void Make(ReadScene read);

    // Loads the scene files that `assetsDir`/manifest.json lists, in its order:
    //   { "scene": ["scene/main.json", "scene/menus.json"] }
    // Paths are relative to `assetsDir`; messages name files as `assetsDir`/path.
    void LoadAssets(const std::filesystem::path& assetsDir);
    // Loads scene files given as texts, in order, as one scene.
    void Load(const std::vector<SceneSource>& files);

private:
    Scene& scene_;
    const ComponentRegistry& registry_;
};

} // namespace engine
