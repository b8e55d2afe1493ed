#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace engine::detail {

namespace {

// Size classes of 32 B to 16 KiB, each carved from 64 KiB arenas that are never given back:
// the pool holds what Bullet needed at its peak. Larger blocks (big pair arrays) come straight
// from the heap; they only grow.
constexpr int kClasses = 10;
constexpr size_t kSmallest = 32;
constexpr size_t kLargest = kSmallest << (kClasses - 1);
constexpr size_t kArenaBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct Arena {
    uintptr_t start;
    int sizeClass;
};

struct Pool {
    std::mutex lock;
    FreeBlock* free[kClasses] = {};
    std::vector<Arena> arenas; // by start address
    BulletMemoryCounts counts;
};

Pool& pool() {
    static Pool* p = new Pool; // never destroyed: Bullet objects may be freed during exit
    return *p;
}

int sizeClassOf(size_t n) {
    int c = 0;
    for (size_t size = kSmallest; size < n; size <<= 1) ++c;
    return c;
}

void* allocate(size_t n) {
    Pool& p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    ++p.counts.allocations;
    if (n > kLargest) {
        ++p.counts.heapBlocks;
        return std::malloc(n);
    }
    const int c = sizeClassOf(n);
    if (!p.free[c]) {
        char* arena = static_cast<char*>(std::malloc(kArenaBytes));
        if (!arena) return nullptr;
        ++p.counts.heapBlocks;
        const size_t size = kSmallest << c;
        for (size_t at = kArenaBytes / size; at-- > 0;) {
            auto* b = reinterpret_cast<FreeBlock*>(arena + at * size);
            b->next = p.free[c];
            p.free[c] = b;
        }
        const Arena a{reinterpret_cast<uintptr_t>(arena), c};
        p.arenas.insert(std::upper_bound(p.arenas.begin(), p.arenas.end(), a.start,
                                         [](uintptr_t s, const Arena& x) { return s < x.start; }),
                        a);
    }
    FreeBlock* b = p.free[c];
    p.free[c] = b->next;
    return b;
}

void release(void* ptr) {
    if (!ptr) return;
    Pool& p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    const auto at = reinterpret_cast<uintptr_t>(ptr);
    auto it =
        std::upper_bound(p.arenas.begin(), p.arenas.end(), at, [](uintptr_t s, const Arena& x) { return s < x.start; });
    if (it != p.arenas.begin() && at - std::prev(it)->start < kArenaBytes) {
        auto* b = static_cast<FreeBlock*>(ptr);
        const int c = std::prev(it)->sizeClass;
        b->next = p.free[c];
        p.free[c] = b;
        return;
    }
    std::free(ptr); // a large block, or one Bullet took before the pool was installed
}

} // namespace

void installBulletMemory() {
    static std::once_flag once;
    std::call_once(once, [] { btAlignedAllocSetCustom(allocate, release); });
}

BulletMemoryCounts bulletMemoryCounts() {
    Pool& p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    return p.counts;
}

} // namespace engine::detail
