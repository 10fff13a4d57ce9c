/*
 * Reaches the scene's services through the object a behaviour is attached to, and keeps its
 * enabled state and its methods callable by name. The service accessors, routines and delayed
 * calls dereference object_, so they need an attached behaviour. SetEnabled, IsActiveAndEnabled
 * and the method tables also work before that.
 */
#include "platform/core/behaviour.h"

#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace engine {

Scene& Behaviour::scene() const {
    return object_->scene();
}
Time& Behaviour::time() const {
    return scene().time();
}
Input& Behaviour::input() const {
    return scene().input();
}
Random& Behaviour::random() const {
    return scene().random();
}
Tweens& Behaviour::tweens() const {
    return scene().tweens();
}

bool Behaviour::IsActiveAndEnabled() const {
    return enabled_ && object_ && object_->IsLive();
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (object_) {
        Scene& s = object_->scene();
        // Counted for an attached behaviour even when its object is not live, since the return
        // below skips only the hooks.
        ++s.livenessChanges_;
        if (enabled) s.firstRunMayStart_ = true;
    }
    // Until Created has run only the flag is stored, so no hook comes ahead of it.
    if (!object_ || !object_->IsLive() || !created_) return;
    if (enabled && !enabledCalled_) {
        // Set before the hook runs: if OnEnabled calls SetEnabled(false), the nested call finds
        // true here and runs OnDisabled.
        enabledCalled_ = true;
        OnEnabled();
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        OnDisabled();
    }
}

RoutineId Behaviour::StartRoutine(Routine routine) {
    return scene().routines().Start(object_->handle(), std::move(routine), scene().Frame());
}

void Behaviour::StopRoutine(RoutineId id) {
    scene().routines().Stop(id);
}

void Behaviour::StopAllRoutines() {
    // Keyed by the object's id, so routines its other behaviours started are not told apart.
    scene().routines().StopAll(object_->Id());
}

void Behaviour::Expose(std::string name, Method method) {
    methods_[std::move(name)] = std::move(method);
}

void Behaviour::Expose(std::string name, std::function<void()> method) {
    // Both overloads share one table, so a later Expose of the same name replaces the earlier one.
    methods_[std::move(name)] = [m = std::move(method)](const Argument&) { m(); };
}

bool Behaviour::HasMethod(std::string_view name) const {
    return methods_.contains(name);
}

void Behaviour::ExposeArgumentCheck(std::string name, ArgumentCheck check) {
    argumentChecks_[std::move(name)] = std::move(check);
}

std::string Behaviour::CheckArgument(std::string_view name, const Argument& argument) const {
    auto it = argumentChecks_.find(name);
    return it == argumentChecks_.end() ? std::string() : it->second(argument);
}

bool Behaviour::Call(std::string_view name, const Argument& argument) {
    auto it = methods_.find(name);
    if (it == methods_.end()) return false;
    // Copy: the method may replace itself in the table while it runs.
    Method m = it->second;
    m(argument);
    return true;
}

void Behaviour::Invoke(std::string_view name, double delaySeconds) {
    scene().Invoke(*this, name, delaySeconds);
}

void Behaviour::CancelInvoke(std::string_view name) {
    scene().CancelInvoke(*this, name);
}

void Behaviour::CancelInvoke() {
    scene().CancelInvoke(*this, {});
}

bool Behaviour::IsInvoking(std::string_view name) const {
    return scene().IsInvoking(*this, name);
}

} // namespace engine
