#pragma once
// Colliders: the shapes of the physics world.
//
// A collider joins the nearest Rigidbody on its object or an ancestor (the body's shape is the
// compound of all of them); without one it is static. Static colliders follow their transform
// when game code moves it. A trigger reports overlaps (OnTriggerEnter/Exit) and never pushes.
//
// Shape sizes are scaled by the object's scale. Changing a setting while the collider is in
// the physics world rebuilds it: for the events it leaves and enters again.

#include <memory>

#include "engine/core/registry.h"
#include "engine/physics/physics_types.h"

class btCollisionShape;

namespace engine {

class PhysicsWorld;
namespace detail {
struct ColliderState;
struct ColliderList;
} // namespace detail

/// Largest collider extent (size, radius, height), m: twice the world's reach.
inline constexpr float kMaxColliderExtent = 1e4f;

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool on);
    /// Offset of the shape in the object's local space.
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& local);

    /// The body this collider is part of, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    /// True when the world point lies inside the shape. Ray casts never hit a collider they start in.
    bool containsPoint(const Vec3& worldPoint) const;
    /// True while the collider takes part in the simulation.
    bool inPhysicsWorld() const { return state_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    void shapeChanged(); // a subclass setting changed

private:
    friend class PhysicsWorld;
    friend struct detail::ColliderList;
    /// The Bullet shape in world units; `scale` is the object's lossy scale, made positive.
    virtual std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const = 0;
    /// `p` is relative to the shape's centre, in the shape's axes, in world units.
    virtual bool containsLocal(const Vec3& p, const Vec3& scale) const = 0;

    bool isTrigger_ = false;
    Vec3 center_{0};
    PhysicsWorld* physics_ = nullptr;
    std::unique_ptr<detail::ColliderState> state_;
    std::unique_ptr<detail::ColliderState> parked_; // out of the world, kept for the next join
};

class BoxCollider : public Collider {
public:
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& size);
    static void reflect(TypeBuilder<BoxCollider>& t);

private:
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    bool containsLocal(const Vec3& p, const Vec3& scale) const override;
    Vec3 size_{1};
};

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float r);
    static void reflect(TypeBuilder<SphereCollider>& t);

private:
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    bool containsLocal(const Vec3& p, const Vec3& scale) const override;
    float radius_ = 0.5f;
};

/// A capsule along one local axis: `direction` 0 = X, 1 = Y, 2 = Z. `height` counts the caps.
class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    int direction() const { return direction_; }
    void setDirection(int axis); ///< clamped to 0..2
    static void reflect(TypeBuilder<CapsuleCollider>& t);

private:
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    bool containsLocal(const Vec3& p, const Vec3& scale) const override;
    void scaled(const Vec3& scale, float& r, float& halfSegment) const;
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

} // namespace engine
