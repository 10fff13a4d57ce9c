#include "platform/core/tweens.h"

#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"

#include <algorithm>
#include <array>
#include <climits>

namespace engine {

struct Tweens::Tween {
    enum class Kind : uint8_t { X, Y, Z, LocalX, LocalY, LocalZ, Scale, Color, Alpha, Value };
    // As many channels as the kind writes: one coordinate, a scale, a colour.
    using Channels = std::array<float, 4>;

    int id = 0;
    Kind kind = Kind::Value;
    Handle target;
    Ease ease = Ease::Default;
    double delay = 0;
    double duration = 0;
    double elapsed = 0; // scaled time summed over its steps, delay included
    uint64_t startFrame = 0;
    Channels from{};
    Channels to{};
    bool stepped = false; // its options are fixed
    bool begun = false;   // the delay is over and `from` has been read
    bool ended = false;   // landed, cancelled or lost its target: never stepped again
    std::function<void()> onComplete;
    std::function<void(float)> onUpdate;
    std::function<void(float)> onValue;
};

namespace {

using Tween = Tweens::Tween;
using Kind = Tween::Kind;
using Channels = Tween::Channels;

ColorTarget* FindColorTarget(const Object& object) {
    for (const auto& behaviour : object.Behaviours()) {
        if (auto* target = dynamic_cast<ColorTarget*>(behaviour.get())) return target;
    }
    return nullptr;
}

// The coordinate a position kind writes (X and LocalX are both x).
float& Axis(Vec3& v, Kind kind) {
    int axis = static_cast<int>(kind) % 3;
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// NOTE: out of line, so the step of a running tween saves fewer registers.
[[gnu::noinline]] Channels Read(const Tween& t, const Object& object) {
    Vec3 v;
    switch (t.kind) {
    case Kind::X:
    case Kind::Y:
    case Kind::Z:
        v = object.Position();
        return {Axis(v, t.kind)};
    case Kind::LocalX:
    case Kind::LocalY:
    case Kind::LocalZ:
        v = object.LocalPosition();
        return {Axis(v, t.kind)};
    case Kind::Scale:
        v = object.LocalScale();
        return {v.x, v.y, v.z};
    case Kind::Color:
    case Kind::Alpha:
        if (ColorTarget* target = FindColorTarget(object)) {
            Color c = target->GetColor();
            return t.kind == Kind::Alpha ? Channels{c.a} : Channels{c.r, c.g, c.b, c.a};
        }
        return t.to;
    case Kind::Value:
        break;
    }
    return t.from;
}

// NOTE: out of line, like `Read`, for the registers of the other kinds' steps.
[[gnu::noinline]] void WriteColor(const Tween& t, Object& object, const Channels& value) {
    if (ColorTarget* target = FindColorTarget(object)) {
        Color c = target->GetColor();
        target->SetColor(t.kind == Kind::Alpha ? Color{c.r, c.g, c.b, value[0]}
                                               : Color{value[0], value[1], value[2], value[3]});
    }
}

// Writes only what the kind owns, so tweens of other coordinates of the same object combine.
void Write(const Tween& t, Object& object, const Channels& value) {
    Vec3 v;
    switch (t.kind) {
    case Kind::X:
    case Kind::Y:
    case Kind::Z:
        v = object.Position();
        Axis(v, t.kind) = value[0];
        return object.MoveTo(v);
    case Kind::LocalX:
    case Kind::LocalY:
    case Kind::LocalZ:
        v = object.LocalPosition();
        Axis(v, t.kind) = value[0];
        return object.MoveToLocal(v);
    case Kind::Scale:
        return object.SetLocalScale({value[0], value[1], value[2]});
    case Kind::Color:
    case Kind::Alpha:
        return WriteColor(t, object, value);
    case Kind::Value:
        if (t.onValue) t.onValue(value[0]);
        return;
    }
}

Channels Mix(const Channels& from, const Channels& to, float f) {
    Channels mixed;
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] = from[i] + (to[i] - from[i]) * f;
    return mixed;
}

// The tween's object, or null once it is gone or going.
Object* LiveTarget(const Tween& t) {
    Object* object = t.target.Get();
    return object && !object->IsDestroyPending() ? object : nullptr;
}

TweenRef Setup(Tweens& tweens, Tween& t, Kind kind, Channels to) {
    t.kind = kind;
    t.to = to;
    return TweenRef(tweens, t.id);
}

} // namespace

TweenRef& TweenRef::SetEase(Ease ease) {
    if (Tweens::Tween* t = tweens_->Find(id_)) t->ease = ease;
    return *this;
}

TweenRef& TweenRef::SetDelay(float seconds) {
    if (Tweens::Tween* t = tweens_->Find(id_)) t->delay = std::max(0.0, double{seconds});
    return *this;
}

TweenRef& TweenRef::OnComplete(std::function<void()> action) {
    if (Tweens::Tween* t = tweens_->Find(id_)) t->onComplete = std::move(action);
    return *this;
}

TweenRef& TweenRef::OnUpdate(std::function<void(float)> action) {
    if (Tweens::Tween* t = tweens_->Find(id_)) t->onUpdate = std::move(action);
    return *this;
}

Tweens::Tweens(Scene& scene) : scene_(scene) {
    // The shipped rounds keep up to about 220 tweens running at once (the most seen over the
    // autoplay soak's levels): made here, none is allocated in a frame.
    constexpr size_t kMadeAhead = 256;
    tweens_.reserve(kMadeAhead);
    spare_.reserve(kMadeAhead);
    for (size_t i = 0; i < kMadeAhead; ++i)
        spare_.push_back(std::make_unique<Tween>());
}

Tweens::~Tweens() = default;

Tweens::Tween& Tweens::Start(Object& target, float duration) {
    std::unique_ptr<Tween> t;
    if (spare_.empty()) {
        t = std::make_unique<Tween>();
    } else {
        t = std::move(spare_.back());
        spare_.pop_back();
        *t = Tween{};
    }
    t->id = nextId_;
    nextId_ = nextId_ == INT_MAX ? 1 : nextId_ + 1;
    t->target = target.handle();
    t->duration = std::max(0.0, double{duration});
    // Started during this frame's tweens phase or before it: it first steps in the next frame.
    t->startFrame = std::max(scene_.Frame(), frame_);
    tweens_.push_back(std::move(t));
    return *tweens_.back();
}

TweenRef Tweens::MoveX(Object& object, float to, float duration) {
    return Setup(*this, Start(object, duration), Kind::X, {to});
}

TweenRef Tweens::MoveY(Object& object, float to, float duration) {
    return Setup(*this, Start(object, duration), Kind::Y, {to});
}

TweenRef Tweens::MoveZ(Object& object, float to, float duration) {
    return Setup(*this, Start(object, duration), Kind::Z, {to});
}

TweenRef Tweens::MoveLocalX(Object& object, float to, float duration) {
    return Setup(*this, Start(object, duration), Kind::LocalX, {to});
}

TweenRef Tweens::MoveLocalY(Object& object, float to, float duration) {
    return Setup(*this, Start(object, duration), Kind::LocalY, {to});
}

TweenRef Tweens::MoveLocalZ(Object& object, float to, float duration) {
    return Setup(*this, Start(object, duration), Kind::LocalZ, {to});
}

TweenRef Tweens::Scale(Object& object, Vec3 to, float duration) {
    return Setup(*this, Start(object, duration), Kind::Scale, {to.x, to.y, to.z});
}

TweenRef Tweens::ColorTo(Object& object, Color to, float duration) {
    return Setup(*this, Start(object, duration), Kind::Color, {to.r, to.g, to.b, to.a});
}

TweenRef Tweens::Alpha(Object& object, float to, float duration) {
    return Setup(*this, Start(object, duration), Kind::Alpha, {to});
}

TweenRef Tweens::Value(Object& owner, float from, float to, float duration,
                       std::function<void(float)> onValue) {
    Tween& t = Start(owner, duration);
    t.from = {from};
    t.onValue = std::move(onValue);
    return Setup(*this, t, Kind::Value, {to});
}

void Tweens::Cancel(int id) {
    for (auto& t : tweens_) {
        if (t->id == id) End(*t);
    }
}

void Tweens::CancelAll(Object& object) {
    Handle target = object.handle();
    for (auto& t : tweens_) {
        if (t->target == target) End(*t);
    }
}

void Tweens::End(Tween& t) {
    t.ended = true;
    anyEnded_ = true;
}

bool Tweens::IsRunning(int id) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [id](const auto& t) { return t->id == id && !t->ended; });
}

size_t Tweens::Count() const {
    return static_cast<size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->ended; }));
}

Tweens::Tween* Tweens::Find(int id) {
    for (auto it = tweens_.rbegin(); it != tweens_.rend(); ++it) {
        Tween& t = **it;
        if (t.id == id) return t.ended || t.stepped ? nullptr : &t;
    }
    return nullptr;
}

void Tweens::Update(double scaledDelta, uint64_t frame) {
    frame_ = frame;
    // NOTE: actions run inside this loop may start tweens (appended, so the size is read again;
    // they carry this frame and wait for the next) and cancel them (marked, skipped, swept below).
    // Each tween lives in its own allocation, so a reference to it survives appends.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween& t = *tweens_[i];
        if (!t.ended && t.startFrame < frame) Advance(t, scaledDelta);
    }
    Sweep();
}

void Tweens::Advance(Tween& t, double scaledDelta) {
    Object* object = LiveTarget(t);
    if (!object) {
        End(t); // its object is gone: stop without a write or a completion
        return;
    }
    Object& target = *object;
    t.stepped = true;
    if (t.begun && scaledDelta <= 0) return; // frozen time leaves everything as it is
    t.elapsed += scaledDelta;
    if (!t.begun) {
        if (t.elapsed < t.delay) return;
        t.begun = true;
        t.from = Read(t, target);
    }
    // The same test as a routine's wait, so equal lengths end in the same frame.
    if (t.elapsed >= t.delay + t.duration) return Land(t, target);
    float eased = Evaluate(t.ease, static_cast<float>((t.elapsed - t.delay) / t.duration));
    Write(t, target, Mix(t.from, t.to, eased));
    if (t.onUpdate && !t.ended) t.onUpdate(eased);
}

void Tweens::Land(Tween& t, Object& target) {
    Write(t, target, t.to); // the target itself, not a mix that could round short of it
    if (t.onUpdate && !t.ended) t.onUpdate(1);
    if (t.ended) return; // cancelled by its own action: no completion
    End(t);
    if (t.onComplete && LiveTarget(t)) t.onComplete();
}

void Tweens::Sweep() {
    if (!anyEnded_) return; // the frames between a tween's start and its end
    anyEnded_ = false;
    size_t firstSpare = spare_.size();
    size_t kept = 0;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        if (tweens_[i]->ended) {
            spare_.push_back(std::move(tweens_[i]));
        } else {
            if (kept != i) tweens_[kept] = std::move(tweens_[i]);
            ++kept;
        }
    }
    tweens_.resize(kept);
    // Releases the actions' captures now rather than at reuse.
    for (size_t i = firstSpare; i < spare_.size(); ++i)
        *spare_[i] = Tween{};
}

} // namespace engine
