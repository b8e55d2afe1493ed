/*
 * Keeps weak references to copies of an object and hands out those that are switched off. Both
 * fill and take add copies through spawn, and a copy returns to the pool simply by being
 * deactivated. Destroyed copies leave empty references behind, which the counts and the search
 * pass over.
 */
#include "engine/core/object_pool.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

namespace {
// A copy marked for destruction is refused even while switched off, since it is about to vanish.
bool isFree(const GameObject* o) { return o && !o->activeSelf() && !o->markedForDestroy(); }
} // namespace

GameObject* ObjectPool::spawn(World& world, const GameObject& original, const Vec3& pos, const Quat& rot) {
    GameObject* copy = world.instantiate(original, pos, rot);
    if (copy) copies_.emplace_back(*copy);
    return copy;
}

void ObjectPool::fill(World& world, const GameObject& original, int count) {
    // Only copies made by this call are toggled below; older ones may be in use.
    const size_t from = copies_.size();
    copies_.reserve(static_cast<size_t>(count > 0 ? count : 0));
    const Vec3 at = original.transform().position();
    while (size() < count)
        if (!spawn(world, original, at, math::identity())) return;
    // All on together, so every list they join grows to hold them all at once, then all off.
    for (size_t i = from; i < copies_.size(); ++i)
        if (GameObject* c = copies_[i].get()) c->SetActive(true);
    for (size_t i = from; i < copies_.size(); ++i)
        if (GameObject* c = copies_[i].get()) c->SetActive(false);
}

// Searches round-robin: with 4 copies and next_ at 3 it tries 3, 0, 1, 2.
GameObject* ObjectPool::take(World& world, const GameObject& original, const Vec3& pos, const Quat& rot) {
    const size_t n = copies_.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t i = (next_ + k) % n;
        GameObject* c = copies_[i].get();
        if (!isFree(c)) continue;
        next_ = i + 1;
        // Placed before activation, so whatever runs on enabling sees the new position.
        c->transform().setPositionAndRotation(pos, rot);
        c->SetActive(true);
        return c;
    }
    GameObject* c = spawn(world, original, pos, rot);
    if (c && !c->activeSelf()) c->SetActive(true);
    next_ = copies_.size();
    return c;
}

int ObjectPool::size() const {
    int n = 0;
    for (const auto& c : copies_) n += c ? 1 : 0;
    return n;
}

int ObjectPool::freeCount() const {
    int n = 0;
    for (const auto& c : copies_) n += isFree(c.get()) ? 1 : 0;
    return n;
}

} // namespace engine
