#pragma once
// Components: the pieces of behaviour attached to a scene object. The world calls the hooks
// below at fixed moments of the frame (docs/engine.md has the order). A hook is only called
// when the subclass overrides it; the registry records which ones at registration time.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/ref.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
struct TypeInfo;
class Routine;

/// A component type with nothing for the registry (no fields, no methods callable by name) says
/// so in place of a reflect function: `static constexpr engine::NoFields reflect{};`
struct NoFields {};

class Component : public Object {
public:
    ~Component() override = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;
    const TypeInfo& type() const { return *type_; }
    const std::string& typeName() const;

    /// Only enabled components on active objects get callbacks. Toggling calls OnEnable/OnDisable.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled, on an object active in the hierarchy, and not marked for destruction.
    bool isActiveAndEnabled() const;
    /// Seen by finds by type: on an active object and not going away (enabled or not).
    bool findable() const;
    bool started() const { return started_; }
    bool awoken() const { return awoken_; }

    // --- scheduled calls and timed sequences -------------------------------------------------
    /// Calls the registered method `method` of this component after `delay` scaled seconds.
    /// An unknown name logs one error line and schedules nothing.
    void Invoke(std::string_view method, float delay);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;
    /// Runs the routine up to its first wait now; the world resumes it afterwards.
    void StartCoroutine(Routine routine);
    void StopAllCoroutines();

    // --- hooks ---------------------------------------------------------------------------------
    /// When the object is first active (scene load, spawn, or later activation). Every component
    /// of the same object exists and all fields from the scene file are set; other objects of the
    /// scene exist but may not have had Awake yet.
    virtual void Awake() {}
    /// After Awake and each time the component becomes enabled on an active object.
    virtual void OnEnable() {}
    /// Once, at the first frame step 2 in which the component is enabled on an active object,
    /// before its first FixedUpdate/Update. Every object of the loaded scene has had Awake.
    virtual void Start() {}
    /// Every physics step, before the physics world advances; Time deltaTime reads the step.
    virtual void FixedUpdate() {}
    /// Every frame, after the physics steps.
    virtual void Update() {}
    /// Every frame, after scheduled calls and timed sequences.
    virtual void LateUpdate() {}
    /// When the component stops being enabled on an active object (also before OnDestroy).
    virtual void OnDisable() {}
    /// Once, when the component goes, if it had Awake.
    virtual void OnDestroy() {}
    /// A collider entered / left a trigger on this object (or this object's collider entered one).
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    /// A contact with another collider began.
    virtual void OnCollisionEnter(Collision& /*collision*/) {}
    /// A particle of a system on `other` hit a collider of this object, or a particle of this
    /// object's system hit `other`.
    virtual void OnParticleCollision(GameObject& /*other*/) {}
    /// Once when the game quits, to every live component.
    virtual void OnApplicationQuit() {}

private:
    friend class World;
    friend class SceneLoader;
    friend class GameObject;
    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint64_t serial_ = 0; // creation order
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // OnEnable ran and OnDisable did not yet
    bool destroyMarked_ = false;
    bool destroyCalled_ = false;
    bool inStartQueue_ = false;
    int hookPos_[3] = {-1, -1, -1}; // position in the world's FixedUpdate/Update/LateUpdate lists
    size_t typePlace_ = 0;          // position in the world's list of its type
};

} // namespace engine
