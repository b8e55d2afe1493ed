#include "engine/fx/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/json.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace engine {

void Codec<ParticleBurst>::read(const Json& j, ParticleBurst& v, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("time") || !j.contains("count"))
        ctx.fail("a burst is {\"time\": seconds into the cycle, \"count\": particles}, got " + j.dump());
    // A misspelt key stops the load instead of being ignored; "comment" is accepted but not read.
    for (auto& [key, value] : j.items())
        if (key != "time" && key != "count" && key != "comment") ctx.fail("a burst has no key '" + key + "'");
    Codec<float>::read(j.at("time"), v.time, ctx);
    Codec<int>::read(j.at("count"), v.count, ctx);
    if (v.time < 0) ctx.fail("a burst's time is not negative");
    if (v.count < 0) ctx.fail("a burst's count is not negative");
}

void ParticleSystem::reflect(TypeBuilder<ParticleSystem>& t) {
    t.field("duration", &ParticleSystem::duration);
    t.field("looping", &ParticleSystem::looping);
    t.field("playOnAwake", &ParticleSystem::playOnAwake);
    t.field("startLifetime", &ParticleSystem::startLifetime);
    t.field("startSpeed", &ParticleSystem::startSpeed);
    t.field("startSize", &ParticleSystem::startSize);
    t.field("startColor", &ParticleSystem::startColor);
    t.field("gravityModifier", &ParticleSystem::gravityModifier);
    t.field("rateOverTime", &ParticleSystem::rateOverTime);
    t.field("bursts", &ParticleSystem::bursts);
    t.field("shape", &ParticleSystem::shape);
    t.field("angle", &ParticleSystem::angle);
    t.field("radius", &ParticleSystem::radius);
    t.field("sendCollisionMessages", &ParticleSystem::sendCollisionMessages);
    t.field("collidesWith", &ParticleSystem::collidesWith);
    t.field("randomSeed", &ParticleSystem::randomSeed);
    // A property rather than a field, so that a write goes through the setter, which also resizes
    // the pool.
    t.property<int>("maxParticles", &ParticleSystem::maxParticles, &ParticleSystem::setMaxParticles);
    t.method("Play", &ParticleSystem::Play);
    t.method("Stop", &ParticleSystem::Stop);
    t.method("Clear", &ParticleSystem::Clear);
    t.method("Emit", &ParticleSystem::Emit);
}

// The limit is held to 0..100000, so -5 becomes 0. Shrinking lowers count_ too, or the loops over
// living particles would run past the pool.
void ParticleSystem::setMaxParticles(int n) {
    maxParticles_ = std::clamp(n, 0, 100000);
    pool_.resize(static_cast<size_t>(maxParticles_));
    count_ = std::min(count_, pool_.size());
}

void ParticleSystem::Awake() {
    if (pool_.size() != static_cast<size_t>(maxParticles_)) pool_.resize(static_cast<size_t>(maxParticles_));
    hits_.reserve(16);
    seedRandom();
}

void ParticleSystem::OnEnable() {
    if (auto* fx = world().service<FxScene>()) fx->addBillboards(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    if (auto* fx = world().service<FxScene>()) fx->removeBillboards(this);
}

void ParticleSystem::collectBillboards(std::vector<Billboard>& out) const {
    for (size_t i = 0; i < count_; ++i) {
        const Particle& p = pool_[i];
        float left = p.lifetime > 0 ? 1 - p.age / p.lifetime : 0;
        Color c = p.color;
        // Full alpha until the last quarter of life, then a linear fade: with a tenth left, alpha
        // is multiplied by 0.4.
        c.a *= math::clamp01(left * 4);
        // A slow turn per particle keeps a cloud of identical sprites from looking stamped.
        out.push_back({p.position, p.size, static_cast<float>(i % 7) * 51.0f + p.age * 20.0f, c});
    }
}

const std::string& ParticleSystem::billboardTexture() const {
    static const std::string kSprite = "particle";
    return kSprite;
}

void ParticleSystem::Play() {
    // Also returns while a finished one-shot still has particles in the air, because playing_
    // stays set until they are gone.
    if (playing_) return;
    playing_ = emitting_ = true;
    freshCycle_ = true;
    cycleTime_ = 0;
    emitCarry_ = 0;
}

void ParticleSystem::Stop() { playing_ = emitting_ = false; }

void ParticleSystem::Clear() { count_ = 0; }

void ParticleSystem::seedRandom() {
    uint32_t s = randomSeed != 0 ? static_cast<uint32_t>(randomSeed)
                                 : static_cast<uint32_t>(gameObject().serial() * 2654435761u + 0x9E3779B9u);
    // xorshift never leaves a zero state, so every draw would be 0.
    rng_ = s != 0 ? s : 1;
    seeded_ = true;
}

float ParticleSystem::random01() {
    // xorshift32: cheap, and the same sequence for the same seed on every build.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Emit(int n) {
    if (n <= 0 || count_ >= pool_.size()) return;
    if (!seeded_) seedRandom();
    const Transform& tr = transform();
    const Vec3 origin = tr.position();
    const Quat rot = tr.rotation();
    for (int k = 0; k < n && count_ < pool_.size(); ++k) {
        Vec3 localPos, localDir;
        if (shape == ParticleShape::Cone) {
            float around = random01() * 2 * math::kPi;
            float f = std::sqrt(random01()); // uniform over the disc
            // The same f sets the tilt and the distance from the axis, so particles fan out: with
            // angle 30 and a draw of 0.25, f is 0.5, giving a 15 degree tilt halfway to the rim.
            float tilt = angle * f * math::kDeg2Rad;
            localPos = Vec3(std::cos(around), std::sin(around), 0) * (radius * f);
            localDir = Vec3(std::sin(tilt) * std::cos(around), std::sin(tilt) * std::sin(around), std::cos(tilt));
        } else {
            // Uniform z with a uniform turn spreads directions evenly over the sphere. The cube
            // root below evens out the volume: a draw of 0.125 lands at half the radius.
            float z = random01() * 2 - 1;
            float around = random01() * 2 * math::kPi;
            float r = std::sqrt(std::max(0.0f, 1 - z * z));
            localDir = Vec3(r * std::cos(around), r * std::sin(around), z);
            localPos = localDir * (radius * std::cbrt(random01()));
        }
        Particle& p = pool_[count_++];
        p.position = origin + rot * localPos;
        p.velocity = rot * localDir * startSpeed;
        p.color = startColor;
        p.size = startSize;
        p.age = 0;
        p.lifetime = startLifetime;
    }
}

void ParticleSystem::LateUpdate() {
    const float dt = world().time().deltaTime;
    if (!(dt > 0)) return;
    simulate(dt);
    deliverHits();
}

void ParticleSystem::simulate(float dt) {
    // Moving first frees slots for this frame's emission and leaves new particles at age 0 where
    // they were born until the next step.
    moveLiving(dt);
    if (emitting_) advanceCycle(dt);
    if (playing_ && !emitting_ && count_ == 0) playing_ = false;
}

void ParticleSystem::moveLiving(float dt) {
    hits_.clear();
    PhysicsWorld* physics = PhysicsWorld::of(world());
    const Vec3 gravity = (physics ? physics->gravity() : Vec3(0, -9.81f, 0)) * gravityModifier;
    PhysicsWorld* colliders = sendCollisionMessages ? physics : nullptr;
    const uint32_t mask = static_cast<uint32_t>(collidesWith);
    for (size_t i = 0; i < count_;) {
        Particle& p = pool_[i];
        p.age += dt;
        bool dies = p.age >= p.lifetime;
        if (!dies) {
            p.velocity += gravity * dt;
            const Vec3 step = p.velocity * dt;
            const float len = math::length(step);
            RaycastHit hit;
            // The ray covers this frame's whole step, so a fast particle does not skip over a thin
            // collider. The length check comes first to avoid dividing by zero.
            if (colliders && len > 1e-6f && colliders->Raycast(p.position, step / len, hit, len, mask)) {
                dies = true;
                if (GameObject* o = hit.gameObject()) {
                    Ref<GameObject> ref(o);
                    if (std::find(hits_.begin(), hits_.end(), ref) == hits_.end()) hits_.push_back(ref);
                }
            } else {
                p.position += step;
            }
        }
        // The last living particle fills the gap and i stays put, so the moved one still gets its
        // own step this frame.
        if (dies) pool_[i] = pool_[--count_]; // order is not kept
        else ++i;
    }
}

void ParticleSystem::advanceCycle(float dt) {
    const double cycle = std::max(static_cast<double>(duration), 1e-3);
    double from = cycleTime_;
    double to = cycleTime_ + dt;
    bool includeStart = freshCycle_;
    freshCycle_ = false;
    // At most one wrap per frame: a frame longer than a whole cycle emits one cycle's worth.
    for (int pass = 0; pass < 2; ++pass) {
        const double end = std::min(to, cycle);
        int n = 0;
        // The window excludes its start so that a burst on a frame boundary fires once; a new
        // cycle includes it, or a burst at time 0 would be missed.
        for (const ParticleBurst& b : bursts)
            if ((includeStart ? b.time >= from : b.time > from) && b.time <= end) n += b.count;
        // Fractions carry over: at 10 per second, frames of 0.016 s add 0.16 each, so the seventh
        // reaches 1.12, emits one and keeps 0.12.
        emitCarry_ += std::max(0.0f, rateOverTime) * (end - from);
        const double whole = std::floor(emitCarry_);
        emitCarry_ -= whole;
        n += static_cast<int>(std::min(whole, 1e6));
        Emit(n);
        if (to < cycle) {
            cycleTime_ = to;
            break;
        }
        if (!looping) {
            emitting_ = false;
            cycleTime_ = cycle;
            break;
        }
        // The next cycle takes the rest of the frame.
        from = 0;
        // With a cycle of 5, a frame from 4.9 to 5.2 covers 4.9 to 5 first, then 0 to 0.2. The cap
        // keeps the second pass short of another wrap.
        to = std::min(to - cycle, cycle * 0.999);
        includeStart = true;
        cycleTime_ = to;
        if (pass == 1) break;
    }
}

void ParticleSystem::deliverHits() {
    if (hits_.empty()) return;
    const Ref<GameObject> self(gameObject());
    for (const Ref<GameObject>& hit : hits_) {
        // Both are resolved again for each hit: a target that is gone is skipped, and the loop
        // ends once this system's own object is gone.
        GameObject* me = self.get();
        GameObject* other = hit.get();
        if (!me) break;
        if (other) Physics::SendParticleCollision(*me, *other);
    }
    hits_.clear();
}

} // namespace engine

namespace engine {
void Codec<ParticleBurst>::write(const ParticleBurst& v, Json& out) {
    out = Json{{"time", v.time}, {"count", v.count}};
}
} // namespace engine
