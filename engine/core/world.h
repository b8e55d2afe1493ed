#pragma once
// The world: owns every scene object and component, runs the frame, loads scenes.
//
// One frame, in this order (docs/engine.md says why):
//   1. a scene load requested during the previous frame: the new scene is built dormant first
//      (bad data leaves the old scene running), then the old one goes and the new one goes live
//   2. Start for components that became active and have not started (also those a Start
//      switches on: the step repeats until nothing is left to start)
//   3. input is sampled (services' onInput)
//   4. physics steps: FixedUpdate, advance, trigger/collision callbacks
//   5. Update
//   6. scheduled calls that are due, then timed sequences
//   7. LateUpdate
//   8. render hook (windowed only)
//   9. objects marked for destruction go, then services' onFrameEnd, then the store commits

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/build_list.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace engine {

class Store;

/// An engine module that takes part in the frame (physics, input, audio, UI, store...).
///
/// Services run each hook in the order they were added to the world, and that order is a
/// contract: installEngineServices adds input first, so the UI's onInput (added after it) sees
/// the pointer and buttons input sampled this frame; physics before audio and the UI; the
/// platform last, as it shares the input's screen size. A service that reads another's results
/// in the same hook is added after it.
class WorldService {
public:
    virtual ~WorldService() = default;
    virtual void onInput(World&) {}                     ///< step 3
    virtual void onPhysicsStep(World&, float /*dt*/) {} ///< step 4, after FixedUpdate
    /// Step 9, between the destruction of marked objects and the store's commit: what a service
    /// writes to the store here is in this frame's transaction.
    virtual void onFrameEnd(World&) {}
    virtual void onSceneLoaded(World&) {} ///< after a new scene's Awake/OnEnable
    virtual void onQuit(World&) {}
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world whose frame is running (or the last one created); game code's Time reads it.
    static World* current();
    void makeCurrent();

    // --- frame -----------------------------------------------------------------------------------
    /// One frame of `dt` real seconds given explicitly (tests, scenarios, headless loop).
    void step(float dt);
    /// One frame whose time was measured from the clock: capped at maximumDeltaTime, and at most
    /// maximumDeltaTime / fixedDeltaTime physics steps.
    void stepMeasured(float dt);
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    std::function<void(World&)> renderHook; ///< step 8
    bool quitRequested() const { return quitRequested_; }
    void requestQuit();

    // --- objects -------------------------------------------------------------------------------
    /// A new active root object, live at once.
    GameObject& createObject(std::string name);
    /// Spawns a copy of `original` (and its subtree). Awake runs at once, Start next frame.
    GameObject* instantiate(const GameObject& original);
    GameObject* instantiate(const GameObject& original, const Vec3& pos, const Quat& rot);
    /// Spawns a prefab from the resources folder; null (and one error line) when it cannot.
    GameObject* instantiatePrefab(std::string_view name);
    /// Marks for destruction at the end of this frame (or after `delay` scaled seconds).
    void destroy(GameObject& obj, float delay = 0);
    void destroy(Component& c);
    /// Destroys now. Not from inside a callback of the object itself.
    void destroyImmediate(GameObject& obj);
    void dontDestroyOnLoad(GameObject& obj);

    // --- finds (active objects only, creation order) --------------------------------------------
    GameObject* findWithTag(std::string_view tag) const;
    void findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    /// Objects carrying the tag, active or not: the most a findAllWithTag can return now.
    size_t taggedCount(std::string_view tag) const;
    GameObject* find(std::string_view name) const;
    /// "A/B/C" from a scene root, first match in creation order; includes inactive objects.
    GameObject* findPath(std::string_view path) const;
    template <class T>
    T* findObjectOfType() const {
        const TypeInfo* t = Registry::typeOf<T>();
        return t ? static_cast<T*>(findComponentOfType(*t)) : nullptr;
    }
    Component* findComponentOfType(const TypeInfo& type) const;
    void findComponentsOfType(const TypeInfo& type, std::vector<Component*>& out) const;
    /// Root objects in the order they became roots.
    const std::vector<GameObject*>& roots() const;
    size_t objectCount() const { return objects_.size(); }

    // --- scenes ----------------------------------------------------------------------------------
    void setBuildList(BuildList list) { buildList_ = std::move(list); }
    const BuildList& buildList() const { return buildList_; }
    /// The folder holding scenes/, resources/ and build lists.
    void setAssetsRoot(std::filesystem::path root) { assetsRoot_ = std::move(root); }
    const std::filesystem::path& assetsRoot() const { return assetsRoot_; }
    /// Requests a load; it happens at the start of the next frame. An unknown index or name logs
    /// one error line and keeps the current scene.
    void loadScene(int buildIndex);
    void loadScene(std::string_view name);
    void loadSceneFile(const std::filesystem::path& file);
    /// Loads now (tests, start-up). Throws LoadError and keeps the current scene on bad data.
    void loadSceneNow(int buildIndex);
    void loadSceneFileNow(const std::filesystem::path& file, int buildIndex = -1, std::string name = {});
    /// Instantiates scene data without replacing the current scene (tests).
    void addSceneJson(const Json& doc, const std::string& file = "<memory>");
    int activeSceneIndex() const { return sceneIndex_; }
    const std::string& activeSceneName() const { return sceneName_; }
    bool sceneLoadPending() const { return pendingLoad_.has_value(); }
    /// The loader's message when the last requested load failed (the scene shown was kept);
    /// empty once a requested load has succeeded.
    const std::string& loadFailure() const { return loadFailure_; }

    // --- services -------------------------------------------------------------------------------
    // Looked up on hot paths (every ray cast asks for the physics world): a slot per service
    // type, no hashing.
    template <class S>
    S* service() const {
        const size_t slot = serviceSlot<S>();
        return slot < services_.size() ? static_cast<S*>(services_[slot]) : nullptr;
    }
    /// Adds a service; its hooks run after those of every service added before it.
    template <class S>
    S& addService(std::unique_ptr<S> s) {
        S& ref = *s;
        const size_t slot = serviceSlot<S>();
        if (services_.size() <= slot) services_.resize(slot + 1, nullptr);
        services_[slot] = s.get();
        serviceOrder_.push_back(s.get());
        ownedServices_.push_back(std::move(s));
        return ref;
    }
    void setStore(Store* store) { store_ = store; }
    Store* store() const { return store_; }

    // --- used by components and objects ------------------------------------------------------------
    void invoke(Component& c, std::string_view method, float delay);
    void cancelInvoke(Component& c, std::string_view method = {});
    bool isInvoking(const Component& c, std::string_view method) const;
    void startRoutine(Component& c, Routine r);
    void stopRoutines(const Component& c);
    Component* addComponent(GameObject& obj, const TypeInfo& type);
    void setComponentEnabled(Component& c, bool on);
    void setObjectActive(GameObject& obj, bool active);
    void retag(GameObject& obj, std::string tag);
    void onReparent(GameObject& obj);

    /// Calls OnApplicationQuit on every live component, then each service's onQuit.
    void quit();

private:
    struct Scheduled {
        double due;
        uint64_t seq;
        Ref<Component> target;
        const MethodInfo* method;
        bool operator>(const Scheduled& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    struct RoutineEntry {
        Ref<Component> owner;
        std::unique_ptr<Routine> routine;
        double resumeAt = 0;
        uint64_t frameStarted = 0;
        bool waitFrame = false;
        bool dead = false;
        bool running = false;
    };
    struct DelayedDestroy {
        Ref<GameObject> obj;
        double due;
    };
    /// Objects in an order finds rely on (creation order for a tag, root order for the roots),
    /// each knowing its place (`Place`), so one leaves in constant time: its place becomes a
    /// hole, holes at the end are trimmed at once and the others closed up once they are half
    /// the list. Readers skip holes.
    template <size_t GameObject::*Place>
    struct PlacedList {
        std::vector<GameObject*> items;
        size_t holes = 0;
        void append(GameObject* o);
        /// In creation order, wherever `o` falls.
        void insertBySerial(GameObject* o);
        void remove(GameObject* o);
        bool contains(const GameObject* o) const;
        void compact();
        size_t size() const { return items.size() - holes; }
    };
    using TagList = PlacedList<&GameObject::tagPlace_>;
    using RootList = PlacedList<&GameObject::rootPlace_>;
    /// Components that currently get one hook, in the order they became enabled. Removal
    /// leaves a hole (so a walk in progress stays valid); holes close after the walk.
    struct HookList {
        int id;
        std::vector<Component*> items;
        size_t holes = 0;
        void add(Component* c);
        void remove(Component* c);
        void compact();
    };

    void frame(float dt, bool measured);
    void performPendingLoad();
    void runStarts();
    void runPhysics(bool measured);
    void runHook(HookList& list, void (Component::*hook)());
    void runScheduled();
    void runRoutines();
    void runDestroyQueue();
    bool resumeRoutine(RoutineEntry& e); // false when finished or stopped

    GameObject& newObject(std::string name, Transform* parent);
    Component& attach(GameObject& obj, std::unique_ptr<Component> c, const TypeInfo& type);
    void goLive(GameObject& root);
    void goLive(const std::vector<GameObject*>& roots);
    void wakeTree(GameObject& obj);
    void activateTree(GameObject& obj);
    void deactivateTree(GameObject& obj);
    void componentActivated(Component& c);
    void componentDeactivated(Component& c);
    void markDestroy(GameObject& obj);
    void markTree(GameObject& obj);
    void destroyTree(GameObject& obj);
    void destroyComponentNow(Component& c);
    void enableComponent(Component& c);
    void awakeComponent(Component& c);
    void eraseObject(GameObject& obj);
    /// Finds by type pick the lowest serial, so their lists need no order: a component leaves
    /// by swapping with the last one (its place is typePlace_).
    void typeIndexAdd(Component& c);
    void typeIndexRemove(Component& c);
    void replaceScene(std::vector<GameObject*> newRoots, int index, std::string name);
    GameObject* cloneTree(const GameObject& src, Transform* parent, CloneMap& map);

    friend class SceneLoader;

    TimeState time_;
    double accumulator_ = 0;
    uint64_t serial_ = 0;
    uint64_t scheduleSeq_ = 0;
    bool quitRequested_ = false;

    std::vector<std::unique_ptr<GameObject>> objects_; // any order; each object knows its slot
    mutable RootList roots_;                           // roots() closes its holes
    /// Hashes std::string and string_view alike, so a find by tag builds no string.
    struct TagHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, TagList, TagHash, std::equal_to<>> tagIndex_;
    std::unordered_map<const TypeInfo*, std::vector<Component*>> typeIndex_;
    HookList fixedList_{0, {}, 0}, updateList_{1, {}, 0}, lateList_{2, {}, 0};
    std::vector<Ref<Component>> startQueue_, startScratch_;
    std::vector<Ref<GameObject>> destroyQueue_, destroyScratch_;
    std::vector<Ref<Component>> componentDestroyQueue_, componentDestroyScratch_;
    std::unordered_map<std::string, std::shared_ptr<const Json>> prefabCache_; // held apart: Json is only named here
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Scheduled> scheduled_; // min-heap on (due, seq)
    std::vector<Scheduled> scheduledScratch_;
    std::vector<RoutineEntry> routines_;
    std::vector<RoutineEntry> routinesAdded_;
    bool inRoutinePhase_ = false;

    BuildList buildList_;
    std::filesystem::path assetsRoot_;
    struct PendingLoad {
        int index = -1;
        std::filesystem::path file;
        std::string name;
    };
    std::optional<PendingLoad> pendingLoad_;
    std::string loadFailure_;
    int sceneIndex_ = -1;
    std::string sceneName_;

    static size_t nextServiceSlot();
    template <class S>
    static size_t serviceSlot() {
        static const size_t slot = nextServiceSlot();
        return slot;
    }
    std::vector<WorldService*> services_; // by serviceSlot<S>()
    std::vector<std::unique_ptr<WorldService>> ownedServices_;
    std::vector<WorldService*> serviceOrder_;
    Store* store_ = nullptr;
};

} // namespace engine
