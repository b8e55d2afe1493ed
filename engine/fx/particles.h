#pragma once
// ParticleSystem: point particles emitted from a cone or a sphere, moved by their velocity
// and gravity, drawn by the renderer from particles().
//
// Particles live in world space: once emitted they no longer follow the emitter. The pool is
// fixed (maxParticles) and allocated when that setting changes, never per frame; when it is
// full, emission waits for particles to die.
//
// Each frame, in the after-every-frame phase, on scaled time (a time scale of 0 freezes it):
//   1. live particles age, fall with gravity x gravityModifier and move; with
//      sendCollisionMessages each one tests the segment it moves along against the solid
//      (non-trigger) colliders on the layers of collidesWith, and dies where it hits one;
//   2. while playing, the cycle clock advances: bursts whose time it passes emit their count,
//      the rate emits rateOverTime per second; at `duration` a looping system starts the next
//      cycle, another stops emitting (and stops playing once its last particle has died);
//   3. each object hit this frame (once, however many particles hit it) gets
//      OnParticleCollision(system object) on its components, after the system object's
//      components got OnParticleCollision(hit object); both sides are checked again before
//      each call, so a call may destroy or deactivate either side.
// New particles start where the shape puts them and first move in the next frame.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/codec.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/fx/fx_scene.h"

namespace engine {

template <class T>
class TypeBuilder;

enum class ParticleShape {
    Cone,   ///< from a disc of `radius` across the local XY plane, along local +Z, spread by `angle`
    Sphere, ///< from inside a ball of `radius`, outwards in every direction
};

template <>
struct EnumNames<ParticleShape> {
    static constexpr std::array<const char*, 2> names{"Cone", "Sphere"};
};

struct ParticleBurst {
    float time = 0; ///< seconds into the cycle
    int count = 10;
};

template <>
struct Codec<ParticleBurst> : detail::PlainCopy<ParticleBurst> {
    static void read(const Json& j, ParticleBurst& v, LoadContext& ctx);
    static void write(const ParticleBurst& v, Json& out);
};

struct Particle {
    Vec3 position{0}; ///< world space
    Vec3 velocity{0}; ///< m/s
    Color color;
    float size = 1;     ///< diameter, m
    float age = 0;      ///< seconds since emission
    float lifetime = 1; ///< seconds it lives in all
};

class ParticleSystem : public Component, public BillboardSource {
public:
    // --- settings (scene fields) ------------------------------------------------------------------
    float duration = 5; ///< s, one emission cycle
    bool looping = true;
    bool playOnAwake = true; ///< plays each time the component becomes enabled
    float startLifetime = 5; ///< s
    float startSpeed = 5;    ///< m/s
    float startSize = 1;     ///< m
    Color startColor{1, 1, 1, 1};
    float gravityModifier = 0; ///< times the physics world's gravity (-9.81 m/s² on Y without one)
    float rateOverTime = 10;   ///< particles per second while emitting
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float angle = 25; ///< degrees, the cone's half angle
    float radius = 1; ///< m, of the cone's base or the sphere
    bool sendCollisionMessages = false;
    int collidesWith = -1; ///< layer mask (bit n = layer n; -1 = every layer)
    int randomSeed = 0;    ///< 0: seeded from the object, so each system differs

    int maxParticles() const { return maxParticles_; }
    void setMaxParticles(int n); ///< clamped to 0..100000; live particles past it are dropped

    // --- control ------------------------------------------------------------------------------------
    /// Starts a new cycle (bursts again) unless already playing.
    void Play();
    /// Stops emitting; live particles play out.
    void Stop();
    /// Removes every live particle; emission goes on if playing.
    void Clear();
    /// True from Play until Stop, or until a non-looping cycle has ended and its last
    /// particle died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(count_); }
    /// Emits `n` particles now (capped by the free room of the pool).
    void Emit(int n);

    /// The live particles, for the renderer; valid until the next frame's simulation.
    std::span<const Particle> particles() const { return {pool_.data(), count_}; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // --- drawing (BillboardSource): one soft sprite per live particle, fading out over the last
    // quarter of its life ---------------------------------------------------------------------------
    void collectBillboards(std::vector<Billboard>& out) const override;
    const std::string& billboardTexture() const override;

    static void reflect(TypeBuilder<ParticleSystem>& t);

private:
    void simulate(float dt);
    /// Ages, moves and (with collision messages) hits: the first step of the frame above.
    void moveLiving(float dt);
    /// The cycle clock advances and bursts and the rate emit: the second step.
    void advanceCycle(float dt);
    void emitOne();
    float random01();
    void seedRandom();
    void deliverHits();

    int maxParticles_ = 1000;
    std::vector<Particle> pool_; // size maxParticles_; the first count_ are alive
    size_t count_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    bool freshCycle_ = false; // bursts at the cycle's time 0 are still due
    double cycleTime_ = 0;
    double emitCarry_ = 0; // fraction of a particle owed by the rate
    uint32_t rng_ = 1;
    bool seeded_ = false;
    std::vector<Ref<GameObject>> hits_; // objects hit this frame, each once
};

} // namespace engine
