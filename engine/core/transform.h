#pragma once
// The transform every scene object has: local pose relative to its parent, ordered children.
//
// World pose reads (position, rotation, lossyScale, localToWorld, worldToLocal and everything
// built on them) come from a cache filled on first read after a change. Any local change or
// re-parent marks the object and its whole subtree stale, so a read always sees the current
// hierarchy, and the cached values are computed exactly as a walk up the parent chain would
// (the same operations in the same order), bit for bit. Not thread-safe: one thread owns a world.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Transform : public Component {
public:
    static constexpr NoFields reflect{}; ///< the loader reads a transform's pose itself

    // Local pose.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return math::toEuler(localRotation_); }
    void setLocalEulerAngles(const Vec3& deg) { setLocalRotation(math::euler(deg)); }

    // World pose.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return math::toEuler(rotation()); }
    void setEulerAngles(const Vec3& deg) { setRotation(math::euler(deg)); }
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;

    Vec3 forward() const { return rotation() * math::kForward; }
    Vec3 right() const { return rotation() * math::kRight; }
    Vec3 up() const { return rotation() * math::kUp; }

    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const;

    /// Rotates by euler angles in the object's own axes (multiplies on the right).
    void Rotate(float x, float y, float z) { Rotate(Vec3(x, y, z)); }
    void Rotate(const Vec3& eulerDeg);
    /// Rotates about an axis given in the object's own axes.
    void RotateAround(const Vec3& localAxis, float deg);
    /// Points +Z at `target`, +Y as close to `up` as possible.
    void LookAt(const Vec3& target, const Vec3& up = math::kUp);
    void Translate(const Vec3& delta) { setPosition(position() + delta); }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    /// Reparents. With keepWorldPose the world pose stays; otherwise the local pose does.
    void SetParent(Transform* newParent, bool keepWorldPose = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const; ///< null when out of range
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    Transform* Find(std::string_view path) const; ///< child by name path "a/b"
    Transform* root();
    bool IsChildOf(const Transform& other) const;

    /// Increments on any change of this transform or an ancestor's local pose.
    uint64_t changeStamp() const;

private:
    friend class World;
    friend class SceneLoader;
    friend class GameObject;
    void touch() { ++stamp_; }
    /// Marks this transform's cached world pose, and its subtree's, stale. Call after writing
    /// the local pose or parent link directly.
    void invalidateWorld();
    const Mat4& worldMatrix() const;

    // Cache of the world pose: a set bit in stale_ means that value must be rebuilt. A transform
    // with every bit set has a wholly stale subtree (a value is only cached after its parent's
    // values it depends on), so invalidation stops there.
    enum : uint8_t { kMatrix = 1, kInverse = 2, kPosition = 4, kRotation = 8, kScale = 16, kAll = 31 };

    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    Transform* parent_ = nullptr; // hierarchy links are owned by the world, never dangling
    std::vector<Transform*> children_;
    uint64_t stamp_ = 0;
    mutable Mat4 world_{1};
    mutable Mat4 worldInverse_{1};
    mutable Vec3 worldPosition_{0};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1};
    mutable uint8_t stale_ = kAll;
};

} // namespace engine
