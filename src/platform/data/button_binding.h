#pragma once
// A scene button's action: call the handler `handler` of a behaviour on the object `target`,
// with an optional constant argument. In scene data:
//   { "target": "MenuController", "handler": "StartNewGame", "arg": 1 }
// "arg" may be a boolean, a whole number (int), a number with a fraction or exponent (float) or
// a string; left out, the handler gets no argument.
//
// The loader checks at load that the target exists and that a behaviour on it exposes the
// handler (`Behaviour::HasMethod`), once every build of the scene has run. NOTE: a binding
// inside a template whose target is relative to the template's root can only have its target
// checked at load; its handler is looked for when it is called.
#include "platform/core/behaviour.h"
#include "platform/data/object_ref.h"

#include <string>

namespace engine {

struct ButtonBinding {
    ObjectRef target;
    std::string handler;
    Argument argument;

    // Calls the handler on the first behaviour of the target that exposes it, after writing a
    // "button" trace event (handler and argument). `root` is the instance the binding was built
    // in (any object of the scene for a scene-based target). False, with a log line, when the
    // target or the handler is gone.
    bool Call(Object& root) const;
};

} // namespace engine
