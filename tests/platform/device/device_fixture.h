/*
 * Gives device tests a scene whose trace events can be compared as plain strings. The fixture
 * hooks its text sink into the scene and adds a UI camera; a test then acts on the scene, runs
 * frames on a fixed clock and compares the collected lines. The sink has to stay alive for as long
 * as the scene points to it.
 */
#pragma once
// A bare scene with a UI camera and a trace that keeps its lines as text, for the device
// services' tests.
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/view/camera.h"

#include <string>
#include <type_traits>
#include <vector>

namespace engine::devicetest {

// Keeps each event as "ev name=value name=value ...".
class TextTrace final : public TraceSink {
public:
    void Event(std::string_view ev, std::initializer_list<TraceField> fields) override {
        std::string line(ev);
        for (const TraceField& f : fields) {
            line += " " + std::string(f.name) + "=";
            std::visit(
                [&line](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    // std::to_string gives a double six decimals, so 0.5 becomes 0.500000. Vectors
                    // and lists are kept only as a question mark.
                    if constexpr (std::is_same_v<T, bool>)
                        line += v ? "true" : "false";
                    else if constexpr (std::is_same_v<T, std::string_view>)
                        line += std::string(v);
                    else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, double>)
                        line += std::to_string(v);
                    else
                        line += "?";
                },
                f.value);
        }
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

struct DeviceScene {
    explicit DeviceScene(Screen screen = {540, 960, 160}) {
        scene.screen() = screen;
        scene.SetTrace(&trace);
        Object& camera = scene.Create("UI Camera");
        camera.SetPosition({0, 0, -10});
        // Ten units fill the screen's height, so at 960 pixels one unit is 96 pixels.
        camera.Add<Camera>(CameraRole::Ui, CameraView::Orthographic(5));
    }
    ~DeviceScene() { scene.SetTrace(nullptr); }
    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i)
            scene.RunFrame(clock);
    }
    TextTrace trace;
    Scene scene;
    FixedClock clock{1.0 / 64};
};

} // namespace engine::devicetest
