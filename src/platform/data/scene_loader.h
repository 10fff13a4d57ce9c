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
#include "platform/core/scene.h"
#include "platform/data/component_registry.h"

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct SceneSource {
    std::string name; // how messages name the file
    std::string text;
};

class SceneLoader {
public:
    SceneLoader(Scene& scene, const ComponentRegistry& registry)
        : scene_(scene), registry_(registry) {}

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
