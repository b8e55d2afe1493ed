// Bullet's memory pool: blocks come back for reuse, live blocks never overlap, and a world whose
// bodies keep meeting and parting stops taking memory from the heap once it has warmed up.

#include <LinearMath/btAlignedAllocator.h>

#include <cstring>
#include <set>

#include "engine/physics/bullet_memory.h"
#include "physics_fixture.h"

namespace physicstest {

using engine::detail::bulletMemoryCounts;

TEST(BulletMemory, LiveBlocksNeverOverlapAndFreedOnesAreReused) {
    engine::detail::installBulletMemory();
    // Up to 16 KiB (with Bullet's alignment bytes) a block comes from the pool, above it from the heap.
    constexpr size_t kPooled = 16000;
    const size_t sizes[] = {1, 8, 31, 32, 33, 100, 500, 4000, kPooled, 17000, 200000};
    std::vector<std::pair<unsigned char*, size_t>> live;
    for (int round = 0; round < 3; ++round)
        for (size_t n : sizes) {
            auto* p = static_cast<unsigned char*>(btAlignedAlloc(n, 16));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << n;
            std::memset(p, static_cast<int>(live.size() & 0xff), n);
            live.emplace_back(p, n);
        }
    // Every block still holds its own pattern: none was handed out twice.
    for (size_t i = 0; i < live.size(); ++i)
        for (size_t k = 0; k < live[i].second; k += 7) ASSERT_EQ(live[i].first[k], i & 0xff) << i;
    std::set<void*> small;
    for (auto& [p, n] : live)
        if (n <= kPooled) small.insert(p);
    for (auto& [p, n] : live) btAlignedFree(p);
    // The same small requests again: served from what was freed, not from the heap.
    const uint64_t heapBefore = bulletMemoryCounts().heapBlocks;
    std::vector<void*> again;
    for (int round = 0; round < 3; ++round)
        for (size_t n : sizes)
            if (n <= kPooled) again.push_back(btAlignedAlloc(n, 16));
    EXPECT_EQ(bulletMemoryCounts().heapBlocks, heapBefore);
    for (void* p : again) {
        EXPECT_TRUE(small.count(p)) << "a small block should come back from the pool";
        btAlignedFree(p);
    }
    // Big blocks go to the heap every time.
    void* big = btAlignedAlloc(200000, 16);
    EXPECT_EQ(bulletMemoryCounts().heapBlocks, heapBefore + 1);
    btAlignedFree(big);
    btAlignedFree(nullptr);
}

TEST_F(PhysicsTest, BodiesThatKeepMeetingAndPartingStopTakingHeapAfterWarmUp) {
    // Boxes dropped on a row of posts and lifted off again: every drop makes new pairs, contact
    // manifolds and solver rows, every lift drops them.
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 12; ++i) {
        box("Post" + std::to_string(i), Vec3(static_cast<float>(i) * 3, 0.5f, 0), Vec3(1), 0);
        boxes.push_back(&box("Box" + std::to_string(i), Vec3(static_cast<float>(i) * 3, 3, 0), Vec3(1), 1));
    }
    auto cycle = [&] {
        for (GameObject* b : boxes) body(*b).setVelocity(Vec3(0, -8, 0));
        simulate(0.5f);
        for (size_t i = 0; i < boxes.size(); ++i) {
            boxes[i]->transform().setPosition(Vec3(static_cast<float>(i) * 3, 40, 0));
            body(*boxes[i]).setVelocity(Vec3(0));
        }
        simulate(0.1f);
        for (size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->transform().setPosition(Vec3(static_cast<float>(i) * 3, 3, 0));
    };
    for (int i = 0; i < 3; ++i) cycle();
    const auto warm = bulletMemoryCounts();
    for (int i = 0; i < 5; ++i) cycle();
    const auto after = bulletMemoryCounts();
    EXPECT_GT(after.allocations, warm.allocations) << "the cycles should make Bullet allocate";
    EXPECT_EQ(after.heapBlocks, warm.heapBlocks);
}

} // namespace physicstest
