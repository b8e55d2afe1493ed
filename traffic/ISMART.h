#pragma once
// The AI driver of every traffic car (ordinary, sports, truck, police). It drives a rigid body
// on wheel colliders along a WayRoad: picks the goal point, steers the steered wheels by the
// goal's lateral offset, puts drive torque on the driven wheels, clamps the speed, brakes gently
// when it closes on a point too fast, parks at the road's end or without a road, moves the wheel
// meshes with the wheels, shows brake lights and pitches a looping engine sound.
//
// Five rays sense obstacles in `HitLayer` (never the car's own body): the centre ray brakes and
// counts blocked wheel passes (`stack`); from 200 the car reverses (with `rayMod` Yes); four side
// rays steer it away. Each
// ray runs in two rows, from the car's origin and 0.6 m above it (just under the roof of a lower
// body), so that a car sees a low stop bar as well as a bus body that starts above its bonnet.
// The centre ray has companions along the edges of the car's body and, in a turn, one along the
// goal steering, so the car brakes for whatever it would strike (pathBlocked). Side-ray nudges
// are added to the goal steering and stop kLaneSlack out of the lane. A car held BackOffAfter
// seconds backs off slowly into free room behind it (backOff). Police cars chase the nearest
// "Enemy" within `policeAddons.ChaseRange`.
//
// Moments:
//   Start        wheels, engine sound, road, wheel meshes, preset, first nearest-point search
//   FixedUpdate  navigation (goal and steering value), engine sound, then the police add-on
//   Update       speed clamp and the wheel pass, once per wheel, in wheel order; every pass
//                writes wheels 0 and 1, so the physics sees what the last pass left; the wheel
//                meshes follow their wheels once, in the last pass
//
// The rays are cast once per frame before the wheel pass: nothing moves between passes, so every
// pass would get the same answers. The side rays, which only nudge the steering, keep their
// answers for 1/30 s: at 60 Hz the near and the far pair are cast in turn, one pair a frame.
//
// Scene data limits: a car needs 2 wheel colliders (4 for RearWheelDrive, AllWheelDrive and
// Wheeled8x8) and a rigid body, and its road at least one point. A car below them logs one error
// and stays parked.

#include <array>
#include <memory>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/registry.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "traffic/WayRoad.h"

class ISMART : public engine::Component {
public:
    enum class CType { NormalCar = 0, SportCar = 1, Truck = 2, Police = 3, Custom = 4 };
    enum class WDriveType { RearWheelDrive = 0, FrontWheelDrive = 1, Wheeled8x8 = 2, AllWheelDrive = 3 };
    enum class Rays { No = 0, Yes = 1 };

    /// Police chase settings and state; every car carries one.
    struct PoliceAddons {
        int ChaseRange = 25;                                  ///< m; compared as a float with EnemyRange
        engine::Ref<engine::GameObject> PoliceLights;         ///< light bar object, shown while chasing
        engine::Ref<engine::GameObject> Target;               ///< nearest "Enemy"
        engine::Ref<engine::GameObject> Target2;              ///< last point the chase-time search chose
        float EnemyRange = 0;                                 ///< m from the car to Target
        std::vector<engine::Ref<engine::GameObject>> Enemys;  ///< last "Enemy" search
        std::vector<engine::Ref<engine::GameObject>> Enemys2; ///< last "Way" search (every car)
        bool Chase = false;
    };

    static constexpr int kReverseAt = 200;         ///< blocked passes before reversing
    static constexpr float kReverseTorque = -1500; ///< N·m while reversing
    static constexpr int kReverseSpan = 500;       ///< counter resets at StackTime + this
    static constexpr float kSlowBrake = 250;       ///< N·m on wheels 0 and 1 while Slow
    /// The rays run in two rows: at the car's origin, and this far above it, or just under the
    /// roof of a lower body (kRoofMargin below the top of its body box).
    static constexpr float kUpperRayRise = 0.6f; ///< m
    static constexpr float kRoofMargin = 0.05f;  ///< m
    /// The centre ray has two companions along the edges of the car's body box, this much
    /// outside it, and from this steering value on (degrees) one along the steering.
    static constexpr float kPathMargin = 0.15f;    ///< m
    static constexpr float kSteeredRayFrom = 3.0f; ///< degrees
    /// Backing off: for this long, while nothing stands within kRearRoom behind the car's body.
    static constexpr float kBackOffSeconds = 1.5f;
    static constexpr float kRearRoom = 2.5f;     ///< m
    static constexpr float kBackOffSpeed = 1.0f; ///< m/s at most
    /// Side-ray nudges stop this far (m) to either side of the line from the last point to the goal.
    static constexpr float kLaneSlack = 0.5f;
    /// Below this speed the wheels' goal steering is held within PullAwayLock.
    static constexpr float kPullAwaySpeed = 6; ///< km/h

    // --- Car Mode ---
    CType CarType = CType::NormalCar;
    WDriveType driveType = WDriveType::RearWheelDrive;
    Rays rayMod = Rays::No;
    int HitLayer = -1; ///< layer mask of the obstacle rays (all layers)
    bool Restart = false;
    int StackTime = 1000;
    /// Seconds of game time a car waits blocked ahead before it backs off into free room behind
    /// it (0: never). Breaks the knot of two cars that each wait for the other; see backOff().
    float BackOffAfter = 0;
    /// Degrees the wheels turn at most towards the goal while the car pulls away (below
    /// kPullAwaySpeed); 0: up to maxAngle. The wheel physics scrubs a car at full lock on the spot.
    float PullAwayLock = 0;

    // --- Car Settings ---
    engine::AnimationCurve power = engine::AnimationCurve::Linear(0, 5000, 8000, 0);
    float torque = 100;       ///< N·m on each driven wheel
    float maxSpeed = 40;      ///< m/s
    float maxAngle = 45;      ///< degrees
    float brakeTorque = 5000; ///< N·m, parking and obstacle braking
    float SmoothSteerAngle = 0.3f;
    float RaySize = 10;  ///< m
    float RayAngle = 35; ///< degrees
    engine::Ref<engine::GameObject> BrakeLights;
    std::vector<engine::Ref<engine::WheelCollider>> m_Wheels; ///< filled on start, hierarchy order
    engine::Ref<engine::GameObject> wheelShape;
    std::shared_ptr<engine::AudioClip> EngineAudio;

    // --- Car Info ---
    float Speed = 0;    ///< km/h
    float angle = 0;    ///< degrees on the steered wheels
    float MotorRPM = 0; ///< drives the engine pitch
    bool Brake = false;
    bool Slow = false;

    // --- Waypoints Setting ---
    bool FindWaypoint = false;
    engine::Ref<WayRoad> Waypoints;
    int currentWaypoint = 0;
    bool Parking = false;
    bool ParkingOnEnd = false;
    float NextWay = 3; ///< m arrival radius

    PoliceAddons policeAddons;
    std::vector<engine::Ref<engine::GameObject>> m_WheelMeshes; ///< kept for the scene; unread

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    // Run-time state, read by tests and the developer overlay.
    int stuckCount() const { return stack; }
    int highestWaypoint() const { return currentWaypoint2; }
    float configuredTorque() const { return tmptorque; }
    bool rayHit(int ray) const; ///< 0 centre, 1 left far, 2 left near, 3 right near, 4 right far
    engine::AudioSource* engineSource() const { return audioS.get(); }
    bool parkedByBadData() const { return badData_; }

    static void reflect(engine::TypeBuilder<ISMART>& t);

private:
    void applyPreset();
    bool checkSceneData(); // false (one error line) when the car cannot drive
    void navigate();
    void nearestPointSearch();
    /// Whether a "Way" point belongs to the car's own road (any point when it has none).
    bool onOwnRoad(const engine::GameObject& point) const;
    void chaseNavigate();
    void engineSound();
    void policeAddon();
    void patrolSettings();
    void chaseSettings();
    void castRays();
    void wheelPass(size_t w);
    /// After the wheel pass: a car blocked ahead for BackOffAfter seconds backs away for
    /// kBackOffSeconds, straight back (turning its nose towards a goal behind it), as long as
    /// its rear is clear.
    void backOff(float dt);
    bool rearBlocked() const;
    /// Steer angle of the steered wheels (0 and 1; 0 to 3 for Wheeled8x8).
    void steerSteeredWheels(float degrees);
    /// The goal steering with a side ray's nudge added, within maxAngle.
    float avoid(float nudge) const;
    /// The goal steering the wheels get: `angle`, held within PullAwayLock while pulling away.
    float goalSteer() const;
    /// Metres the car stands to the right (+) of the line from the point before its goal to the goal.
    float offsetFromLane(const WayRoad& road, int n) const;
    /// How far above its origin a car casts its upper row of rays (see castRays).
    static float upperRayRiseFor(const engine::GameObject& car);
    /// Whether the car's path ahead is blocked beyond what the centre ray sees: the edges of its
    /// body and, in a turn, the way its wheels point. `blockedFrom(offset, ray)` casts a ray of the
    /// fan from the car's origin moved by `offset`.
    template <typename BlockedFrom>
    bool pathBlocked(BlockedFrom& blockedFrom, const engine::Vec3& ahead, float length, const engine::Vec3& up);
    float steeredReach() const; ///< m the steered ray reaches this frame (0: not cast)
    /// Half the width of the car's body box plus kPathMargin; 0 without a body box.
    static float pathHalfWidthFor(const engine::GameObject& car);
    engine::WheelCollider* wheel(size_t i) const; ///< during Update: m_Wheels[i], or null
    void setBrakeLights(bool on);
    float steerLocalX(const engine::Vec3& worldGoal) const;
    void badData(const std::string& problem);

    int stack = 0;
    float tmptorque = 0;
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::AudioSource> audioS;
    // Vehicle sub-steps (WheelCollider::ConfigureVehicleSubsteps): one solve a physics step at
    // every speed, as the player's vehicles have. Slow cars took 5 below criticalSpeed, a fifth
    // of a busy city's frame (docs/physics.md).
    float criticalSpeed = 5;
    int stepsBelow = 1;
    int stepsAbove = 1;
    int currentWaypoint2 = 0;
    float upperRayRise_ = kUpperRayRise; // m; 0: one row only
    float pathHalfWidth_ = 0;            // m from the centre line to the edge rays; 0: none
    float rearReach_ = 0;                // m from the origin past the back of the body box
    float blockedFor_ = 0;               // s the centre rays have seen something, without a break
    float backingFor_ = 0;               // s of backing off left
    float laneOffset_ = 0;               // m right of the lane line (offsetFromLane)
    bool goalBehind_ = false;            // the goal lies behind the car (navigate), which backs off turning
    bool RayC = false, RayLF = false, RayLN = false, RayRN = false, RayRF = false;
    /// Degrees per second the car turns about its up axis when a Restart clears the counter, so
    /// it does not meet the obstacle square on again.
    float AngleStack = 90;

    // Per frame: the rays' reach and their answers, cast once for the whole wheel pass.
    engine::Vec3 rayD_{0};
    float rayK_ = 0.5f;
    // The side rays' turns: the sine and cosine of half of each angle (castRays).
    std::array<engine::math::KeptSinCos, 4> fanTurns_{};
    // Seconds since the near and the far pair of side rays were cast (castRays).
    static constexpr float kSideRayHold = 1.0f / 30; ///< s a side ray's answer is kept
    static constexpr float kSideRaySlack = 1e-4f;    ///< s: 1/60 + 1/60 is a hold, rounded or not
    static constexpr float kNeverCast = 1e9f;
    std::array<float, 2> sideAge_{kNeverCast, kNeverCast};
    bool hitC_ = false, hitLF_ = false, hitLN_ = false, hitRN_ = false, hitRF_ = false;
    bool lightsOn_ = false; // what the braking state of the last pass asked of BrakeLights
    bool badData_ = false;
    bool reported_ = false;
    std::vector<engine::GameObject*> found_;     // tag search scratch, capacity reused
    std::vector<engine::WheelCollider*> wheels_; // m_Wheels resolved at the start of Update
};

template <>
struct engine::EnumNames<ISMART::CType> {
    static constexpr std::array<const char*, 5> names{"NormalCar", "SportCar", "Truck", "Police", "Custom"};
};
template <>
struct engine::EnumNames<ISMART::WDriveType> {
    static constexpr std::array<const char*, 4> names{"RearWheelDrive", "FrontWheelDrive", "Wheeled8x8",
                                                      "AllWheelDrive"};
};
template <>
struct engine::EnumNames<ISMART::Rays> {
    static constexpr std::array<const char*, 2> names{"No", "Yes"};
};

/// Scene form of the police settings: an object with any of the record's field names.
template <>
struct engine::Codec<ISMART::PoliceAddons> {
    static void read(const Json& j, ISMART::PoliceAddons& v, LoadContext& ctx);
    static void write(const ISMART::PoliceAddons& v, Json& out);
    static void copy(ISMART::PoliceAddons& dst, const ISMART::PoliceAddons& src, const CloneMap& map);
    static bool isEmpty(const ISMART::PoliceAddons&) { return false; }
};
