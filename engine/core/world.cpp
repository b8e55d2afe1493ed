/*
 * Runs a world's frame and the life cycle of its objects. frame() sets the clock, then runs
 * starts, physics, updates, scheduled calls, timed sequences and destruction in a fixed order over
 * shared queues and hook lists. Objects are built dormant by newObject and attach; goLive then
 * indexes them and wakes them, and spawning and createObject both take that path. Later switches
 * of activity go through activateTree and deactivateTree, which feed the same lists. Callbacks may
 * change the world while it is being walked, so walks use indices, Refs or scratch lists and
 * re-check flags after a call.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_loader.h"
#include "engine/core/world_internal.h"
#include "engine/store/store.h"

namespace engine {

using detail::kTimeEpsilon;

namespace {
// Null until the first world is built. The constructor, makeCurrent and each frame set it, so with
// several worlds Time answers for whichever did so last.
World* g_current = nullptr;

// newObject dereferences the registered Transform type without a check, so it must be registered
// before a world makes its first object.
void ensureCoreTypes() { Registry::get().addOnce<Transform>("Transform"); }
} // namespace

World* World::current() { return g_current; }
void World::makeCurrent() { g_current = this; }

// Slots are numbered across the whole process, not per world: a service type keeps one slot
// everywhere, and a world lacking that service has a null or no entry there. The atomic keeps
// numbers distinct when two types first ask from different threads.
size_t World::nextServiceSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

World::World() {
    ensureCoreTypes();
    // Room for what a busy frame destroys, so destruction in play does not allocate; the queues
    // swap with their scratch lists, so both get it.
    constexpr size_t kDestroysAFrame = 64;
    for (auto* q : {&destroyQueue_, &destroyScratch_}) q->reserve(kDestroysAFrame);
    for (auto* q : {&componentDestroyQueue_, &componentDestroyScratch_}) q->reserve(kDestroysAFrame);
    delayedDestroys_.reserve(kDestroysAFrame);
    g_current = this;
}

World::~World() {
    // Components' OnDisable/OnDestroy may still talk to services (physics bodies leave their
    // world), so objects go first, services last.
    routines_.clear();
    routinesAdded_.clear();
    // Last root first, as in a scene switch: every index is then trimmed at its end.
    const std::vector<GameObject*>& live = roots();
    // Destroying one tree changes the root list and may run callbacks that destroy others, so the
    // walk uses a copy of Refs and skips those already gone.
    std::vector<Ref<GameObject>> refs(live.begin(), live.end());
    for (auto r = refs.rbegin(); r != refs.rend(); ++r)
        if (GameObject* o = r->get()) destroyTree(*o);
    // Members are destroyed in reverse order of declaration, which would free the services before
    // the objects, hence the explicit clears in this order.
    objects_.clear();
    ownedServices_.clear();
    if (g_current == this) g_current = nullptr;
}

// --- frame -------------------------------------------------------------------------------------

void World::step(float dt) { frame(dt, false); }

// A NaN passes through std::min here as the first argument and is turned into 0 by frame().
void World::stepMeasured(float dt) { frame(std::min(dt, time_.maximumDeltaTime), true); }

void World::frame(float dt, bool measured) {
    g_current = this;
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0; // bad frame times never run the clock backwards or away
    // The negated test also catches NaN, which can get in because time() hands out the state for
    // direct writing.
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

// Start runs in creation order within a pass, whatever order the components were enabled in.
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
            // Dead Refs sort behind all live ones and equal to each other, which keeps the
            // ordering valid for std::sort.
            if (!x || !y) return x && !y;
            return x->serial_ < y->serial_;
        });
        for (auto& ref : startScratch_) {
            Component* c = ref.get();
            if (!c) continue;
            // Cleared before the checks: a component that is inactive now is dropped from the
            // queue, and enableComponent can queue it again only if this flag is off.
            c->inStartQueue_ = false;
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            // Set before the call, so a Start that switches its own component off and on does not
            // queue a second Start.
            c->started_ = true;
            c->Start();
        }
        startScratch_.clear();
    }
}

void World::runPhysics(bool measured) {
    const double fixed = time_.fixedDeltaTime;
    if (fixed <= 0) return;
    // Adds scaled time, so a time scale of 0 stops physics and a larger one asks for more steps
    // per frame.
    accumulator_ += time_.deltaTime;
    // "At most maximumDeltaTime / fixedDeltaTime" steps: 16 for 1/3 s and 0.02 s. The epsilon keeps
    // an exact ratio such as 0.1 / 0.02 from rounding down to 4.
    const int maxSteps =
        measured ? std::max(1, static_cast<int>(std::floor(time_.maximumDeltaTime / fixed + 1e-4))) : 1 << 30;
    int steps = 0;
    const float frameDelta = time_.deltaTime;
    // The small tolerance lets a step run when rounding leaves the sum just short of a full step;
    // the slightly negative remainder this can leave is set to 0 at the end.
    while (accumulator_ + 1e-7 >= fixed) {
        if (steps == maxSteps) {
            // Drops whole steps but keeps the fraction. From an empty accumulator, a measured
            // frame of 1/3 s at time scale 2 adds about 0.667; 16 steps of 0.02 leave about 0.347,
            // of which about 0.007 is kept.
            accumulator_ = std::fmod(accumulator_, fixed); // the rest is dropped
            break;
        }
        accumulator_ -= fixed;
        ++steps;
        time_.inFixedStep = true;
        // FixedUpdate reads the step length as deltaTime; the frame's own value is put back after
        // each step, because Update and later phases need it. The game clock does not move between
        // steps.
        time_.deltaTime = static_cast<float>(fixed);
        runHook(fixedList_, &Component::FixedUpdate);
        for (auto* s : serviceOrder_) s->onPhysicsStep(*this, static_cast<float>(fixed));
        time_.inFixedStep = false;
        time_.deltaTime = frameDelta;
    }
    if (accumulator_ < 0) accumulator_ = 0;
}

void World::runHook(HookList& list, void (Component::*hook)()) {
    // The size is read once, so components enabled during the walk wait for the next run of this
    // hook. Access is by index because an add may reallocate the list; null entries are holes left
    // by removals.
    const size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list.items[i];
        // A component enabled after this frame's starts is already listed, but started_ holds its
        // hooks back until Start has run.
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
    // Negative and NaN delays both become 0.
    if (!(delay >= 0)) delay = 0;
    // Due times are on the game clock, so they stretch with the time scale and stand still while
    // it is 0. Calls with the same due time run in the order they were scheduled, by seq.
    scheduled_.push_back({time_.time + delay, scheduleSeq_++, Ref<Component>(c), m});
    std::push_heap(scheduled_.begin(), scheduled_.end(), std::greater<>());
}

void World::cancelInvoke(Component& c, std::string_view method) {
    auto before = scheduled_.size();
    std::erase_if(scheduled_, [&](const Scheduled& s) {
        return s.target.get() == &c && (method.empty() || s.method->name == method);
    });
    // Erasing from the middle breaks the heap order, so it is rebuilt before the next push or pop.
    if (scheduled_.size() != before) std::make_heap(scheduled_.begin(), scheduled_.end(), std::greater<>());
}

// An empty name asks whether anything at all is scheduled for the component.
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
        // Copied out before the call, since the method may schedule more and reallocate the
        // vector.
        Scheduled s = scheduled_.back();
        scheduled_.pop_back();
        if (s.seq >= limit) {
            // Set aside rather than pushed straight back, where it would come up as due again and
            // the loop would not end. With limit 8, calls numbered 0 to 7 may run now and number 8
            // waits.
            scheduledScratch_.push_back(s);
            continue;
        }
        Component* c = s.target.get();
        // Only a component that is gone or marked for destruction loses its call; a disabled one,
        // or one on an inactive object, still gets it.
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
    // The sequence runs to its first wait right here, inside the caller, and one that finishes at
    // once is never stored. During the routine phase a new entry goes to the side list, because
    // growing routines_ would break the references runRoutines holds.
    if (!resumeRoutine(e)) return;
    (inRoutinePhase_ ? routinesAdded_ : routines_).push_back(std::move(e));
}

bool World::resumeRoutine(RoutineEntry& e) {
    // While this is set, stopRoutines only marks the entry dead, so a sequence that stops itself
    // is not freed under its own feet; the frame is released below once resume has returned.
    e.running = true;
    bool alive = e.routine->resume();
    e.running = false;
    if (!alive || e.dead) {
        e.dead = true;
        e.routine.reset();
        return false;
    }
    const RoutineWait& w = e.routine->wait();
    // Every wait other than Seconds means the next frame: one that begins in frame 10 is due in
    // frame 11. A wait of 0.5 s begun at game time 2.0 is due at 2.5.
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
    // During the routine phase the list is being walked, so dead entries stay until runRoutines
    // removes them.
    if (!inRoutinePhase_) std::erase_if(routines_, [](const RoutineEntry& e) { return e.dead && !e.running; });
}

void World::runRoutines() {
    if (routines_.empty()) return;
    inRoutinePhase_ = true;
    for (auto& e : routines_) {
        if (e.dead) continue;
        Component* c = e.owner.get();
        // An inactive owner ends its sequence for good; switching it on again later does not
        // resume it.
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
    // These already ran to their first wait in startRoutine, so they join the list without being
    // resumed again this frame.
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
    // Objects and components draw from one counter: the first object of a new world gets 1 and its
    // transform 2. Finds and starts rely on serials growing with creation.
    o.serial_ = ++serial_;
    o.slot_ = objects_.size();
    objects_.push_back(std::move(obj));
    auto t = std::make_unique<Transform>();
    o.transform_ = t.get();
    // The transform is attached first and so sits at index 0 of the components, which cloneTree
    // counts on.
    attach(o, std::move(t), *Registry::typeOf<Transform>());
    if (parent) {
        // The link is written directly; a new transform's cache starts wholly stale, so nothing
        // needs invalidating.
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
    // A dormant object's components stay out of the type index until goLive adds them, so finds do
    // not meet half-built objects.
    if (obj.live_) typeIndexAdd(ref);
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
            tagIndex_[o->tag_].insertBySerial(o);
            for (auto& c : o->components_) typeIndexAdd(*c);
            // Children go on the stack in reverse so that they come off in order, each with its
            // subtree before its next sibling.
            for (auto it = o->transform_->children_.rbegin(); it != o->transform_->children_.rend(); ++it) {
                GameObject& child = (*it)->gameObject();
                child.activeInHierarchy_ = o->activeInHierarchy_ && child.activeSelf_ && !child.destroyMarked_;
                stack.push_back(&child);
            }
        }
        if (!parent) roots_.append(root);
    }
    // Then Awake and OnEnable, in file order. A callback may switch, spawn or destroy objects.
    std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
    for (auto& r : refs)
        if (GameObject* o = r.get()) wakeTree(*o);
}

void World::wakeTree(GameObject& obj) {
    if (!obj.activeInHierarchy_) return; // never active, or switched off by an earlier Awake
    // The size is read afresh each turn, since Awake may add components. addComponent has already
    // activated those, and the awoken and enabled flags make the second visit harmless.
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        componentActivated(*obj.components_[i]);
        if (!obj.activeInHierarchy_) return;
    }
    for (size_t i = 0; i < obj.transform_->children_.size(); ++i) {
        wakeTree(obj.transform_->children_[i]->gameObject());
        if (!obj.activeInHierarchy_) return;
    }
}

// Awake runs once in a component's life, even for a disabled component if its object is active.
// The flag is set first so that Awake cannot re-enter itself.
void World::awakeComponent(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    c.Awake();
}

void World::enableComponent(Component& c) {
    if (!c.enabled_ || c.enabledCalled_ || c.destroyMarked_ || !c.owner_->activeInHierarchy_) return;
    // Pairs each OnEnable with one OnDisable. It is set, and the lists are joined, before the
    // callback, so an OnEnable that switches the component off again finds complete state to undo.
    c.enabledCalled_ = true;
    const HookFlags& h = c.type_->hooks;
    if (h.fixedUpdate) fixedList_.add(&c);
    if (h.update) updateList_.add(&c);
    if (h.lateUpdate) lateList_.add(&c);
    // Switching off and on before Start has run leaves a single queue entry.
    if (!c.started_ && !c.inStartQueue_) {
        c.inStartQueue_ = true;
        startQueue_.push_back(Ref<Component>(c));
    }
    c.OnEnable();
}

void World::componentActivated(Component& c) {
    awakeComponent(c);
    // Awake may have switched its own object off, so activity is checked again.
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
        // Children that a callback has already activated are skipped, as are dormant ones, which
        // goLive wakes when they are ready.
        if (child.activeSelf_ && !child.activeInHierarchy_ && child.live_) activateTree(child);
        if (!obj.activeInHierarchy_) return;
    }
}

void World::deactivateTree(GameObject& obj) {
    // Cleared before any OnDisable runs, so that enabling a component from such a callback only
    // records the wish.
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
    // Activity is worked out in one place from the object's own flag, its parent and its destroy
    // mark, so a switch and a reparent share the same code.
    onReparent(obj);
}

void World::onReparent(GameObject& obj) {
    if (!obj.live_) return;
    Transform* parent = obj.transform_->parent_;
    const bool isRoot = roots_.contains(&obj);
    if (parent && isRoot) roots_.remove(&obj);
    if (!parent && !isRoot) roots_.append(&obj);
    // An active object moved under an inactive parent is deactivated with its subtree; a move that
    // leaves the result unchanged runs no callbacks.
    bool want = obj.activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_) && !obj.destroyMarked_;
    if (want && !obj.activeInHierarchy_) activateTree(obj);
    else if (!want && obj.activeInHierarchy_) deactivateTree(obj);
}

void World::setComponentEnabled(Component& c, bool on) {
    c.enabled_ = on;
    // On a dormant or inactive object only the flag is stored; it takes effect when the object
    // becomes active.
    if (!c.owner_->live_ || !c.owner_->activeInHierarchy_) return;
    if (on) componentActivated(c);
    else componentDeactivated(c);
}

void World::retag(GameObject& obj, std::string tag) {
    // The old tag is the key to the list the object is in, so it must leave before tag_ changes.
    // It joins the new list by serial, which keeps tag finds in creation order.
    tagIndex_[obj.tag_].remove(&obj);
    obj.tag_ = std::move(tag);
    tagIndex_[obj.tag_].insertBySerial(&obj);
}

Component* World::addComponent(GameObject& obj, const TypeInfo& type) {
    // An object has exactly one transform, so asking for another returns the existing one.
    if (&type == Registry::typeOf<Transform>()) return obj.transform_;
    Component& c = attach(obj, type.create(), type);
    // Awake and OnEnable run before this returns; Start waits for the next pass of runStarts.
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
    // Starts at 1 because newObject has already made the transform. Fields are left for
    // instantiate to copy once the whole tree is in the map, so a reference to an object later in
    // the tree can be redirected to its clone.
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
        // The map also holds objects and transforms; cloneTree has dealt with those.
        if (!sc || dynamic_cast<const Transform*>(sc)) continue;
        auto* dc = static_cast<Component*>(to);
        for (const auto& f : sc->type_->fields) f.copy(*dc, *sc, map);
    }
    root->transform_->localPosition_ = pos;
    root->transform_->localRotation_ = rot;
    // The copy has no parent, so it takes the original's world scale as its local one: scale 2
    // under a parent of scale 3 becomes 6. For the same reason pos and rot are world values.
    root->transform_->localScale_ = original.transform_->lossyScale();
    root->transform_->invalidateWorld();
    // Awake runs only now, with every field and the pose in place.
    goLive(*root);
    return root;
}

GameObject* World::instantiatePrefab(std::string_view name) {
    try {
        GameObject* root = SceneLoader(*this).buildPrefab(std::string(name));
        goLive(*root);
        return root;
    } catch (const LoadError& e) {
        // Only LoadError becomes a log line and null; other exceptions pass to the caller.
        Debug::LogError(e.what());
        return nullptr;
    }
}

} // namespace engine
