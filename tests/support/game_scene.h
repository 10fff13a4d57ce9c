#pragma once
// The game's scene as the app loads it, for tests: every component type registered, the settings
// defaults and the scene files of assets/manifest.json loaded as one scene, on a virtual screen,
// with a seeded random source and a saved state of the test's choosing (in memory by default),
// driven frame by frame with a fixed frame time. Its time server is 127.0.0.1 (port 1, where
// nobody answers, unless a test names its own responder's): tests never reach the internet.
//
//   game::test::GameScene s;             // seed 1, 540x960 at 160 dpi, 1/64 s frames
//   s.Override(R"({"objects": {"GameController": {"GameController": {"obstacleSpeed": 3}}}})");
//   s.Load();                            // every creation step runs
//   s.Frames(64);                        // the first frame runs the first-run steps
//
// An override is a small JSON object laid over the shipped files before they load; its keys:
//   "objects":   {"Path/To/Object": patch}   a scene object, by its path from a root object
//   "templates": {"Name/Child": patch}       an object inside a template, the template's name first
//   "tuning":    {"name": number}            a tuning value (added to the first file if new)
//   "data":      {"section": value}          a data section, replaced whole (added if new)
// A patch's keys name either a component type the object carries, whose fields are then merged
// (JSON merge patch: objects merge, lists and values replace, null removes), or a field of the
// node itself ("active", "position", "children", ...), which is replaced. A path that names no
// object is a test error (std::invalid_argument); a field the loader does not know is refused by
// the load, as in the game.
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/component_registry.h"
#include "platform/data/json_document.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings.h"
#include "platform/store/store.h"
#include "services/game_components.h"
#include "services/saved_state.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game::test {

// The shipped assets dir: the one the game reads without --assets.
inline std::filesystem::path ShippedAssets() {
    return GAME_ASSETS_DIR;
}

// Seconds per frame, changeable between frames; the first frame's delta is 0 (the clock's first
// sample), as in the app. 1/64 s is exact in binary, so frame deltas add up without rounding and
// timelines land on whole frames.
class StepClock final : public engine::Clock {
public:
    explicit StepClock(double seconds) : step(seconds) {}
    double step;
    double Advance() override {
        double delta = started_ ? step : 0;
        started_ = true;
        return delta;
    }
    // The frames pace the run, not the wall clock: device answers land at fixed frames.
    bool FixedStep() const override { return true; }

private:
    bool started_ = false;
};

struct GameSceneOptions {
    uint64_t seed = 1;
    engine::Screen screen = {};
    double frameSeconds = 1.0 / 64;
    // Null: a fresh in-memory saved state.
    std::unique_ptr<engine::Store> store;
    // The time server's port on 127.0.0.1.
    uint16_t timeServerPort = 1;
};

class GameScene {
public:
    using Json = nlohmann::ordered_json;

    explicit GameScene(GameSceneOptions options = {})
        : scene(options.seed), clock(options.frameSeconds),
          timeServerPort_(options.timeServerPort) {
        scene.screen() = options.screen;
        InstallSavedState(scene,
                          options.store ? std::move(options.store) : engine::Store::InMemory());
    }
    explicit GameScene(uint64_t seed) : GameScene(Seeded(seed)) {}
    static GameSceneOptions Seeded(uint64_t seed) {
        GameSceneOptions options;
        options.seed = seed;
        return options;
    }
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    // Lays `json` over the shipped data at `Load`; several overrides apply in order.
    GameScene& Override(std::string_view json) {
        overrides_.push_back(Json::parse(json));
        return *this;
    }

    // Loads the settings defaults and the manifest's scene files the way the app does (with the
    // overrides laid over them): one load, checked whole, every creation step run before this
    // returns. Throws engine::LoadError as the game would refuse the data.
    void Load() {
        std::filesystem::path assets = ShippedAssets();
        engine::Settings& settings = scene.Service<engine::Settings>();
        settings = engine::Settings::Load(assets / "settings.json");
        settings.Override("time_server_host", "127.0.0.1", "test fixture");
        settings.Override("time_server_port", std::to_string(timeServerPort_), "test fixture");
        engine::ComponentRegistry registry;
        RegisterGameComponents(registry);
        engine::SceneLoader loader(scene, registry);
        if (overrides_.empty()) {
            loader.LoadAssets(assets);
            return;
        }
        std::vector<engine::SceneSource> sources = ShippedFiles(assets);
        std::vector<Json> files;
        for (const engine::SceneSource& source : sources)
            files.push_back(Json::parse(source.text));
        for (const Json& patch : overrides_)
            Apply(files, patch);
        for (size_t i = 0; i < sources.size(); ++i)
            sources[i].text = files[i].dump(2);
        loader.Load(sources);
    }

    // Runs `count` frames.
    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i)
            scene.RunFrame(clock);
    }
    // Real seconds, as whole frames.
    void Seconds(double seconds) { Frames(static_cast<int>(std::lround(seconds / clock.step))); }
    // Runs frames until `done()` holds; false if it did not within `limit` frames.
    template <class F>
    bool FramesUntil(F&& done, int limit = 64 * 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames();
        }
        return done();
    }

    engine::Store& store() { return SavedState(scene); }
    // The saved state, taken out to hand to the next launch.
    std::unique_ptr<engine::Store> TakeStore() {
        return std::move(scene.Service<SavedStateSlot>().store);
    }

    // The manifest's scene files as they ship, named the way the game's messages name them.
    static std::vector<engine::SceneSource> ShippedFiles(const std::filesystem::path& assets) {
        std::filesystem::path manifest = assets / "manifest.json";
        Json list = Json::parse(engine::JsonDocument::ReadText(manifest, manifest.string()));
        std::vector<engine::SceneSource> sources;
        for (const Json& relative : list.at("scene")) {
            std::filesystem::path path = assets / relative.get<std::string>();
            std::string shown = path.lexically_normal().string();
            sources.push_back({shown, engine::JsonDocument::ReadText(path, shown)});
        }
        return sources;
    }

    engine::Scene scene;
    StepClock clock;

private:
    static Json* Child(Json& nodes, std::string_view name) {
        if (!nodes.is_array()) return nullptr;
        for (Json& node : nodes) {
            if (node.value("name", "") == name) return &node;
        }
        return nullptr;
    }
    // The node at `path`: its first part names a root (a scene object or a template), the rest
    // children by name.
    static Json* Node(std::vector<Json>& files, std::string_view section, std::string_view path) {
        std::string_view first = path.substr(0, path.find('/'));
        Json* node = nullptr;
        for (Json& file : files) {
            if (!file.contains(section)) continue;
            Json& roots = file[std::string(section)];
            if (section == "templates" && roots.contains(std::string(first)))
                node = &roots[std::string(first)];
            else if (section == "objects")
                node = Child(roots, first);
            if (node) break;
        }
        for (size_t at = path.find('/'); node && at != std::string_view::npos;) {
            size_t next = path.find('/', at + 1);
            std::string_view name =
                path.substr(at + 1, next == path.npos ? path.npos : next - at - 1);
            node = node->contains("children") ? Child((*node)["children"], name) : nullptr;
            at = next;
        }
        if (!node)
            throw std::invalid_argument("override: no " + std::string(section) + " node " +
                                        std::string(path));
        return node;
    }
    static void PatchNode(Json& node, const Json& patch) {
        for (const auto& [key, value] : patch.items()) {
            Json* component = nullptr;
            if (node.contains("components")) {
                for (Json& c : node["components"]) {
                    if (c.value("type", "") == key) component = &c;
                }
            }
            if (component && value.is_object())
                component->merge_patch(value);
            else
                node[key] = value;
        }
    }
    static void Apply(std::vector<Json>& files, const Json& override) {
        for (const auto& [section, entries] : override.items()) {
            if (section == "objects" || section == "templates") {
                for (const auto& [path, patch] : entries.items())
                    PatchNode(*Node(files, section, path), patch);
            } else if (section == "tuning" || section == "data") {
                for (const auto& [name, value] : entries.items()) {
                    Json* owner = &files.front();
                    for (Json& file : files) {
                        if (file.contains(section) && file[section].contains(name)) owner = &file;
                    }
                    (*owner)[section][name] = value;
                }
            } else {
                throw std::invalid_argument("override: unknown section " + section);
            }
        }
    }

    std::vector<Json> overrides_;
    uint16_t timeServerPort_;
};

} // namespace game::test
