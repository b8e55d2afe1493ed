#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_loader.h"
#include "engine/store/store.h"

namespace engine {

namespace {
World* g_current = nullptr;
constexpr double kTimeEpsilon = 1e-5; // float frame times summed in double drift by ~1e-8 a frame

/// Removes `value` (listed once) searching from the back: objects and components mostly go in
/// the reverse of the order they were listed in, children last first.
template <class T>
void eraseLast(std::vector<T*>& list, const T* value) {
    for (size_t i = list.size(); i-- > 0;)
        if (list[i] == value) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void ensureCoreTypes() {
    if (!Registry::get().find("Transform")) Registry::get().add<Transform>("Transform");
}
} // namespace

World* World::current() { return g_current; }
void World::makeCurrent() { g_current = this; }

size_t World::nextServiceSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

World::World() {
    ensureCoreTypes();
    g_current = this;
}

World::~World() {
    // Components' OnDisable/OnDestroy may still talk to services (physics bodies leave their
    // world), so objects go first, services last.
    routines_.clear();
    routinesAdded_.clear();
    // Last root first, as in a scene switch: every index is then trimmed at its end.
    std::vector<Ref<GameObject>> roots(roots_.begin(), roots_.end());
    for (auto r = roots.rbegin(); r != roots.rend(); ++r)
        if (GameObject* o = r->get()) destroyTree(*o);
    objects_.clear();
    ownedServices_.clear();
    if (g_current == this) g_current = nullptr;
}

// --- hook lists -------------------------------------------------------------------------------

void World::HookList::add(Component* c) {
    if (c->hookPos_[id] >= 0) return;
    c->hookPos_[id] = static_cast<int>(items.size());
    items.push_back(c);
}

void World::HookList::remove(Component* c) {
    int pos = c->hookPos_[id];
    if (pos < 0) return;
    items[static_cast<size_t>(pos)] = nullptr;
    c->hookPos_[id] = -1;
    ++holes;
}

void World::HookList::compact() {
    if (!holes) return;
    size_t out = 0;
    for (Component* c : items)
        if (c) {
            c->hookPos_[id] = static_cast<int>(out);
            items[out++] = c;
        }
    items.resize(out);
    holes = 0;
}

// --- frame -------------------------------------------------------------------------------------

void World::step(float dt) { frame(dt, false); }

void World::stepMeasured(float dt) { frame(std::min(dt, time_.maximumDeltaTime), true); }

void World::frame(float dt, bool measured) {
    g_current = this;
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0; // bad frame times never run the clock backwards or away
    if (!(time_.timeScale >= 0)) time_.timeScale = 0;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;
    ++time_.frameCount;

    performPendingLoad(); // a scene requested last frame: built dormant, then replaces the old one
    runStarts();
    for (auto* s : serviceOrder_) s->onInput(*this); // in the order services were added: UI after input
    runPhysics(measured);
    runHook(updateList_, &Component::Update);
    runScheduled(); // due Invoke calls, then the timed sequences they may have started
    runRoutines();
    runHook(lateList_, &Component::LateUpdate);
    if (renderHook) renderHook(*this);
    // Destruction last, so every callback of this frame saw the objects it was handed; the
    // services' frame end and the store's commit after it see only what survives the frame.
    runDestroyQueue();
    for (auto* s : serviceOrder_) s->onFrameEnd(*this);
    if (store_) store_->commit();
}

void World::runStarts() {
    // Components switched on by a Start (a level manager showing its level's content) start in
    // this same step, so everything a scene holds at start-up has started before the first physics
    // step and counts its scheduled calls from the same game clock. The passes are bounded: a
    // Start that keeps spawning starters leaves the rest for the next frame.
    constexpr int kMaxPasses = 16;
    for (int pass = 0; pass < kMaxPasses && !startQueue_.empty(); ++pass) {
        startScratch_.swap(startQueue_);
        startQueue_.clear();
        std::sort(startScratch_.begin(), startScratch_.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
            Component* x = a.get();
            Component* y = b.get();
            if (!x || !y) return x && !y;
            return x->serial_ < y->serial_;
        });
        for (auto& ref : startScratch_) {
            Component* c = ref.get();
            if (!c) continue;
            c->inStartQueue_ = false;
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->Start();
        }
        startScratch_.clear();
    }
}

void World::runPhysics(bool measured) {
    const double fixed = time_.fixedDeltaTime;
    if (fixed <= 0) return;
    accumulator_ += time_.deltaTime;
    // "At most maximumDeltaTime / fixedDeltaTime" steps: 16 for 1/3 s and 0.02 s. The epsilon keeps
    // an exact ratio such as 0.1 / 0.02 from rounding down to 4.
    const int maxSteps =
        measured ? std::max(1, static_cast<int>(std::floor(time_.maximumDeltaTime / fixed + 1e-4))) : 1 << 30;
    int steps = 0;
    const float frameDelta = time_.deltaTime;
    while (accumulator_ + 1e-7 >= fixed) {
        if (steps == maxSteps) {
            accumulator_ = std::fmod(accumulator_, fixed); // the rest is dropped
            break;
        }
        accumulator_ -= fixed;
        ++steps;
        time_.inFixedStep = true;
        time_.deltaTime = static_cast<float>(fixed);
        runHook(fixedList_, &Component::FixedUpdate);
        for (auto* s : serviceOrder_) s->onPhysicsStep(*this, static_cast<float>(fixed));
        time_.inFixedStep = false;
        time_.deltaTime = frameDelta;
    }
    if (accumulator_ < 0) accumulator_ = 0;
}

void World::runHook(HookList& list, void (Component::*hook)()) {
    const size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list.items[i];
        if (c && c->started_ && c->isActiveAndEnabled()) (c->*hook)();
    }
    list.compact();
}

// --- scheduled calls -------------------------------------------------------------------------------

void World::invoke(Component& c, std::string_view method, float delay) {
    const MethodInfo* m = c.type().method(method);
    if (!m) {
        Debug::LogError("Invoke: " + c.typeName() + " on '" + c.gameObject().path() + "' has no method '" +
                        std::string(method) + "'");
        return;
    }
    if (m->arg != ArgKind::None) {
        Debug::LogError("Invoke: " + c.typeName() + "." + m->name + " takes an argument and cannot be scheduled");
        return;
    }
    if (!(delay >= 0)) delay = 0;
    scheduled_.push_back({time_.time + delay, scheduleSeq_++, Ref<Component>(c), m});
    std::push_heap(scheduled_.begin(), scheduled_.end(), std::greater<>());
}

void World::cancelInvoke(Component& c, std::string_view method) {
    auto before = scheduled_.size();
    std::erase_if(scheduled_, [&](const Scheduled& s) {
        return s.target.get() == &c && (method.empty() || s.method->name == method);
    });
    if (scheduled_.size() != before) std::make_heap(scheduled_.begin(), scheduled_.end(), std::greater<>());
}

bool World::isInvoking(const Component& c, std::string_view method) const {
    return std::any_of(scheduled_.begin(), scheduled_.end(), [&](const Scheduled& s) {
        return s.target.get() == &c && (method.empty() || s.method->name == method);
    });
}

void World::runScheduled() {
    // Calls scheduled while this phase runs wait for the next frame, even with zero delay.
    const uint64_t limit = scheduleSeq_;
    scheduledScratch_.clear();
    while (!scheduled_.empty() && scheduled_.front().due <= time_.time + kTimeEpsilon) {
        std::pop_heap(scheduled_.begin(), scheduled_.end(), std::greater<>());
        Scheduled s = scheduled_.back();
        scheduled_.pop_back();
        if (s.seq >= limit) {
            scheduledScratch_.push_back(s);
            continue;
        }
        Component* c = s.target.get();
        if (!c || c->destroyMarked_ || c->gameObject().markedForDestroy()) continue;
        s.method->call(*c, MethodArg{});
    }
    for (auto& s : scheduledScratch_) {
        scheduled_.push_back(s);
        std::push_heap(scheduled_.begin(), scheduled_.end(), std::greater<>());
    }
    scheduledScratch_.clear();
}

// --- timed sequences -------------------------------------------------------------------------------

void World::startRoutine(Component& c, Routine r) {
    if (!c.isActiveAndEnabled()) {
        Debug::LogError("StartCoroutine: " + c.typeName() + " on '" + c.gameObject().path() +
                        "' is not active; the sequence does not run");
        return;
    }
    RoutineEntry e;
    e.owner = Ref<Component>(c);
    e.routine = std::make_unique<Routine>(std::move(r));
    if (!resumeRoutine(e)) return;
    (inRoutinePhase_ ? routinesAdded_ : routines_).push_back(std::move(e));
}

bool World::resumeRoutine(RoutineEntry& e) {
    e.running = true;
    bool alive = e.routine->resume();
    e.running = false;
    if (!alive || e.dead) {
        e.dead = true;
        e.routine.reset();
        return false;
    }
    const RoutineWait& w = e.routine->wait();
    e.waitFrame = w.kind != RoutineWait::Kind::Seconds;
    e.frameStarted = time_.frameCount;
    e.resumeAt = time_.time + w.seconds;
    return true;
}

void World::stopRoutines(const Component& c) {
    auto stop = [&](std::vector<RoutineEntry>& list) {
        for (auto& e : list)
            if (!e.dead && e.owner.get() == &c) {
                e.dead = true;
                if (!e.running) e.routine.reset(); // a running frame is freed when it suspends
            }
    };
    stop(routines_);
    stop(routinesAdded_);
    if (!inRoutinePhase_) std::erase_if(routines_, [](const RoutineEntry& e) { return e.dead && !e.running; });
}

void World::runRoutines() {
    if (routines_.empty()) return;
    inRoutinePhase_ = true;
    for (auto& e : routines_) {
        if (e.dead) continue;
        Component* c = e.owner.get();
        if (!c || !c->isActiveAndEnabled()) {
            e.dead = true;
            e.routine.reset();
            continue;
        }
        bool due = e.waitFrame ? e.frameStarted < time_.frameCount : e.resumeAt <= time_.time + kTimeEpsilon;
        if (due) resumeRoutine(e);
    }
    inRoutinePhase_ = false;
    std::erase_if(routines_, [](const RoutineEntry& e) { return e.dead; });
    for (auto& e : routinesAdded_)
        if (!e.dead) routines_.push_back(std::move(e));
    routinesAdded_.clear();
}

// --- objects -------------------------------------------------------------------------------------

GameObject& World::newObject(std::string name, Transform* parent) {
    std::unique_ptr<GameObject> obj(new GameObject()); // the world is the owner of every object
    GameObject& o = *obj;
    o.name_ = std::move(name);
    o.world_ = this;
    o.serial_ = ++serial_;
    objectSlot_[&o] = objects_.size();
    objects_.push_back(std::move(obj));
    auto t = std::make_unique<Transform>();
    o.transform_ = t.get();
    attach(o, std::move(t), *Registry::typeOf<Transform>());
    if (parent) {
        o.transform_->parent_ = parent;
        parent->children_.push_back(o.transform_);
    }
    return o;
}

Component& World::attach(GameObject& obj, std::unique_ptr<Component> c, const TypeInfo& type) {
    Component& ref = *c;
    ref.owner_ = &obj;
    ref.type_ = &type;
    ref.serial_ = ++serial_;
    obj.components_.push_back(std::move(c));
    if (obj.live_) typeIndex_[&type].push_back(&ref);
    return ref;
}

GameObject& World::createObject(std::string name) {
    GameObject& o = newObject(std::move(name), nullptr);
    goLive(o);
    return o;
}

void World::goLive(GameObject& root) { goLive(std::vector<GameObject*>{&root}); }

void World::goLive(const std::vector<GameObject*>& roots) {
    // Index every new object and mark the ones that will be active before any Awake runs, so
    // that Awake of any of them finds all the others, wherever they stand in the file.
    std::vector<GameObject*> stack;
    for (GameObject* root : roots) {
        Transform* parent = root->transform_->parent_;
        root->activeInHierarchy_ =
            root->activeSelf_ && !root->destroyMarked_ && (!parent || parent->gameObject().activeInHierarchy_);
        stack.push_back(root);
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            o->live_ = true;
            indexInsert(tagIndex_[o->tag_], o);
            for (auto& c : o->components_) typeIndex_[c->type_].push_back(c.get());
            for (auto it = o->transform_->children_.rbegin(); it != o->transform_->children_.rend(); ++it) {
                GameObject& child = (*it)->gameObject();
                child.activeInHierarchy_ = o->activeInHierarchy_ && child.activeSelf_ && !child.destroyMarked_;
                stack.push_back(&child);
            }
        }
        if (!parent) roots_.push_back(root);
    }
    // Then Awake and OnEnable, in file order. A callback may switch, spawn or destroy objects.
    std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
    for (auto& r : refs)
        if (GameObject* o = r.get()) wakeTree(*o);
}

void World::wakeTree(GameObject& obj) {
    if (!obj.activeInHierarchy_) return; // never active, or switched off by an earlier Awake
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        componentActivated(*obj.components_[i]);
        if (!obj.activeInHierarchy_) return;
    }
    for (size_t i = 0; i < obj.transform_->children_.size(); ++i) {
        wakeTree(obj.transform_->children_[i]->gameObject());
        if (!obj.activeInHierarchy_) return;
    }
}

void World::indexInsert(std::vector<GameObject*>& list, GameObject* obj) {
    auto it = std::upper_bound(list.begin(), list.end(), obj,
                               [](const GameObject* a, const GameObject* b) { return a->serial_ < b->serial_; });
    list.insert(it, obj);
}

void World::awakeComponent(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    c.Awake();
}

void World::enableComponent(Component& c) {
    if (!c.enabled_ || c.enabledCalled_ || c.destroyMarked_ || !c.owner_->activeInHierarchy_) return;
    c.enabledCalled_ = true;
    const HookFlags& h = c.type_->hooks;
    if (h.fixedUpdate) fixedList_.add(&c);
    if (h.update) updateList_.add(&c);
    if (h.lateUpdate) lateList_.add(&c);
    if (!c.started_ && !c.inStartQueue_) {
        c.inStartQueue_ = true;
        startQueue_.push_back(Ref<Component>(c));
    }
    c.OnEnable();
}

void World::componentActivated(Component& c) {
    awakeComponent(c);
    if (c.owner_->activeInHierarchy_) enableComponent(c);
}

void World::componentDeactivated(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    fixedList_.remove(&c);
    updateList_.remove(&c);
    lateList_.remove(&c);
    c.OnDisable();
}

void World::activateTree(GameObject& obj) {
    if (obj.destroyMarked_) return;
    obj.activeInHierarchy_ = true;
    // Index walks: a callback may add components or children.
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        componentActivated(*obj.components_[i]);
        if (!obj.activeInHierarchy_) return; // a callback switched the object off again
    }
    for (size_t i = 0; i < obj.transform_->children_.size(); ++i) {
        GameObject& child = obj.transform_->children_[i]->gameObject();
        if (child.activeSelf_ && !child.activeInHierarchy_ && child.live_) activateTree(child);
        if (!obj.activeInHierarchy_) return;
    }
}

void World::deactivateTree(GameObject& obj) {
    obj.activeInHierarchy_ = false;
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        stopRoutines(c);
        componentDeactivated(c);
    }
    for (size_t i = 0; i < obj.transform_->children_.size(); ++i) {
        GameObject& child = obj.transform_->children_[i]->gameObject();
        if (child.activeInHierarchy_) deactivateTree(child);
    }
}

void World::setObjectActive(GameObject& obj, bool active) {
    obj.activeSelf_ = active;
    onReparent(obj);
}

void World::onReparent(GameObject& obj) {
    if (!obj.live_) return;
    Transform* parent = obj.transform_->parent_;
    auto it = std::find(roots_.begin(), roots_.end(), &obj);
    if (parent && it != roots_.end()) roots_.erase(it);
    if (!parent && it == roots_.end()) roots_.push_back(&obj);
    bool want = obj.activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_) && !obj.destroyMarked_;
    if (want && !obj.activeInHierarchy_) activateTree(obj);
    else if (!want && obj.activeInHierarchy_) deactivateTree(obj);
}

void World::setComponentEnabled(Component& c, bool on) {
    c.enabled_ = on;
    if (!c.owner_->live_ || !c.owner_->activeInHierarchy_) return;
    if (on) componentActivated(c);
    else componentDeactivated(c);
}

void World::retag(GameObject& obj, std::string tag) {
    std::erase(tagIndex_[obj.tag_], &obj);
    obj.tag_ = std::move(tag);
    indexInsert(tagIndex_[obj.tag_], &obj);
}

Component* World::addComponent(GameObject& obj, const TypeInfo& type) {
    if (&type == Registry::typeOf<Transform>()) return obj.transform_;
    Component& c = attach(obj, type.create(), type);
    if (obj.live_ && obj.activeInHierarchy_) componentActivated(c);
    return &c;
}

void World::dontDestroyOnLoad(GameObject& obj) { obj.transform_->root()->gameObject().keep_ = true; }

// --- spawning --------------------------------------------------------------------------------------

GameObject* World::cloneTree(const GameObject& src, Transform* parent, CloneMap& map) {
    GameObject& o = newObject(src.name_, parent);
    o.tag_ = src.tag_;
    o.layer_ = src.layer_;
    o.activeSelf_ = src.activeSelf_;
    o.transform_->localPosition_ = src.transform_->localPosition_;
    o.transform_->localRotation_ = src.transform_->localRotation_;
    o.transform_->localScale_ = src.transform_->localScale_;
    o.transform_->invalidateWorld();
    map[&src] = &o;
    map[src.transform_] = o.transform_;
    for (size_t i = 1; i < src.components_.size(); ++i) {
        const Component& sc = *src.components_[i];
        Component& c = attach(o, sc.type_->create(), *sc.type_);
        c.enabled_ = sc.enabled_;
        map[&sc] = &c;
    }
    for (Transform* child : src.transform_->children_) cloneTree(child->gameObject(), o.transform_, map);
    return &o;
}

GameObject* World::instantiate(const GameObject& original) {
    return instantiate(original, original.transform_->position(), original.transform_->rotation());
}

GameObject* World::instantiate(const GameObject& original, const Vec3& pos, const Quat& rot) {
    CloneMap map;
    GameObject* root = cloneTree(original, nullptr, map);
    root->name_ = original.name_ + "(Clone)";
    for (auto& [from, to] : map) {
        auto* sc = dynamic_cast<const Component*>(from);
        if (!sc || dynamic_cast<const Transform*>(sc)) continue;
        auto* dc = static_cast<Component*>(to);
        for (const auto& f : sc->type_->fields) f.copy(*dc, *sc, map);
    }
    root->transform_->localPosition_ = pos;
    root->transform_->localRotation_ = rot;
    root->transform_->localScale_ = original.transform_->lossyScale();
    root->transform_->invalidateWorld();
    goLive(*root);
    return root;
}

GameObject* World::instantiatePrefab(std::string_view name) {
    try {
        GameObject* root = SceneLoader(*this).buildPrefab(std::string(name));
        goLive(*root);
        return root;
    } catch (const LoadError& e) {
        Debug::LogError(e.what());
        return nullptr;
    }
}

// --- destruction -----------------------------------------------------------------------------------

void World::markDestroy(GameObject& obj) {
    if (obj.destroyMarked_) return;
    destroyQueue_.push_back(Ref<GameObject>(obj));
    std::vector<GameObject*> stack{&obj};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroyMarked_ = true;
        for (Transform* c : o->transform_->children_) stack.push_back(&c->gameObject());
    }
}

void World::destroy(GameObject& obj, float delay) {
    if (delay > 0) delayedDestroys_.push_back({Ref<GameObject>(obj), time_.time + delay});
    else markDestroy(obj);
}

void World::destroy(Component& c) {
    if (&c == c.owner_->transform_) {
        Debug::LogError("Destroy: the transform of '" + c.owner_->path() + "' cannot be removed");
        return;
    }
    if (c.destroyMarked_) return;
    c.destroyMarked_ = true;
    componentDestroyQueue_.push_back(Ref<Component>(c));
}

void World::destroyImmediate(GameObject& obj) {
    obj.destroyMarked_ = true;
    destroyTree(obj);
}

void World::runDestroyQueue() {
    if (!delayedDestroys_.empty()) {
        for (auto& d : delayedDestroys_)
            if (d.obj && d.due <= time_.time + kTimeEpsilon) markDestroy(*d.obj);
        std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) { return !d.obj || d.obj->destroyMarked_; });
    }
    // OnDestroy may destroy more; keep going until the queues are empty.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        destroyScratch_.swap(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : destroyScratch_)
            if (GameObject* o = ref.get()) destroyTree(*o);
        destroyScratch_.clear();
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& ref : comps)
            if (Component* c = ref.get()) destroyComponentNow(*c);
    }
}

void World::destroyComponentNow(Component& c) {
    GameObject& o = *c.owner_;
    stopRoutines(c);
    componentDeactivated(c);
    if (c.awoken_ && !c.destroyCalled_) {
        c.destroyCalled_ = true;
        c.OnDestroy();
    }
    for (auto& r : startQueue_)
        if (r.get() == &c) r.reset();
    if (o.live_) std::erase(typeIndex_[c.type_], &c);
    fixedList_.remove(&c);
    updateList_.remove(&c);
    lateList_.remove(&c);
    std::erase_if(o.components_, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void World::destroyTree(GameObject& obj) {
    // Children first: a parent's OnDestroy may still read its children's state, never the reverse.
    while (!obj.transform_->children_.empty()) destroyTree(obj.transform_->children_.back()->gameObject());
    bool wasActive = obj.activeInHierarchy_;
    obj.activeInHierarchy_ = false;
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        stopRoutines(c);
        if (wasActive || c.enabledCalled_) componentDeactivated(c);
    }
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        c.destroyMarked_ = true;
        if (c.awoken_ && !c.destroyCalled_) {
            c.destroyCalled_ = true;
            c.OnDestroy();
        }
    }
    eraseObject(obj);
}

void World::eraseObject(GameObject& obj) {
    // A callback above may have given the object children again; they go with it.
    while (!obj.transform_->children_.empty()) destroyTree(obj.transform_->children_.back()->gameObject());
    for (auto& c : obj.components_) {
        fixedList_.remove(c.get());
        updateList_.remove(c.get());
        lateList_.remove(c.get());
        if (c->inStartQueue_)
            for (auto& r : startQueue_)
                if (r.get() == c.get()) r.reset();
        if (obj.live_) eraseLast(typeIndex_[c->type_], c.get());
    }
    if (obj.live_) {
        eraseLast(tagIndex_[obj.tag_], &obj);
        eraseLast(roots_, &obj);
    }
    if (Transform* p = obj.transform_->parent_) eraseLast(p->children_, obj.transform_);
    auto it = objectSlot_.find(&obj);
    if (it == objectSlot_.end()) return;
    size_t slot = it->second;
    objectSlot_.erase(it);
    if (slot != objects_.size() - 1) {
        std::swap(objects_[slot], objects_.back());
        objectSlot_[objects_[slot].get()] = slot;
    }
    objects_.pop_back(); // the object and its components go; every handle to them reads empty
}

// --- finds -----------------------------------------------------------------------------------------

GameObject* World::findWithTag(std::string_view tag) const {
    auto it = tagIndex_.find(tag);
    if (it == tagIndex_.end()) return nullptr;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_ && !o->destroyMarked_) return o;
    return nullptr;
}

void World::findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    out.clear();
    auto it = tagIndex_.find(tag);
    if (it == tagIndex_.end()) return;
    out.reserve(it->second.size()); // a caller's scratch grows once, not step by step
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_ && !o->destroyMarked_) out.push_back(o);
}

size_t World::taggedCount(std::string_view tag) const {
    auto it = tagIndex_.find(tag);
    return it == tagIndex_.end() ? 0 : it->second.size();
}

GameObject* World::find(std::string_view name) const {
    GameObject* best = nullptr;
    for (auto& o : objects_)
        if (o->live_ && o->activeInHierarchy_ && !o->destroyMarked_ && o->name_ == name &&
            (!best || o->serial_ < best->serial_))
            best = o.get();
    return best;
}

namespace {
GameObject* findBelow(GameObject& at, std::string_view rest) {
    if (rest.empty()) return &at;
    size_t slash = rest.find('/');
    std::string_view name = rest.substr(0, slash);
    std::string_view tail = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    for (Transform* c : at.transform().children())
        if (c->gameObject().name() == name)
            if (GameObject* hit = findBelow(c->gameObject(), tail)) return hit;
    return nullptr;
}
} // namespace

GameObject* World::findPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    std::string_view tail = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (GameObject* r : roots_)
        if (r->name_ == name && !r->destroyMarked_)
            if (GameObject* hit = findBelow(*r, tail)) return hit;
    return nullptr;
}

Component* World::findComponentOfType(const TypeInfo& type) const {
    auto it = typeIndex_.find(&type);
    if (it == typeIndex_.end()) return nullptr;
    Component* best = nullptr;
    for (Component* c : it->second)
        if (c->findable() && (!best || c->serial_ < best->serial_)) best = c;
    return best;
}

void World::findComponentsOfType(const TypeInfo& type, std::vector<Component*>& out) const {
    out.clear();
    auto it = typeIndex_.find(&type);
    if (it == typeIndex_.end()) return;
    for (Component* c : it->second)
        if (c->findable()) out.push_back(c);
    std::sort(out.begin(), out.end(), [](Component* a, Component* b) { return a->serial_ < b->serial_; });
}

// --- scenes ----------------------------------------------------------------------------------------

void World::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.scenes.size())) {
        Debug::LogError("LoadScene: build index " + std::to_string(buildIndex) + " is not in the " +
                        (buildList_.flow.empty() ? std::string("current") : buildList_.flow) + " build list (" +
                        std::to_string(buildList_.scenes.size()) + " scenes)");
        return;
    }
    pendingLoad_ = PendingLoad{buildIndex, buildList_.scenes[static_cast<size_t>(buildIndex)].file,
                               buildList_.scenes[static_cast<size_t>(buildIndex)].name};
}

void World::loadScene(std::string_view name) {
    auto idx = buildList_.indexOf(name);
    if (!idx) {
        Debug::LogError("LoadScene: no scene named '" + std::string(name) + "' in the build list");
        return;
    }
    loadScene(*idx);
}

void World::loadSceneFile(const std::filesystem::path& file) { pendingLoad_ = PendingLoad{-1, file, {}}; }

void World::performPendingLoad() {
    if (!pendingLoad_) return;
    PendingLoad p = std::move(*pendingLoad_);
    pendingLoad_.reset();
    try {
        loadSceneFileNow(p.file, p.index, p.name);
        loadFailure_.clear();
    } catch (const LoadError& e) {
        loadFailure_ = e.what();
        Debug::LogError(loadFailure_ + " (staying on scene '" + sceneName_ + "')");
    }
}

void World::loadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.scenes.size()))
        throw LoadError("build index " + std::to_string(buildIndex) + " is not in the build list");
    const auto& e = buildList_.scenes[static_cast<size_t>(buildIndex)];
    loadSceneFileNow(e.file, buildIndex, e.name);
}

void World::loadSceneFileNow(const std::filesystem::path& file, int buildIndex, std::string name) {
    std::filesystem::path full = file.is_absolute() ? file : assetsRoot_ / file;
    std::vector<GameObject*> roots = SceneLoader(*this).buildScene(full);
    if (name.empty()) name = full.stem().string();
    replaceScene(std::move(roots), buildIndex, std::move(name));
}

void World::addSceneJson(const Json& doc, const std::string& file) {
    goLive(SceneLoader(*this).buildSceneJson(doc, file));
}

void World::replaceScene(std::vector<GameObject*> newRoots, int index, std::string name) {
    if (store_) store_->commit();
    pendingLoad_.reset();
    // Handles, not pointers: an OnDestroy below may destroy another root of the old scene.
    std::vector<Ref<GameObject>> old;
    for (GameObject* r : roots_)
        if (!r->keep_) old.push_back(Ref<GameObject>(r));
    // Last root first: the roots, tag and type lists are in creation order, so each object leaves
    // them from their ends and a scene of any size unloads in time linear in its objects.
    for (auto ref = old.rbegin(); ref != old.rend(); ++ref)
        if (GameObject* r = ref->get()) destroyTree(*r);
    // Delayed destroys of kept objects still happen; those of the old scene read empty now.
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.obj; });
    sceneIndex_ = index;
    sceneName_ = std::move(name);
    goLive(newRoots);
    for (auto* s : serviceOrder_) s->onSceneLoaded(*this);
}

void World::requestQuit() { quitRequested_ = true; }

void World::quit() {
    std::vector<Component*> all;
    for (auto& o : objects_)
        if (o->live_)
            for (auto& c : o->components_) all.push_back(c.get());
    std::sort(all.begin(), all.end(), [](Component* a, Component* b) { return a->serial_ < b->serial_; });
    std::vector<Ref<Component>> refs(all.begin(), all.end());
    for (auto& r : refs)
        if (Component* c = r.get(); c && c->awoken_) c->OnApplicationQuit();
    for (auto* s : serviceOrder_) s->onQuit(*this);
    if (store_) store_->commit();
    quitRequested_ = true;
}

} // namespace engine
