#pragma once
// The shipped game scene (support/game_scene.h) driven frame by frame, with a trace recorded as
// text lines and helpers to tap, wait and look things up in the run.
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/store/store.h"
#include "run/game_controller.h"
#include "run/run_setup.h"
#include "services/saved_state.h"
#include "support/game_scene.h"
#include "support/log_capture.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace game::runtest {

// Every event as one line: "ev name=value ... dist=D", numbers with 6 significant digits,
// positions as (x,y,z); the distance is what the trace writer adds to every line.
// As a scene observer it writes place, destroy and contact lines the way the platform's trace
// writer does (kind = template name, scale = world scale, destroy only for placed objects).
class RecordingTrace final : public engine::TraceSink, public engine::SceneObserver {
public:
    explicit RecordingTrace(engine::Scene& scene) : scene_(scene) {}

    void Instantiated(engine::Object& root, std::string_view templateName) override {
        placed_.push_back(root.handle());
        Event("place", {{"id", std::string_view(Id(root))},
                        {"kind", templateName},
                        {"pos", root.Position()},
                        {"scale", root.LossyScale()}});
    }
    void Destroyed(engine::Object& object) override {
        auto it = std::find(placed_.begin(), placed_.end(), object.handle());
        if (it == placed_.end()) return;
        placed_.erase(it);
        Event("destroy", {{"id", std::string_view(Id(object))}});
    }
    void Contact(engine::Object& a, engine::Object& b) override {
        engine::Object& touched = a.CompareTag("Player") ? b : a;
        Event("contact", {{"tag", std::string_view(touched.Tag())}});
    }

    void Event(std::string_view ev, std::initializer_list<engine::TraceField> fields) override {
        std::string line(ev);
        for (const engine::TraceField& f : fields) {
            line += ' ';
            line += f.name;
            line += '=';
            line += Format(f.value);
        }
        line += " dist=" + Number(CurrentDistance(scene_));
        lines.push_back(std::move(line));
    }

    // The lines of event `ev`, and of those the ones that contain `part`.
    std::vector<std::string> Of(std::string_view ev, std::string_view part = {}) const {
        std::vector<std::string> out;
        std::string head = std::string(ev) + " ";
        for (const std::string& line : lines) {
            if (line.starts_with(head) && line.find(part) != std::string::npos) out.push_back(line);
        }
        return out;
    }

    static std::string Number(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6g", v);
        return buf;
    }

    std::vector<std::string> lines;

private:
    std::string Id(engine::Object& o) {
        id_ = std::to_string(o.Id().index) + ":" + std::to_string(o.Id().generation);
        return id_;
    }
    static std::string Format(const engine::TraceValue& value) {
        if (auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
        if (auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
        if (auto* d = std::get_if<double>(&value)) return Number(*d);
        if (auto* s = std::get_if<std::string_view>(&value)) return std::string(*s);
        if (auto* v = std::get_if<engine::Vec3>(&value)) {
            std::string text = "(";
            text += Number(v->x) + "," + Number(v->y) + "," + Number(v->z) + ")";
            return text;
        }
        return "?";
    }
    engine::Scene& scene_;
    std::vector<engine::Handle> placed_;
    std::string id_;
};

using engine::test::LogCapture;

struct RunScene : test::GameScene {
    explicit RunScene(uint64_t seed = 1, std::unique_ptr<engine::Store> saved = nullptr)
        : GameScene(Options(seed, std::move(saved))), trace(scene) {}
    static test::GameSceneOptions Options(uint64_t seed, std::unique_ptr<engine::Store> saved) {
        test::GameSceneOptions options;
        options.seed = seed;
        options.store = std::move(saved);
        return options;
    }

    GameController& gc() { return *GameController::gameCInstance; }
    engine::Object& ball() { return *gc().playerBall.Get(); }
    engine::Object& camera() { return *gc().mainCam.Get(); }

    // Loads the game's scene, recorded: every creation step runs. The first `Frame` runs the
    // first-run steps, which lay out the opening.
    void Build() {
        scene.SetTrace(&trace);
        scene.SetObserver(&trace);
        scene.time().SetTimeScaleListener([this](float v) {
            trace.Event("timescale", {{"value", double{v}}});
        });
        Load();
    }
    // Build and the first frame: the scene as the menu shows it, track laid out.
    void Launch() {
        Build();
        Frame();
    }
    void Frame(int count = 1) { Frames(count); }
    // Runs frames until the predicate holds; false if it did not within `limit` frames.
    template <class F>
    bool FrameUntil(F&& done, int limit = 64 * 600) {
        return FramesUntil(std::forward<F>(done), limit);
    }
    // A tap taken by the next frame.
    void Tap() { scene.input().FeedKeyDown(engine::Key::RightArrow); }

    RecordingTrace trace;
};

inline float TileEnd(const engine::Object& tile) {
    return tile.Position().z + tile.LocalScale().z;
}

} // namespace game::runtest
