#pragma once
// The base of everything attached to a scene object: the game's behaviours and the engine's own
// components (colliders, renderers, labels).
//
// When each hook runs (see `Scene::RunFrame` for the order inside a frame):
// - `Created`: once, the first time the object is active in the hierarchy (at creation for an
//   active object; at scene load every object's creation step runs, in scene order, before any
//   first-run step). A behaviour added to a created, active object is created at once.
// - `OnEnabled` / `OnDisabled`: inside the call that changes the state (`SetActive`,
//   `SetEnabled`), and after `Created` for a behaviour that starts enabled on an active object.
// - `FirstRun`: once, in the first-run phase of the first frame in which the behaviour is
//   enabled on a live object, always before its first `FrameStep`.
// - `FrameStep`, `AfterFrame`: every frame while enabled on a live object.
// - `OnContact`: when a trigger contact with `other` begins (both sides are told).
// - `OnFocus`: when the application gains or loses focus.
// A behaviour on an inactive object, a disabled behaviour, or one whose object is waiting to be
// destroyed gets none of these.
#include "platform/core/handle.h"
#include "platform/core/routine.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Object;
class Scene;
class Time;
class Input;
class Random;
class Tweens;

// The constant argument a scene button or a by-name call passes to a handler.
using Argument = std::variant<std::monostate, bool, int, float, std::string>;
using Method = std::function<void(const Argument&)>;
// What is wrong with a constant argument for a method ("" when it is fine).
using ArgumentCheck = std::function<std::string(const Argument&)>;

class Behaviour {
public:
    virtual ~Behaviour() = default;

    virtual void Created() {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void FirstRun() {}
    // NOTE: the base versions mark the hook as unused so the frame loop stops calling it; an
    // override must not call them.
    virtual void FrameStep() { skipFrameStep_ = true; }
    virtual void AfterFrame() { skipAfterFrame_ = true; }
    virtual void OnContact(Object& /*other*/) {}
    virtual void OnFocus(bool /*focused*/) {}

    Object& object() const { return *object_; }
    Scene& scene() const;
    Time& time() const;
    Input& input() const;
    Random& random() const;
    Tweens& tweens() const;

    bool IsEnabled() const { return enabled_; }
    // Runs `OnEnabled` / `OnDisabled` at once when the object is live.
    void SetEnabled(bool enabled);
    // Enabled on a live object: the test every hook uses.
    bool IsActiveAndEnabled() const;

    // Routines live on this behaviour's object: paused while it is inactive, ended with it.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Methods callable by name: delayed calls and scene-button bindings.
    void Expose(std::string name, Method method);
    void Expose(std::string name, std::function<void()> method);
    bool HasMethod(std::string_view name) const;
    // A check of the constant argument scene bindings give the method `name`: the scene
    // loader refuses a binding whose argument fails it, once every build has run. A method
    // without a check takes any argument.
    void ExposeArgumentCheck(std::string name, ArgumentCheck check);
    // "" when `argument` suits the method, else what is wrong with it.
    std::string CheckArgument(std::string_view name, const Argument& argument) const;
    // Calls an exposed method; false if there is none of that name.
    bool Call(std::string_view name, const Argument& argument = {});
    // Calls the exposed method `name` after `delaySeconds` of scaled time (paused while the
    // object is inactive, dropped when it is destroyed). `CancelInvoke` drops pending calls.
    void Invoke(std::string_view name, double delaySeconds);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

protected:
    // Runs when the behaviour is attached to its object, before any lifecycle hook: the place
    // for engine components to register with their systems.
    virtual void Attached() {}

private:
    friend class Object;
    friend class Scene;
    Object* object_ = nullptr;
    // The hash of its own type's name, taken when attached: most lookups of a component by its
    // exact type are turned down on this alone (see `Object::Get`).
    std::size_t typeHash_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // OnEnabled ran and OnDisabled has not since
    bool skipFrameStep_ = false;
    bool skipAfterFrame_ = false;
    std::map<std::string, Method, std::less<>> methods_;
    std::map<std::string, ArgumentCheck, std::less<>> argumentChecks_;
};

} // namespace engine
