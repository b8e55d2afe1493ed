/*
 * Moves a chase camera in two callbacks: Update finds the car and its body and eases the sideways
 * tilt, and FixedUpdate places the camera from what is stored. FixedUpdate does nothing while the
 * car or the body is missing. Within a step the roll comes last, because turning the camera to its
 * look-at point sets its rotation anew.
 */
#include "vehicle/RCCCarCamera1.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "vehicle/smooth_follow.h"

namespace math = engine::math;
using engine::Vec3;

void RCCCarCamera1::Update() {
    if (!playerCar)
        if (engine::GameObject* player = world().findWithTag("Player")) playerCar = &player->transform();
    engine::Transform* car = playerCar.get();
    if (!car) return;
    engine::Rigidbody* body = car->gameObject().GetComponent<engine::Rigidbody>();
    // A car without a rigid body stores null here, which stops FixedUpdate as well.
    if (playerRigid.get() != body) playerRigid = body;
    if (!body) return;

    const float side = car->InverseTransformDirection(body->velocity()).x;
    // The sign is turned, so sliding towards the car's +x gives a negative tilt. The input may
    // reach 35 while the roll stops at 10, so after a hard slide the roll stays at its limit until
    // the tilt has eased back below 10.
    tiltAngle =
        math::lerp(tiltAngle, math::clamp(-side, -kMaxTiltInput, kMaxTiltInput), kTiltRate * engine::Time::deltaTime());
}

void RCCCarCamera1::FixedUpdate() {
    engine::Transform* car = playerCar.get();
    engine::Rigidbody* body = playerRigid.get();
    if (!car || !body) return;
    const float dt = engine::Time::deltaTime();
    engine::Transform& cam = transform();

    const Vec3 velocity = body->velocity();
    const float speed = math::length(velocity);
    const float forwardSpeed = body->transform().InverseTransformDirection(velocity).z;

    const Vec3 carPosition = car->position();
    float wantedYaw = car->eulerAngles().y;
    const float wantedHeight = carPosition.y + height;
    float yaw = cam.eulerAngles().y;
    float currentHeight = cam.position().y;

    // Overwrites the field, so its scene value counts only with useSmoothRotation off. At 20/3 m/s
    // the factor is 0.5 and the damping 1.5 per second.
    if (useSmoothRotation) rotationDamping = math::lerp(0, 3, speed * 3 / 40);
    // The sum may pass 360, which lerpAngle allows for: a car yaw of 270 gives 450, the same
    // heading as 90.
    if (forwardSpeed * 3 < -10) wantedYaw = car->eulerAngles().y + 180;
    yaw = math::lerpAngle(yaw, wantedYaw, rotationDamping * dt);

    // At 10/3 m/s the factor is 0.5, so the camera aims 0.5 m below its wanted height.
    const float dip = math::lerp(-1, 0, speed * 3 / 20);
    currentHeight = math::lerp(currentHeight, wantedHeight + dip, heightDamping * dt);

    vehicle::placeBehind(cam, carPosition, yaw, distance, currentHeight, carPosition + Vec3(0, heightOffset, 0));

    const Vec3 e = cam.eulerAngles();
    // Pitch and yaw are read back from the look-at rotation and kept; only the roll is replaced.
    cam.setEulerAngles(Vec3(e.x, e.y, math::clamp(tiltAngle, -kMaxRoll, kMaxRoll)));
}

void RCCCarCamera1::reflect(engine::TypeBuilder<RCCCarCamera1>& t) {
    t.field("playerCar", &RCCCarCamera1::playerCar);
    t.field("playerRigid", &RCCCarCamera1::playerRigid);
    t.field("distance", &RCCCarCamera1::distance);
    t.field("height", &RCCCarCamera1::height);
    t.field("heightOffset", &RCCCarCamera1::heightOffset);
    t.field("heightDamping", &RCCCarCamera1::heightDamping);
    t.field("rotationDamping", &RCCCarCamera1::rotationDamping);
    t.field("useSmoothRotation", &RCCCarCamera1::useSmoothRotation);
    t.field("tiltAngle", &RCCCarCamera1::tiltAngle);
}
