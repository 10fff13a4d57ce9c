#pragma once
// A headless run scene driven frame by frame: the run's scene, an in-memory saved state, a trace
// recorded as text lines, and helpers to tap, wait and look things up.
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/store/store.h"
#include "run/game_controller.h"
#include "run/run_scene.h"
#include "run/run_setup.h"
#include "services/saved_state.h"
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
        if (auto* v = std::get_if<engine::Vec3>(&value))
            return "(" + Number(v->x) + "," + Number(v->y) + "," + Number(v->z) + ")";
        return "?";
    }
    engine::Scene& scene_;
    std::vector<engine::Handle> placed_;
    std::string id_;
};

// Real seconds per frame, changeable between frames. 1/64 s is exact in binary, so frame deltas
// add up without rounding and timelines land on whole frames.
class StepClock final : public engine::Clock {
public:
    double step = 1.0 / 64;
    double Advance() override {
        double delta = started_ ? step : 0;
        started_ = true;
        return delta;
    }

private:
    bool started_ = false;
};

using engine::test::LogCapture;

struct RunScene {
    explicit RunScene(uint64_t seed = 1, std::unique_ptr<engine::Store> saved = nullptr)
        : scene(seed), trace(scene) {
        InstallSavedState(scene, saved ? std::move(saved) : engine::Store::InMemory());
    }

    engine::Store& store() { return SavedState(scene); }
    // The saved state, taken out to hand to the next launch.
    std::unique_ptr<engine::Store> TakeStore() {
        return std::move(scene.Service<SavedStateSlot>().store);
    }
    GameController& gc() { return *GameController::gameCInstance; }
    engine::Object& ball() { return *gc().playerBall.Get(); }
    engine::Object& camera() { return *gc().mainCam.Get(); }

    // Builds the run's scene: every creation step runs. The first `Frame` runs the first-run
    // step, which lays out the opening.
    void Build() {
        scene.SetTrace(&trace);
        scene.SetObserver(&trace);
        scene.time().SetTimeScaleListener([this](float v) {
            trace.Event("timescale", {{"value", double{v}}});
        });
        BuildRunScene(scene);
    }
    // Build and the first frame: the scene as the menu shows it, track laid out.
    void Launch() {
        Build();
        Frame();
    }
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i)
            scene.RunFrame(clock);
    }
    // Runs frames until the predicate holds; false if it did not within `limit` frames.
    template <class F>
    bool FrameUntil(F&& done, int limit = 64 * 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // A tap taken by the next frame.
    void Tap() { scene.input().FeedKeyDown(engine::Key::RightArrow); }

    engine::Scene scene;
    StepClock clock;
    RecordingTrace trace;
};

inline float TileEnd(const engine::Object& tile) {
    return tile.Position().z + tile.LocalScale().z;
}

} // namespace game::runtest
