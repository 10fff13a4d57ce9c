/*
 * Runs a button's action: resolve the target from the given root, find the first behaviour that
 * exposes the handler, trace the press, then call it. A missing target or handler ends in a log
 * line and false.
 */
#include "platform/data/button_binding.h"

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace engine {
namespace {

void TraceButton(Scene& scene, const std::string& handler, const Argument& argument) {
    TraceSink* trace = scene.trace();
    if (!trace) return;
    // Each argument type becomes one the trace can carry: no argument leaves the field out, a
    // string goes as a view, an int widens to int64_t and a float to double.
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                trace->Event("button", {{"handler", std::string_view(handler)}});
            } else if constexpr (std::is_same_v<T, std::string>) {
                trace->Event("button", {{"handler", std::string_view(handler)},
                                        {"arg", std::string_view(value)}});
            } else if constexpr (std::is_same_v<T, int>) {
                trace->Event("button",
                             {{"handler", std::string_view(handler)}, {"arg", int64_t{value}}});
            } else if constexpr (std::is_same_v<T, float>) {
                trace->Event("button", {{"handler", std::string_view(handler)},
                                        {"arg", static_cast<double>(value)}});
            } else {
                trace->Event("button", {{"handler", std::string_view(handler)}, {"arg", value}});
            }
        },
        argument);
}

} // namespace

bool ButtonBinding::Call(Object& root) const {
    Object* object = target.Resolve(root);
    if (!object) {
        log::Line("Button: no object " + target.Path() + " for " + handler);
        return false;
    }
    for (auto& behaviour : object->Behaviours()) {
        if (!behaviour->HasMethod(handler)) continue;
        // Traced before the call, so the press comes ahead of events the handler itself writes.
        // The handler's own result is returned, and later behaviours with the same handler are not
        // tried.
        TraceButton(root.scene(), handler, argument);
        return behaviour->Call(handler, argument);
    }
    log::Line("Button: no handler " + handler + " on " + target.Path());
    return false;
}

} // namespace engine
