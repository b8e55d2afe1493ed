// A game that has warmed up allocates nothing: the shipped level 1 played for minutes at the
// frame times a phone gives, and the pool the gun's fire copies come from. Every operator new
// of this executable is counted while `g_counting` is set.
//
// SKYBUS_ALLOC_MINUTES sets the simulated minutes of the level runs (5 in optimised builds, 1
// otherwise, so the sanitizer run stays short).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/object_pool.h"
#include "engine/core/world.h"
#include "engine/fx/particles.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/session.h"
#include "level/GameManager.h"
#include "menus/LevelSelection.h"
#include "vehicle/shootiing.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void count() {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
void* counted(std::size_t n) {
    count();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* countedAligned(std::size_t n, std::align_val_t al) {
    count();
    const auto a = static_cast<std::size_t>(al);
    const std::size_t size = (n + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, size > 0 ? size : a)) return p;
    throw std::bad_alloc();
}
} // namespace

// Every form, so that whatever the library allocates with is freed by the matching form here.
void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    count();
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    count();
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

/// Allocations made while it lives.
class Counting {
public:
    Counting() : before_(g_allocations.load()) { g_counting = true; }
    ~Counting() { g_counting = false; }
    long made() const { return g_allocations.load() - before_; }

private:
    long before_;
};

double simulatedMinutes() {
    if (const char* env = std::getenv("SKYBUS_ALLOC_MINUTES"); env && *env) return std::atof(env);
#ifdef NDEBUG
    return 5;
#else
    return 1;
#endif
}

game::SessionOptions memoryGame() {
    game::SessionOptions o;
    o.memoryStore = true;
    return o;
}

/// Frame times: steady, or 10 to 50 ms with a 120 ms hitch every 97th frame.
struct FrameTimes {
    const char* name;
    float steady; // 0: irregular
    float next(int frame) const {
        if (steady > 0) return steady;
        if (frame % 97 == 96) return 0.12f;
        return 0.010f + 0.040f * static_cast<float>((frame * 7919) % 101) / 100.0f;
    }
};

TEST(SteadyState, LevelOneAllocatesNothingOnceWarmedUp) {
    const FrameTimes cases[] = {
        {"1/60 s", 1.0f / 60},
        {"1/30 s", 1.0f / 30},
        {"irregular 10-50 ms with hitches", 0},
    };
    const double seconds = simulatedMinutes() * 60;
    for (const FrameTimes& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Debug::setStderr(false);
        game::Session session(memoryGame());
        engine::World& w = session.world();
        LevelSelection::Levels = 1; // as the level selection hands it over
        session.start("scene1");
        w.step(0);
        GameManager::startTimer = false; // no countdown: the level must not end inside the run
        int frame = 0;
        // Warm-up: the first three seconds (the first scheduled calls, the gun's first burst).
        while (w.time().time < 3) w.step(c.next(frame++));
        std::vector<engine::GameObject*> crates;
        w.findAllWithTag("Box", crates);
        const size_t cratesAtStart = crates.size();
        long made = 0;
        int firstFrameAllocating = -1;
        {
            Counting counting;
            while (w.time().time < seconds) {
                const long before = counting.made();
                w.step(c.next(frame++));
                if (counting.made() != before && firstFrameAllocating < 0) firstFrameAllocating = frame;
            }
            made = counting.made();
        }
        engine::Debug::setStderr(true);
        EXPECT_EQ(made, 0) << "first at frame " << firstFrameAllocating << " of " << frame;
        // The run was a level in play, crates shot and all.
        GameManager* gm = GameManager::Instance.get();
        ASSERT_NE(gm, nullptr);
        EXPECT_FALSE(gm->p_Failed && gm->p_Failed->activeInHierarchy());
        EXPECT_FALSE(gm->p_Completed && gm->p_Completed->activeInHierarchy());
        // Crates were shot and set on fire inside the counted minutes.
        w.findAllWithTag("Box", crates);
        EXPECT_LT(crates.size(), cratesAtStart);
        // The fire copies the gun made ready were enough for every hit of the level.
        const shootiing* gun = w.findObjectOfType<shootiing>();
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->fireCopiesHeld(), gun->firePool);
        int burning = 0;
        for (engine::GameObject* r : w.roots()) burning += r->name() == "CrateFire(Clone)" && r->activeSelf();
        EXPECT_GT(burning, 0);
        std::printf("%s: %d fire copies burning of %d made ready\n", c.name, burning, gun->fireCopiesHeld());
    }
}

class FirePool : public ::testing::Test {
protected:
    FirePool() : session(memoryGame()), w(session.world()) {
        w.makeCurrent();
        // Counts the hit lines without keeping them: a kept line would be an allocation.
        sink = engine::Debug::addSink([this](engine::LogLevel, std::string_view text) {
            if (text == "Box======") ++hitLines;
        });
    }
    ~FirePool() override { engine::Debug::removeSink(sink); }

    /// A gun at the origin whose particles reach along +Z, a hidden fire template with a particle
    /// system, and `pool` copies of it made ready at Start.
    shootiing& gun(int pool) {
        engine::GameObject& fire = w.createObject("Fire");
        fire.AddComponent<engine::ParticleSystem>();
        fire.SetActive(false);
        engine::GameObject& g = w.createObject("Gun");
        auto* source = g.AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        auto* s = g.AddComponent<shootiing>();
        s->fire_ = &fire;
        s->au_ = source;
        s->gun1 = engine::AudioClip::generate("test_hit", 20, [](float) { return 0.1f; });
        s->firePool = pool;
        return *s;
    }

    engine::GameObject& crate(float x) {
        engine::GameObject& t = w.createObject("Crate");
        t.setTag("Box");
        t.transform().setPosition({x, 1, 10});
        t.AddComponent<engine::Rigidbody>()->setUseGravity(false);
        t.AddComponent<engine::BoxCollider>();
        return t;
    }

    /// Fire copies burning (switched on), and those held ready.
    int burning() {
        int n = 0;
        for (engine::GameObject* r : w.roots()) n += r->name() == "Fire(Clone)" && r->activeSelf();
        return n;
    }
    int ready() {
        int n = 0;
        for (engine::GameObject* r : w.roots()) n += r->name() == "Fire(Clone)" && !r->activeSelf();
        return n;
    }

    int sink = 0;
    int hitLines = 0;
    game::Session session;
    engine::World& w;
};

TEST_F(FirePool, HitsTakeReadyCopiesWithoutAllocatingAndSpawnMoreOnceTheyAreUsedUp) {
    shootiing& s = gun(10);
    w.step(0.02f); // Start fills the pool
    EXPECT_EQ(ready(), 10);
    EXPECT_EQ(burning(), 0); // nothing on fire before a hit

    // One crate shot as often and gone first: the lists a hit touches have grown to hold it.
    engine::GameObject& first = crate(0);
    for (int hit = 0; hit < 4; ++hit) {
        s.OnParticleCollision(first);
        w.step(0.02f);
    }
    for (int i = 0; i < 100; ++i) w.step(0.02f);
    ASSERT_EQ(burning(), 4);

    engine::GameObject& second = crate(3);
    engine::Ref<engine::GameObject> secondRef(second);
    const engine::Vec3 at = second.transform().position();
    w.step(0.02f);
    long made = 0;
    {
        Counting counting;
        for (int hit = 0; hit < 4; ++hit) {
            s.OnParticleCollision(second);
            w.step(0.02f);
        }
        made = counting.made();
    }
    EXPECT_EQ(made, 0);
    EXPECT_EQ(burning(), 8);
    EXPECT_EQ(ready(), 2);
    EXPECT_EQ(hitLines, 8);
    // Each burns where its crate stood when hit, upright.
    std::vector<engine::GameObject*> fires;
    for (engine::GameObject* r : w.roots())
        if (r->name() == "Fire(Clone)" && r->activeSelf() && r->transform().position().x > 1) fires.push_back(r);
    ASSERT_FALSE(fires.empty());
    EXPECT_NEAR(fires.front()->transform().position().z, at.z, 0.5f);
    EXPECT_EQ(fires.front()->transform().rotation(), engine::math::identity());
    EXPECT_TRUE(fires.front()->GetComponent<engine::ParticleSystem>()->isPlaying());

    // Past the pool, hits still set the crate on fire: the pool spawns more and keeps them.
    for (int hit = 0; hit < 3; ++hit) s.OnParticleCollision(second);
    EXPECT_EQ(burning(), 11);
    EXPECT_EQ(s.fireCopiesHeld(), 11);
    for (int i = 0; i < 100; ++i) w.step(0.02f);
    EXPECT_FALSE(secondRef); // removed 1.5 s after its first hit, as before
}

TEST(ObjectPoolTest, AFreedCopyIsTakenAgainAndAGoneOneIsSkipped) {
    game::Session session(memoryGame());
    engine::World& w = session.world();
    engine::GameObject& original = w.createObject("Spark");
    engine::ObjectPool pool;
    pool.fill(w, original, 3);
    ASSERT_EQ(pool.size(), 3);
    EXPECT_EQ(pool.freeCount(), 3);
    EXPECT_TRUE(original.activeSelf()); // the original is left as it was

    engine::GameObject* a = pool.take(w, original, {1, 2, 3}, engine::math::identity());
    engine::GameObject* b = pool.take(w, original, {4, 5, 6}, engine::math::identity());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(b->transform().position(), engine::Vec3(4, 5, 6));
    EXPECT_EQ(pool.freeCount(), 1);

    a->SetActive(false); // done with: free again
    w.destroy(*b);
    w.step(0.02f);
    EXPECT_EQ(pool.size(), 2);
    EXPECT_EQ(pool.freeCount(), 2);
    engine::GameObject* c = pool.take(w, original, {0, 0, 0}, engine::math::identity());
    engine::GameObject* d = pool.take(w, original, {0, 0, 0}, engine::math::identity());
    EXPECT_TRUE(c && d && c != d);
    EXPECT_TRUE(c == a || d == a);
    EXPECT_EQ(pool.freeCount(), 0);
    engine::GameObject* e = pool.take(w, original, {0, 0, 0}, engine::math::identity());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(pool.size(), 3);
}

} // namespace
