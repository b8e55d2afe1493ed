#include "vehicle/FlightController.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

using engine::Input;
using engine::Quat;
using engine::Vec3;
namespace math = engine::math;

void FlightController::Start() {
    InstanceFlight = this;
    _rigidBody = gameObject().GetComponent<engine::Rigidbody>();
    if (engine::Rigidbody* body = _rigidBody.get()) AmbientSpeed = math::length(body->velocity());
}

void FlightController::UpdateFunction() {
    const float step = engine::Time::deltaTime();

    // Throttle: a fixed amount per step, not per second.
    // The slider lives in the level's canvas, not in the vehicle prefab: a scene that forgets
    // to point the bus at it gets one line, and the speed stays where it is.
    if (engine::Slider* slider = throttle.get())
        AmbientSpeed = math::moveTowards(AmbientSpeed, slider->value(), kThrottleStep);
    else report("throttle");

    // Stick: both axes feed the pitch, with opposite signs.
    const float v = Input::axis("Roll", "Vertical");
    const float h = Input::axis("Roll", "Horizontal");
    float pitch = v * step * RotationSpeed - h * step * RotationSpeed;
    float yaw = 0;

    // Buttons, first match wins; with none held the body levels out.
    if (Input::button("Gas")) {
        pitch += step * RotationSpeed;
    } else if (Input::button("Left")) {
        yaw = -step * RotationSpeed1;
    } else if (Input::button("Right")) {
        yaw = step * RotationSpeed1;
    } else if (Input::button("Brake")) {
        pitch -= step * RotationSpeed;
    } else {
        engine::Debug::Log("Abc");
        // Draw the quaternion's x and z (pitch and roll parts) towards 0, keep y and w (heading).
        Quat q = transform().rotation();
        q.x = math::moveTowards(q.x, 0, step / kLevelOutDivisor);
        q.z = math::moveTowards(q.z, 0, step / kLevelOutDivisor);
        transform().setRotation(math::normalize(q));
    }

    // Tilting the phone turns, beside the buttons (the axis reads 0 unless tilt is chosen);
    // a held turn button has the say.
    if (!Input::button("Left") && !Input::button("Right"))
        yaw += Input::axis("Tilt", "Horizontal") * step * RotationSpeed1;

    engine::Rigidbody* body = _rigidBody.get();
    if (!body) {
        report("_rigidBody");
        return;
    }

    // Turn about the body's own axes: -pitch about right (a positive pitch raises the nose), yaw
    // about up, never roll.
    const Quat turn = math::euler(-pitch, yaw, 0);
    body->setRotation(math::normalize(body->rotation() * turn));

    // Fly straight along the nose; the velocity is replaced outright.
    body->setVelocity((body->rotation() * math::kForward) * (step * AmbientSpeed));
}

void FlightController::report(const char* what) {
    if (reported_) return; // once per component, not every physics step
    reported_ = true;
    engine::Debug::LogError("FlightController on '" + gameObject().path() + "' has no " + what);
}

void FlightController::reflect(engine::TypeBuilder<FlightController>& t) {
    t.field("AmbientSpeed", &FlightController::AmbientSpeed);
    t.field("RotationSpeed", &FlightController::RotationSpeed);
    t.field("RotationSpeed1", &FlightController::RotationSpeed1);
    t.field("_rigidBody", &FlightController::_rigidBody);
    t.field("throttle", &FlightController::throttle);
    t.method("UpdateFunction", &FlightController::UpdateFunction);
    t.staticField("InstanceFlight", &FlightController::InstanceFlight);
}
