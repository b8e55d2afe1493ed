#pragma once
// Copies of one object made ahead of need, so that spawning one in play builds nothing.
//
// fill() builds the copies, wakes each one once (Awake, OnEnable: a particle system takes its
// particle store then) and switches them all off again before anything is drawn. A copy is free
// while it is switched off; take() places a free copy and switches it on. With none free it
// spawns a new copy, which stays in the pool, so a pool never refuses.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;
class World;

class ObjectPool {
public:
    /// Makes copies of `original` until the pool holds `count` (call on load or at Start).
    void fill(World& world, const GameObject& original, int count);
    /// A free copy at `pos` / `rot`, switched on; a new copy of `original` when none is free.
    GameObject* take(World& world, const GameObject& original, const Vec3& pos, const Quat& rot);
    /// Copies still alive, switched on or not.
    int size() const;
    /// Copies alive and switched off.
    int freeCount() const;

private:
    GameObject* spawn(World& world, const GameObject& original, const Vec3& pos, const Quat& rot);

    std::vector<Ref<GameObject>> copies_;
    size_t next_ = 0; // where the search for a free copy starts: the copy after the last taken
};

} // namespace engine
