#pragma once
// The chase camera of the player's vehicle. It finds the vehicle by the tag "Player" (again
// every frame while it has none, so a replaced or destroyed vehicle is picked up), and follows
// it every physics step with:
//   - yaw damping that grows with speed (0 at rest, 3 from 40/3 m/s) while useSmoothRotation,
//   - a reverse flip: reversing faster than 10/3 m/s swings the camera round to the front,
//   - a height dip of 1 m at rest, gone from 20/3 m/s,
//   - a roll of the smoothed sideways velocity (tiltAngle, eased every frame), at most 10°.

#include "engine/core/registry.h"
#include "engine/physics/rigidbody.h"

class RCCCarCamera1 : public engine::Component {
public:
    engine::Ref<engine::Transform> playerCar;
    engine::Ref<engine::Rigidbody> playerRigid;
    float distance = 6;         ///< m behind the vehicle, on the horizontal plane
    float height = 2;           ///< m above the vehicle's origin
    float heightOffset = 0.75f; ///< the look-at point is this far above the vehicle's origin
    float heightDamping = 2;    ///< per second
    float rotationDamping = 3;  ///< per second; recomputed each step while useSmoothRotation
    bool useSmoothRotation = true;
    float tiltAngle = 0; ///< smoothed sideways velocity (m/s), the camera's roll

    static constexpr float kMaxTiltInput = 35; ///< clamp of the side velocity fed to tiltAngle
    static constexpr float kMaxRoll = 10;      ///< degrees
    static constexpr float kTiltRate = 2;      ///< per second

    void Update() override;
    void FixedUpdate() override;

    static void reflect(engine::TypeBuilder<RCCCarCamera1>& t);
};
