#include "platform/core/scene.h"

#include "platform/core/log.h"
#include "platform/core/physics.h"
#include "platform/core/tweens.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>

namespace engine {

Scene::Scene(uint64_t seed)
    : random_(seed), tweens_(std::make_unique<Tweens>(*this)),
      physics_(std::make_unique<Physics>(*this)) {
    slots_.reserve(1024);
    order_.reserve(1024);
}

size_t Scene::NextServiceIndex() {
    static std::atomic<size_t> next{0};
    return next++;
}

Scene::~Scene() {
    // Routines and tweens may hold handles into the scene: end them while it is still whole.
    routines_.Clear();
    delayedCalls_.clear();
    tweens_.reset();
    // Children before parents is not needed: objects hold no ownership of each other.
    for (auto& slot : slots_)
        slot.object.reset();
    physics_.reset();
}

Object& Scene::NewObject(std::string name, Object* parent) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& slot = slots_[index];
    slot.object =
        std::make_unique<Object>(*this, ObjectId{index, slot.generation}, std::move(name));
    Object& object = *slot.object;
    object.sequence_ = nextSequence_++;
    if (parent) {
        object.parent_ = parent;
        object.activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(&object);
    }
    order_.push_back(&object);
    return object;
}

Object& Scene::Create(std::string name, Object* parent) {
    Object& object = NewObject(std::move(name), parent);
    object.MarkTeleported();
    if (!loading_) Activate(object);
    return object;
}

Object& Scene::Instantiate(const Template& t, Vec3 position, Quat rotation, Object* parent) {
    std::vector<std::pair<Object*, const TemplateNode*>> built;
    ++loading_; // hold creation steps until every behaviour of the tree is attached
    BuildNode(t.root, parent, built);
    Object& root = *built.front().first;
    root.SetPosition(position);
    root.SetRotation(rotation);
    for (auto& [object, node] : built) {
        for (auto& build : node->build)
            build(*object, root);
    }
    --loading_;
    if (observer_) observer_->Instantiated(root, t.name);
    if (!loading_ && root.IsLive()) Activate(root);
    return root;
}

void Scene::BuildNode(const TemplateNode& node, Object* parent,
                      std::vector<std::pair<Object*, const TemplateNode*>>& built) {
    Object& object = NewObject(node.name, parent);
    object.tag_ = node.tag;
    object.activeSelf_ = node.active;
    object.RefreshActiveInHierarchy();
    object.localPosition_ = node.position;
    object.localRotation_ = node.rotation;
    object.localScale_ = node.scale;
    object.MarkStale(Object::kAllStale);
    object.MarkTeleported();
    built.emplace_back(&object, &node);
    for (const TemplateNode& child : node.children)
        BuildNode(child, &object, built);
}

void Scene::EndLoad() {
    if (--loading_ > 0) return;
    // Creation steps in scene order; objects created by them are handled when they are made.
    size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
        Object* o = order_[i];
        if (!o->destroyPending_ && (!o->parent_) && o->IsLive()) Activate(*o);
    }
}

void Scene::Activate(Object& object) {
    if (loading_ || object.destroyPending_ || !object.ActiveInHierarchy()) return;
    object.created_ = true;
    // NOTE: a hook may add behaviours (growing the vector): index, do not iterate.
    for (size_t i = 0; i < object.behaviours_.size(); ++i) {
        Behaviour* b = object.behaviours_[i].get();
        if (!b->created_) {
            b->created_ = true;
            // Scene order, then the behaviour's place on its object.
            awaitingFirstRun_.push_back({&object, b, (object.sequence_ << 16) | i});
            firstRunMayStart_ = true;
            b->Created();
        }
        if (b->enabled_ && !b->enabledCalled_ && object.IsLive()) {
            b->enabledCalled_ = true;
            b->OnEnabled();
        }
        if (!object.IsLive()) return; // a hook deactivated or destroyed the object
    }
    for (size_t i = 0; i < object.children_.size(); ++i) {
        Object* child = object.children_[i];
        if (child->activeSelf_) Activate(*child);
    }
}

void Scene::Destroy(Handle handle) {
    if (Object* o = handle.Get()) Destroy(*o);
}

void Scene::Destroy(Object& object) {
    if (object.destroyPending_) return;
    object.destroyPending_ = true;
    ++livenessChanges_;
    pendingDestroy_.push_back(&object);
    tweens_->CancelAll(object);
    for (Object* child : object.children_)
        Destroy(*child);
}

void Scene::RemoveDestroyed() {
    if (pendingDestroy_.empty()) return;
    // Destroying may mark more (a destructor destroying a partner): drain until empty.
    while (!pendingDestroy_.empty()) {
        destroyBatch_.clear();
        destroyBatch_.swap(pendingDestroy_); // both keep their buffers: no allocation
        std::vector<Object*>& batch = destroyBatch_;
        for (Object* o : batch) {
            if (observer_) observer_->Destroyed(*o);
            routines_.StopAll(o->Id());
        }
        std::erase_if(delayedCalls_, [](const DelayedCall& c) {
            return !c.host.Get() || c.host->destroyPending_;
        });
        auto gone = [](const FirstRunEntry& e) { return e.object->destroyPending_; };
        std::erase_if(awaitingFirstRun_, gone);
        std::erase_if(frameSteppers_, gone);
        std::erase_if(afterFrameSteppers_, gone);
        for (Object* o : batch) {
            if (o->parent_ && !o->parent_->destroyPending_) std::erase(o->parent_->children_, o);
            for (Object* child : o->children_) {
                // Pending too, unless it was moved under this object after the destroy.
                child->parent_ = nullptr;
                child->MarkStale(Object::kAllStale);
                child->RefreshActiveInHierarchy();
            }
            o->children_.clear();
        }
        // Scene order is creation order: the search starts at the oldest object leaving.
        uint64_t oldest = UINT64_MAX;
        for (Object* o : batch)
            oldest = std::min(oldest, o->sequence_);
        auto from = std::lower_bound(order_.begin(), order_.end(), oldest,
                                     [](Object* o, uint64_t s) { return o->sequence_ < s; });
        order_.erase(
            std::remove_if(from, order_.end(), [](Object* o) { return o->destroyPending_; }),
            order_.end());
        for (Object* o : batch) {
            Slot& slot = slots_[o->Id().index];
            ++slot.generation;
            if (slot.generation == 0) slot.generation = 1;
            freeSlots_.push_back(o->Id().index);
            slot.object.reset();
        }
    }
}

Object* Scene::FindWithTag(std::string_view tag) const {
    for (Object* o : order_) {
        if (o->tag_ == tag && o->IsLive()) return o;
    }
    return nullptr;
}

std::vector<Object*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<Object*> found;
    for (Object* o : order_) {
        if (o->tag_ == tag && o->IsLive()) found.push_back(o);
    }
    return found;
}

Object* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Object* o : order_) {
        if (o->parent_ || o->destroyPending_ || o->name_ != head) continue;
        if (slash == std::string_view::npos) return o;
        if (Object* found = o->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

size_t Scene::LiveObjectCount() const {
    return static_cast<size_t>(
        std::count_if(order_.begin(), order_.end(), [](Object* o) { return !o->destroyPending_; }));
}

void Scene::AddTemplate(Template t) {
    std::string name = t.name;
    templates_[std::move(name)] = std::move(t);
}

const Template* Scene::FindTemplate(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second;
}

float Scene::Tuning(std::string_view key, float fallback) const {
    auto it = tuning_.find(key);
    return it == tuning_.end() ? fallback : it->second;
}

template <class F>
void Scene::ForEachLiveBehaviour(F&& f) {
    // Objects created during the walk are left for next time; destroyed ones are only marked.
    // A hook may deactivate or destroy its own or a later object, so liveness is tested at each.
    size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
        Object* o = order_[i];
        for (size_t j = 0; j < o->behaviours_.size() && o->IsLive(); ++j) {
            Behaviour* b = o->behaviours_[j].get();
            if (b->enabled_ && b->created_) f(*b);
        }
    }
}

void Scene::RunFirstRunSteps() {
    if (awaitingFirstRun_.empty() || !firstRunMayStart_) return;
    firstRunMayStart_ = false; // a first-run step below may set it again, for the next frame
    // In scene order, as the frame steps go. Entries that keep waiting stay in order, so a steady
    // queue is already sorted: only a frame that queued something new out of order pays for the
    // sort.
    auto byOrder = [](const FirstRunEntry& a, const FirstRunEntry& b) { return a.order < b.order; };
    if (!std::is_sorted(awaitingFirstRun_.begin(), awaitingFirstRun_.end(), byOrder))
        std::sort(awaitingFirstRun_.begin(), awaitingFirstRun_.end(), byOrder);
    // A disabled behaviour or an inactive object keeps its place in the queue: those still
    // waiting are packed to its front in place (no copy of the queue, no allocation). Behaviours
    // created by a first-run step are appended behind the walked part and wait for the next
    // frame. NOTE: index, do not iterate: appending may move the queue.
    startedBatch_.clear();
    const size_t walked = awaitingFirstRun_.size();
    size_t kept = 0;
    for (size_t i = 0; i < walked; ++i) {
        const FirstRunEntry entry = awaitingFirstRun_[i];
        Object* o = entry.object;
        if (o->destroyPending_) continue;
        Behaviour* b = entry.behaviour;
        if (!b->enabled_ || !o->IsLive()) {
            if (kept != i) awaitingFirstRun_[kept] = entry;
            ++kept;
            continue;
        }
        b->started_ = true;
        startedBatch_.push_back(entry);
        b->FirstRun();
    }
    awaitingFirstRun_.erase(awaitingFirstRun_.begin() + static_cast<long>(kept),
                            awaitingFirstRun_.begin() + static_cast<long>(walked));
    if (!startedBatch_.empty()) JoinStepLists(startedBatch_);
}

void Scene::JoinStepLists(const std::vector<FirstRunEntry>& started) {
    auto byOrder = [](const FirstRunEntry& a, const FirstRunEntry& b) { return a.order < b.order; };
    for (auto* list : {&frameSteppers_, &afterFrameSteppers_}) {
        // Mostly the newest objects' behaviours: they go at the end.
        if (list->empty() || list->back().order < started.front().order) {
            list->insert(list->end(), started.begin(), started.end());
            continue;
        }
        mergeScratch_.clear();
        std::merge(list->begin(), list->end(), started.begin(), started.end(),
                   std::back_inserter(mergeScratch_), byOrder);
        list->swap(mergeScratch_);
    }
}

// Calls `step` on each listed behaviour that is enabled on a live object at the moment its turn
// comes (a step may disable, deactivate or destroy later ones), and drops those that turned out
// to have no such step. Nothing joins or leaves a list while it is walked.
template <class Step>
void Scene::WalkSteppers(std::vector<FirstRunEntry>& steppers, Step step) {
    size_t kept = 0;
    for (size_t i = 0; i < steppers.size(); ++i) {
        const FirstRunEntry entry = steppers[i];
        if (entry.behaviour->enabled_ && entry.object->IsLive() && !step(*entry.behaviour))
            continue;
        if (kept != i) steppers[kept] = entry;
        ++kept;
    }
    steppers.resize(kept);
}

void Scene::RunFrameSteps() {
    WalkSteppers(frameSteppers_, [](Behaviour& b) {
        b.FrameStep();
        return !b.skipFrameStep_;
    });
}

void Scene::RunAfterFrameSteps() {
    WalkSteppers(afterFrameSteppers_, [](Behaviour& b) {
        b.AfterFrame();
        return !b.skipAfterFrame_;
    });
}

void Scene::SetFocus(bool focused) {
    ForEachLiveBehaviour([focused](Behaviour& b) { b.OnFocus(focused); });
}

void Scene::DispatchContact(Object& a, Object& b) {
    auto tell = [](Object& self, Object& other) {
        for (size_t j = 0; j < self.behaviours_.size(); ++j) {
            if (!self.IsLive() || !other.IsLive()) return;
            Behaviour* beh = self.behaviours_[j].get();
            if (beh->enabled_ && beh->created_) beh->OnContact(other);
        }
    };
    if (!a.IsLive() || !b.IsLive()) return;
    if (observer_) observer_->Contact(a, b);
    tell(a, b);
    tell(b, a);
}

void Scene::Invoke(Behaviour& target, std::string_view method, double delaySeconds) {
    delayedCalls_.push_back(
        {&target, target.object().handle(), std::string(method), delaySeconds, Frame()});
}

void Scene::CancelInvoke(Behaviour& target, std::string_view method) {
    std::erase_if(delayedCalls_, [&](const DelayedCall& c) {
        return c.target == &target && (method.empty() || c.method == method);
    });
}

bool Scene::IsInvoking(const Behaviour& target, std::string_view method) const {
    return std::any_of(delayedCalls_.begin(), delayedCalls_.end(), [&](const DelayedCall& c) {
        return c.target == &target && (method.empty() || c.method == method);
    });
}

void Scene::RunDelayedCalls() {
    double dt = time_.DeltaTimeExact();
    for (size_t i = 0; i < delayedCalls_.size();) {
        DelayedCall& c = delayedCalls_[i];
        Object* host = c.host.Get();
        if (!host || host->destroyPending_) {
            delayedCalls_.erase(delayedCalls_.begin() + static_cast<long>(i));
            continue;
        }
        if (!host->IsLive() || c.sinceFrame >= Frame() || (c.remaining -= dt) > 0) {
            ++i;
            continue;
        }
        // Take the call out before making it: it may invoke or cancel others.
        Behaviour* target = c.target;
        std::string method = std::move(c.method);
        delayedCalls_.erase(delayedCalls_.begin() + static_cast<long>(i));
        if (!target->Call(method)) log::Line("Invoke: no method named " + method);
    }
}

} // namespace engine
