/*
 * Gives box, sphere and capsule colliders their Bullet shapes and their point tests. Enabling a
 * collider hands it to the physics world; disabling or destroying it takes it out. Setters store a
 * limited value and then call shapeChanged(), which tells the world only while the collider has
 * state there. makeShape() and containsLocal() each apply the scale to the same settings, so a
 * change to one formula usually needs the same change in the other.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {
constexpr float kMinExtent = 0.001f; // m; Bullet misbehaves on flat shapes
// Lets a point on the surface count as inside despite rounding.
constexpr float kInsideSlack = 1e-4f;

Vec3 positive(const Vec3& v) { return Vec3(std::abs(v.x), std::abs(v.y), std::abs(v.z)); }
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

/// A size setting within kMaxColliderExtent; a larger one is clamped with one line naming it.
float extent(const Collider& c, const char* field, float v, float fallback) {
    // The fallback replaces NaN and infinity before the limit is tested, so a NaN radius becomes
    // 0.5 without a log line, while -2 becomes 2.
    v = std::abs(finiteOr(v, fallback));
    if (v <= kMaxColliderExtent) return v;
    Debug::LogError(c.typeName() + " on '" + c.gameObject().path() + "': " + field + " " + logNumber(v) +
                    " m is beyond " + logNumber(kMaxColliderExtent) + " m; clamped");
    return kMaxColliderExtent;
}
} // namespace

Collider::Collider() = default;

Collider::~Collider() {
    if (state_ && physics_) physics_->removeCollider(*this);
}

void Collider::OnEnable() {
    // Without a physics world this is null, and the collider then just keeps its settings.
    physics_ = PhysicsWorld::of(world());
    if (physics_) physics_->addCollider(*this);
}

void Collider::OnDisable() {
    if (physics_) physics_->removeCollider(*this);
}

void Collider::setIsTrigger(bool on) {
    if (on == isTrigger_) return;
    isTrigger_ = on;
    shapeChanged();
}

void Collider::setCenter(const Vec3& local) {
    center_ = local;
    shapeChanged();
}

// A collider without state has nothing to update in the world, but a spare shape made from the old
// settings must not be kept.
void Collider::shapeChanged() {
    if (physics_ && state_) physics_->colliderChanged(*this);
    else if (parked_) parked_->spareShape.reset();
}

Rigidbody* Collider::attachedRigidbody() const {
    // Once placed, the recorded host is the answer, even when it is null. Before that, the walk up
    // the parents takes the nearest enabled Rigidbody and passes over disabled ones.
    if (state_ && !state_->pending) return state_->host;
    // Not placed yet (or no physics world): the body it will join.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->enabled()) return rb;
    return nullptr;
}

bool Collider::containsPoint(const Vec3& worldPoint) const {
    const Transform& t = transform();
    // Only position and rotation are undone, so the result is still in world lengths and the
    // shapes scale their sizes instead. A box of size 2 at scale 3 reaches 3 from its centre.
    const Vec3 local = glm::inverse(t.rotation()) * (worldPoint - t.TransformPoint(center_));
    return containsLocal(local, positive(t.lossyScale()));
}

// --- box ---------------------------------------------------------------------------------------------

void BoxCollider::setSize(const Vec3& size) {
    // Signs are kept (shapes use the magnitude): only the size itself is limited.
    auto limit = [&](float v) { return std::copysign(extent(*this, "size", v, 1), finiteOr(v, 1)); };
    // A size of -3 stays -3, while NaN or infinity becomes 1.
    size_ = Vec3(limit(size.x), limit(size.y), limit(size.z));
    shapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const Vec3& scale) const {
    // Bullet takes half extents. The minimum gives a box of size 0 a thickness of 0.002.
    const Vec3 half = glm::max(positive(size_) * scale * 0.5f, Vec3(kMinExtent));
    return std::make_unique<btBoxShape>(detail::bt(half));
}

bool BoxCollider::containsLocal(const Vec3& p, const Vec3& scale) const {
    const Vec3 half = positive(size_) * scale * 0.5f + kInsideSlack;
    return std::abs(p.x) <= half.x && std::abs(p.y) <= half.y && std::abs(p.z) <= half.z;
}

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) {
    // Going through the setters gives reflected values the same limits as values set from code.
    t.property<bool>("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger);
    t.property<Vec3>("center", &Collider::center, &Collider::setCenter);
    t.property<Vec3>("size", &BoxCollider::size, &BoxCollider::setSize);
}

// --- sphere ------------------------------------------------------------------------------------------

void SphereCollider::setRadius(float r) {
    radius_ = extent(*this, "radius", r, 0.5f);
    shapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const Vec3& scale) const {
    // A sphere cannot stretch, so the largest scale axis decides: radius 0.5 at scale (1, 2, 3)
    // gives 1.5.
    return std::make_unique<btSphereShape>(std::max(radius_ * std::max({scale.x, scale.y, scale.z}), kMinExtent));
}

bool SphereCollider::containsLocal(const Vec3& p, const Vec3& scale) const {
    return glm::length(p) <= radius_ * std::max({scale.x, scale.y, scale.z}) + kInsideSlack;
}

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
    t.property<bool>("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger);
    t.property<Vec3>("center", &Collider::center, &Collider::setCenter);
    t.property<float>("radius", &SphereCollider::radius, &SphereCollider::setRadius);
}

// --- capsule -----------------------------------------------------------------------------------------

void CapsuleCollider::setRadius(float r) {
    radius_ = extent(*this, "radius", r, 0.5f);
    shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
    height_ = extent(*this, "height", h, 2);
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    // direction_ indexes vector components, so it must stay within 0 to 2.
    direction_ = std::clamp(axis, 0, 2);
    shapeChanged();
}

// The height includes both round caps. Radius 0.5 and height 2 along y at scale (1, 3, 1) give r
// 0.5 and half a segment of 3 - 0.5 = 2.5. A height below the diameter gives 0, which leaves a
// sphere.
void CapsuleCollider::scaled(const Vec3& scale, float& r, float& halfSegment) const {
    const int a = direction_;
    const float across = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
    r = std::max(radius_ * across, kMinExtent);
    halfSegment = std::max(0.0f, height_ * scale[a] * 0.5f - r);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const Vec3& scale) const {
    float r, half;
    scaled(scale, r, half);
    switch (direction_) {
    // Bullet's capsules take the distance between the cap centres, not the full height.
    case 0: return std::make_unique<btCapsuleShapeX>(r, 2 * half);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, 2 * half);
    default: return std::make_unique<btCapsuleShape>(r, 2 * half);
    }
}

bool CapsuleCollider::containsLocal(const Vec3& p, const Vec3& scale) const {
    float r, half;
    scaled(scale, r, half);
    Vec3 axisPoint(0);
    // Picks the point of the middle segment nearest to p; p is inside when it lies within r of
    // that point.
    axisPoint[direction_] = std::clamp(p[direction_], -half, half);
    return glm::length(p - axisPoint) <= r + kInsideSlack;
}

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
    t.property<bool>("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger);
    t.property<Vec3>("center", &Collider::center, &Collider::setCenter);
    t.property<float>("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius);
    t.property<float>("height", &CapsuleCollider::height, &CapsuleCollider::setHeight);
    t.property<int>("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection);
}

} // namespace engine
