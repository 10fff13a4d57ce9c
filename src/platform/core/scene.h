#pragma once
// The scene: owns every object, the templates they are instantiated from, the tuning values, and
// the engine systems behaviours reach (time, input, random, tweens, physics, routines).
//
// `RunFrame` is the whole frame loop, one fixed order of phases, documented where it is defined.
#include "platform/core/behaviour.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/screen.h"
#include "platform/core/service_answers.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Tweens;
class Physics;

// A template (prefab): a tree of objects with the behaviours to attach to each.
// `build` functions run once the whole tree exists, so a behaviour can be wired to its siblings
// and children (`root.Find("Visible")`); creation steps run after every build.
struct TemplateNode {
    std::string name;
    std::string tag;
    bool active = true;
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    std::vector<std::function<void(Object& self, Object& root)>> build;
    std::vector<TemplateNode> children;
};

struct Template {
    std::string name;
    TemplateNode root;
};

// Told about objects as they come and go, for the trace.
class SceneObserver {
public:
    virtual ~SceneObserver() = default;
    virtual void Instantiated(Object& /*root*/, std::string_view /*templateName*/) {}
    virtual void Destroyed(Object& /*object*/) {}
    virtual void Contact(Object& /*a*/, Object& /*b*/) {}
};

// Draws a frame; the window backend installs one, the headless backend none.
class FrameDrawer {
public:
    virtual ~FrameDrawer() = default;
    virtual void Draw(Scene& scene) = 0;
};

class Scene {
public:
    explicit Scene(uint64_t seed = 1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Time& time() { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Tweens& tweens() { return *tweens_; }
    Physics& physics() { return *physics_; }
    RoutineScheduler& routines() { return routines_; }
    Screen& screen() { return screen_; }
    // Where device services post their answers; delivered in the frame's service-answers phase.
    ServiceAnswers& answers() { return answers_; }
    // One shared instance of T per scene, made on first use (material library, UI layout, ...):
    // how modules above the core keep scene-wide state without the core knowing them.
    // Found by a number per type after the first use, since behaviours ask for their services
    // every frame.
    template <class T>
    T& Service() {
        const size_t index = ServiceIndex<T>();
        if (index < serviceByIndex_.size() && serviceByIndex_[index])
            return *static_cast<T*>(serviceByIndex_[index]);
        auto& slot = services_[std::type_index(typeid(T))];
        if (!slot)
            slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        if (index >= serviceByIndex_.size()) serviceByIndex_.resize(index + 1);
        serviceByIndex_[index] = slot.get();
        return *static_cast<T*>(slot.get());
    }
    uint64_t Frame() const { return time_.FrameCount(); }

    // --- objects ------------------------------------------------------------------------
    // A new, active, empty object (a child of `parent` if given, keeping local values).
    Object& Create(std::string name, Object* parent = nullptr);
    // A copy of the template at a world position and rotation. Its creation and enable steps
    // run before this returns (for the objects that are active).
    Object& Instantiate(const Template& t, Vec3 position, Quat rotation, Object* parent = nullptr);
    // Marks the object and its descendants; they are removed at the end of the frame.
    // Destroying a pending or gone object does nothing.
    void Destroy(Object& object);
    void Destroy(Handle handle);
    // The object a handle names, or nullptr.
    Object* Resolve(ObjectId id) const {
        if (!id || id.index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[id.index];
        return slot.generation == id.generation ? slot.object.get() : nullptr;
    }
    // The first live object with the tag, in scene order, or nullptr.
    Object* FindWithTag(std::string_view tag) const;
    std::vector<Object*> FindAllWithTag(std::string_view tag) const;
    // A root object by name, then a path below it ("Menu/Title"); inactive objects included.
    Object* Find(std::string_view path) const;
    // Counts every change that can make a behaviour start or stop taking part in the frame (an
    // object activated, deactivated or destroyed, a behaviour enabled or disabled): a system
    // that keeps a list of its live parts works it out again only when this moved.
    uint64_t LivenessChanges() const { return livenessChanges_; }
    // Objects not yet removed, in scene (creation) order.
    const std::vector<Object*>& Objects() const { return order_; }
    size_t LiveObjectCount() const;

    // Loading: objects created between `BeginLoad` and `EndLoad` get their creation steps at
    // `EndLoad`, in scene order, all before any first-run step.
    void BeginLoad() { ++loading_; }
    void EndLoad();

    // --- data ---------------------------------------------------------------------------
    void AddTemplate(Template t);
    const Template* FindTemplate(std::string_view name) const;
    // A tuning value, with the default at the read site.
    float Tuning(std::string_view key, float fallback) const;
    void SetTuning(std::string key, float value) { tuning_[std::move(key)] = value; }

    // --- frame --------------------------------------------------------------------------
    // One frame: the clock is sampled once, then every phase runs in its fixed order.
    void RunFrame(Clock& clock);
    // Focus gained or lost: every live behaviour hears it at once.
    void SetFocus(bool focused);
    void SetDrawer(FrameDrawer* drawer) { drawer_ = drawer; }
    void SetObserver(SceneObserver* observer) { observer_ = observer; }
    // The trace, if one is being written (nullptr otherwise).
    TraceSink* trace() const { return trace_; }
    void SetTrace(TraceSink* trace) { trace_ = trace; }

    // Delayed calls (see `Behaviour::Invoke`).
    void Invoke(Behaviour& target, std::string_view method, double delaySeconds);
    void CancelInvoke(Behaviour& target, std::string_view method); // empty: all of target's
    bool IsInvoking(const Behaviour& target, std::string_view method) const;

    // Contacts from the physics: tells both sides, if both are still live.
    void DispatchContact(Object& a, Object& b);

private:
    friend class Object;
    friend class Behaviour;
    using Slot = ObjectSlot;
    struct DelayedCall {
        Behaviour* target;
        Handle host;
        std::string method;
        double remaining;
        uint64_t sinceFrame;
    };

    Object& NewObject(std::string name, Object* parent);
    void BuildNode(const TemplateNode& node, Object* parent,
                   std::vector<std::pair<Object*, const TemplateNode*>>& built);
    // Runs creation and enable steps of `object` and its live descendants that have not run.
    void Activate(Object& object);
    void RunFirstRunSteps();
    void RunFrameSteps();
    void RunAfterFrameSteps();
    void RunDelayedCalls();
    void RemoveDestroyed();
    template <class F>
    void ForEachLiveBehaviour(F&& f);

    Time time_;
    Input input_;
    Random random_;
    Screen screen_;
    ServiceAnswers answers_;
    RoutineScheduler routines_;
    std::unique_ptr<Tweens> tweens_;
    std::unique_ptr<Physics> physics_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<Object*> order_;
    std::vector<Object*> pendingDestroy_;
    std::vector<DelayedCall> delayedCalls_;
    // A behaviour in a queue or list kept in scene order: `order` is its object's creation
    // sequence, then its place on the object. The object is there until the end of the frame it
    // is destroyed in, when its entries are taken out.
    struct FirstRunEntry {
        Object* object;
        Behaviour* behaviour;
        uint64_t order;
    };
    // Behaviours created but not yet through their first-run step.
    std::vector<FirstRunEntry> awaitingFirstRun_;
    // Set by what can let a waiting behaviour start (one joining the queue, a behaviour
    // enabled, an object becoming active in the hierarchy): until then the queue is not looked
    // at, since every entry in it would only wait again.
    bool firstRunMayStart_ = false;
    uint64_t livenessChanges_ = 0;
    std::vector<FirstRunEntry> startedBatch_;
    // The behaviours through their first-run step that may have a frame step (an after-frame
    // step), in scene order: the frame walks these, not every object. One leaves its list once
    // its object is destroyed or once it turned out to have no such step.
    std::vector<FirstRunEntry> frameSteppers_;
    std::vector<FirstRunEntry> afterFrameSteppers_;
    std::vector<FirstRunEntry> mergeScratch_;
    std::vector<Object*> destroyBatch_;
    // Behaviours that just ran their first-run step (in scene order) join both step lists.
    void JoinStepLists(const std::vector<FirstRunEntry>& started);
    template <class Step>
    void WalkSteppers(std::vector<FirstRunEntry>& steppers, Step step);
    std::map<std::string, Template, std::less<>> templates_;
    std::map<std::string, float, std::less<>> tuning_;
    FrameDrawer* drawer_ = nullptr;
    SceneObserver* observer_ = nullptr;
    TraceSink* trace_ = nullptr;
    std::map<std::type_index, std::shared_ptr<void>> services_;
    // The same services by their type's number (null where not made yet in this scene).
    std::vector<void*> serviceByIndex_;
    // A number per service type, the same in every scene, handed out on the type's first use.
    static size_t NextServiceIndex();
    template <class T>
    static size_t ServiceIndex() {
        static const size_t index = NextServiceIndex();
        return index;
    }
    int loading_ = 0;
    uint64_t nextSequence_ = 1;
};

} // namespace engine
