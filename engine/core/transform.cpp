/*
 * Pose writes end in the local setters, which store the value, mark the cached world values of the
 * subtree stale and raise the change stamp. World reads work lazily the other way: a getter whose
 * stale bit is set asks the parent for its value first, so a rebuild climbs the chain and stops at
 * the first cache still valid. World setters convert into the parent's space before storing.
 * Reparenting relinks the tree, then hands over to the world, which updates its root list and the
 * active state.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    invalidateWorld();
    touch();
}
void Transform::setLocalRotation(const Quat& q) {
    // Kept at unit length because rotation() returns this value unchanged for a root and
    // multiplies it in for a child.
    localRotation_ = math::normalize(q);
    invalidateWorld();
    touch();
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    invalidateWorld();
    touch();
}

// Reading a child's position fills the parent's matrix first, which clears kMatrix there. The
// parent then no longer equals kAll, so its next change walks down to that child again.
void Transform::invalidateWorld() {
    if (stale_ == kAll) return; // its subtree is stale already
    stale_ = kAll;
    for (Transform* c : children_) c->invalidateWorld();
}

// Every cached value below is built from the parent's cached values with the same expression
// the uncached walk used, so the results do not depend on whether a value was cached.

const Mat4& Transform::worldMatrix() const {
    if (stale_ & kMatrix) {
        Mat4 m = math::trs(localPosition_, localRotation_, localScale_);
        world_ = parent_ ? parent_->worldMatrix() * m : m;
        stale_ &= static_cast<uint8_t>(~kMatrix);
    }
    return world_;
}

Mat4 Transform::localToWorld() const { return worldMatrix(); }

Mat4 Transform::worldToLocal() const {
    if (stale_ & kInverse) {
        worldInverse_ = glm::inverse(worldMatrix());
        stale_ &= static_cast<uint8_t>(~kInverse);
    }
    return worldInverse_;
}

Vec3 Transform::position() const {
    if (stale_ & kPosition) {
        // Needs the parent's matrix alone, so reading a position does not build this transform's
        // own matrix.
        worldPosition_ = parent_ ? Vec3(parent_->worldMatrix() * Vec4(localPosition_, 1)) : localPosition_;
        stale_ &= static_cast<uint8_t>(~kPosition);
    }
    return worldPosition_;
}

Quat Transform::rotation() const {
    if (stale_ & kRotation) {
        // Normalised at each level so that rounding errors do not build up down a deep chain.
        worldRotation_ = parent_ ? math::normalize(parent_->rotation() * localRotation_) : localRotation_;
        stale_ &= static_cast<uint8_t>(~kRotation);
    }
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    if (stale_ & kScale) {
        // A per-axis product that ignores rotation: parent (2, 1, 1) and local (3, 1, 1) give (6,
        // 1, 1) even when the child is turned.
        worldScale_ = parent_ ? parent_->lossyScale() * localScale_ : localScale_;
        stale_ &= static_cast<uint8_t>(~kScale);
    }
    return worldScale_;
}

void Transform::setPosition(const Vec3& p) { setLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

// Solves parent * local = q for local, the reverse of what rotation() computes.
void Transform::setRotation(const Quat& q) { setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q); }

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

Vec3 Transform::TransformPoint(const Vec3& local) const { return Vec3(worldMatrix() * Vec4(local, 1)); }

Vec3 Transform::InverseTransformPoint(const Vec3& world) const { return Vec3(worldToLocal() * Vec4(world, 1)); }

// Undoes rotation but not scale, so the vector keeps its length.
Vec3 Transform::InverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

void Transform::Rotate(const Vec3& eulerDeg) { setLocalRotation(localRotation_ * math::euler(eulerDeg)); }

void Transform::RotateAround(const Vec3& localAxis, float deg) {
    setLocalRotation(localRotation_ * math::angleAxis(deg, localAxis));
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 d = target - position();
    // A target at our own position gives no direction, so the rotation is left as it was.
    if (glm::length(d) < 1e-6f) return;
    setRotation(math::lookRotation(d, up));
}

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    for (Transform* p = newParent; p; p = p->parent_)
        if (p == this) return; // never parent under our own subtree
    // Read before relinking: these getters follow parent_, and the old world pose could not be
    // recovered afterwards.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    // With keepWorldPose false no setter runs below, so this is what drops values cached under the
    // old parent.
    invalidateWorld();
    if (keepWorldPose) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        // World scale 6 under a parent scale of 2 becomes local 3. An axis where the parent's
        // scale is 0 takes the world value as it is, avoiding a division by zero.
        setLocalScale(Vec3(ps.x ? ws.x / ps.x : ws.x, ps.y ? ws.y / ps.y : ws.y, ps.z ? ws.z / ps.z : ws.z));
    }
    touch();
    // Comes last because it may run enable or disable callbacks, which then see the final pose and
    // links.
    gameObject().world().onReparent(gameObject());
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        // A root is in no children_ list, so its place comes from the world's root list; one not
        // listed there reports 0.
        const auto& roots = gameObject().world().roots();
        auto it = std::find(roots.begin(), roots.end(), &gameObject());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    // For "a/b" the first pass looks for "a" and leaves "b", the second finds "b" and leaves
    // nothing. Each level takes its first match without backtracking, so a later sibling also
    // named "a" is not tried. An empty path returns this transform.
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject().name() == name) {
                next = c;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// Stamps only grow, so on an unchanged chain a local change anywhere raises the sum: stamps 3 and
// 5 give 8, and one more change to the parent gives 9.
uint64_t Transform::changeStamp() const {
    uint64_t s = 0;
    for (const Transform* t = this; t; t = t->parent_) s += t->stamp_;
    return s;
}

} // namespace engine
