#pragma once
// Tweens: move one coordinate, the scale, or a colour of an object to a target over scaled time.
//
//     int id = tweens().MoveX(ball, 2.5f, 0.5f).SetEase(Ease::OutExpo).OnComplete([this] { ... });
//     tweens().Cancel(id); // skips the completion action
//
// Contract:
// - Starting a tween returns a `TweenRef`; chain the options on it in the same statement.
//   `Id()` (or the conversion to int) is the identifier to cancel it by; ids are never 0.
// - A tween advances in the tweens phase, from the frame after it was started (so it counts time
//   exactly like a routine's wait started in the same frame).
// - With a delay, the tween waits that long first and reads its start value when the delay ends,
//   not when it was created.
// - It eases from the start value to the target over `duration`; on its last step it lands on
//   the target exactly, then its completion action runs (inside the tweens phase). A tween of
//   zero (or negative) duration lands on its target at its first step without dividing by zero.
// - Tweens keep running on inactive objects. A tween whose object has been destroyed (or is
//   waiting to be destroyed) stops silently: no more writes, no completion.
// - Position tweens move the object as motion (swept for contacts), not as a teleport.
// - Cancel by id skips the completion; `CancelAll(object)` cancels every tween writing to it.
// - Completion and update actions may start and cancel tweens; a tween started there first
//   advances in the next frame.
#include "platform/core/handle.h"
#include "platform/core/math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Object;
class Scene;

enum class Ease : uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InSine,
    OutSine,
    InOutSine,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Default = OutQuad, // the curve of a tween that sets none
};

// The eased fraction for a linear fraction t in [0, 1]: f(0) = 0 and f(1) = 1 for every curve.
float Evaluate(Ease ease, float t);

// Implemented by components that have a colour a tween can move (labels, sprites, renderers).
class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color color) = 0;
};

class Tweens;

// Options of a tween just started. Each setter returns the ref for chaining.
class TweenRef {
public:
    TweenRef(Tweens& tweens, int id) : tweens_(&tweens), id_(id) {}
    TweenRef& SetEase(Ease ease);
    TweenRef& SetDelay(float seconds);
    // Runs once, after the tween lands on its target.
    TweenRef& OnComplete(std::function<void()> action);
    // Runs after every step with the eased fraction 0..1.
    TweenRef& OnUpdate(std::function<void(float)> action);
    int Id() const { return id_; }
    operator int() const { return id_; } // NOLINT: a ref is stored as its id

private:
    Tweens* tweens_;
    int id_;
};

class Tweens {
public:
    explicit Tweens(Scene& scene);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // World coordinates.
    TweenRef MoveX(Object& object, float to, float duration);
    TweenRef MoveY(Object& object, float to, float duration);
    TweenRef MoveZ(Object& object, float to, float duration);
    // Local coordinates.
    TweenRef MoveLocalX(Object& object, float to, float duration);
    TweenRef MoveLocalY(Object& object, float to, float duration);
    TweenRef MoveLocalZ(Object& object, float to, float duration);
    // Local scale.
    TweenRef Scale(Object& object, Vec3 to, float duration);
    // The colour of the object's first `ColorTarget` component (nothing if it has none).
    TweenRef ColorTo(Object& object, Color to, float duration);
    // Only the alpha of that colour.
    TweenRef Alpha(Object& object, float to, float duration);
    // A plain value handed to `onValue` at every step; bound to `owner` like the others.
    TweenRef Value(Object& owner, float from, float to, float duration,
                   std::function<void(float)> onValue);

    // Cancels one tween; its completion action does not run. Unknown or ended ids are ignored.
    void Cancel(int id);
    // Cancels every tween writing to (or bound to) `object`.
    void CancelAll(Object& object);
    bool IsRunning(int id) const;
    size_t Count() const;

    // The tweens phase.
    void Update(double scaledDelta, uint64_t frame);

    // For TweenRef: the tween of that id while it has not started stepping; nullptr otherwise.
    struct Tween;
    Tween* Find(int id);

private:
    Tween& Start(Object& target, float duration);
    void Advance(Tween& tween, double scaledDelta);
    void Land(Tween& tween, Object& target);
    // Marks a tween ended (landed, cancelled or lost its object): it is never stepped again.
    void End(Tween& tween);
    void Sweep();

    Scene& scene_;
    // In start order, which is the order they step in. Ended ones are swept after each Update.
    std::vector<std::unique_ptr<Tween>> tweens_;
    // Ended tweens kept for reuse, so steady play allocates nothing per frame.
    std::vector<std::unique_ptr<Tween>> spare_;
    bool anyEnded_ = false; // since the last sweep
    int nextId_ = 1;
    uint64_t frame_ = 0; // of the last Update
};

} // namespace engine
