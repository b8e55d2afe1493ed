#pragma once
// Bullet's memory: everything Bullet allocates (pairs, collision algorithms, manifolds, solver
// arrays) goes through a recycling pool, so the pairs a moving vehicle makes and drops in every
// step reach the heap only while the pool grows.

#include <cstdint>

namespace engine::detail {

/// Routes Bullet's allocations through the pool; the physics world calls it before it builds
/// anything. Idempotent. Blocks Bullet took from the heap before it are returned to the heap.
void installBulletMemory();

struct BulletMemoryCounts {
    uint64_t allocations = 0; ///< Bullet's requests
    uint64_t heapBlocks = 0;  ///< of those, or of the pool's refills, what came from the heap
};
BulletMemoryCounts bulletMemoryCounts();

} // namespace engine::detail
