#include "vehicle/NewCarController.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "shared/settings.h"

using engine::Input;
using engine::math::moveTowards;

void NewCarController::Start() {
    // The player's choice in the settings panel, once made, wins over the vehicle's own setting.
    if (const int mode = settings::storedControlMode(); mode >= 0)
        thisController = mode == 2   ? ControllerType::tilt
                         : mode == 1 ? ControllerType::steering
                                     : ControllerType::buttons;
    // A level starts: the way the phone is held now is straight ahead.
    if (thisController == ControllerType::tilt)
        if (Input* in = Input::get()) in->tilt().calibrate();
    engine::Rigidbody* body = gameObject().GetComponent<engine::Rigidbody>();
    if (!body) {
        reportMissing("a Rigidbody on its own object");
        return;
    }
    body->setKinematic(false);
    rb = body;
    if (engine::Transform* com = centreofmass.get()) body->setCenterOfMass(com->localPosition());
    else reportMissing("centreofmass");
}

void NewCarController::FixedUpdate() {
    std::array<engine::WheelCollider*, 4> w{};
    if (!wheels(w)) return;
    auto& [fl, fr, rl, rr] = w;
    const float step = engine::Time::deltaTime();

    // Brake release: the hand brake set by the frame stays until a step sees it let go.
    if (!braked)
        for (engine::WheelCollider* wheel : w) wheel->brakeTorque = 0;

    // Drive, rear wheels only; "Gas" wins over "Reverse".
    if (Input::button("Gas")) {
        rr->motorTorque = maxTorque;
        rl->motorTorque = maxTorque;
    } else if (Input::button("Reverse")) {
        rr->motorTorque = -maxTorque;
        rl->motorTorque = -maxTorque;
    } else {
        rl->motorTorque = 0;
        rr->motorTorque = 0;
        fl->motorTorque = 0;
        fr->motorTorque = 0;
    }

    // Button steering; "Right" wins over "Left". Each wheel moves from its own angle. With no
    // steer button the wheels return to centre, except in steering-wheel mode: there the wheel
    // (below, at the same rate) is what brings them back. Pulling to 0 first would cancel the
    // wheel's move of equal size every step and hold the wheels at 150 x step (3 degrees at
    // 0.02 s) instead of the wheel's angle.
    const bool right = Input::button("Right");
    const bool left = !right && Input::button("Left");
    const bool tilt = thisController == ControllerType::tilt && !right && !left;
    if (tilt) {
        const float target = Input::axis("Tilt", "Horizontal") * kSteerLock;
        fl->steerAngle = moveTowards(fl->steerAngle, target, kTiltRate * step);
        fr->steerAngle = moveTowards(fr->steerAngle, target, kTiltRate * step);
    } else if (right || left || thisController != ControllerType::steering) {
        const float target = right ? kSteerLock : (left ? -kSteerLock : 0.0f);
        const float rate = right || left ? kSteerRate : kReturnRate;
        fl->steerAngle = moveTowards(fl->steerAngle, target, rate * step);
        fr->steerAngle = moveTowards(fr->steerAngle, target, rate * step);
    }

    // The steering wheel acts after the buttons, so it has the last word in this step.
    if (thisController == ControllerType::steering) {
        fl->steerAngle =
            moveTowards(fl->steerAngle, Input::axis("SteeringWheel", "Horizontal") * kWheelScale, kWheelRate * step);
        fr->steerAngle =
            moveTowards(fr->steerAngle, Input::axis("SteeringWheel", "Horizontal") * kWheelScale, kWheelRate * step);
    }
}

void NewCarController::Update() {
    HandBrake();

    std::array<engine::WheelCollider*, 4> w{};
    std::array<engine::Transform*, 4> m{};
    if (!wheels(w) || !meshes(m)) return;

    // Spin each mesh with its own wheel's rate (degrees this frame = rpm / 60 x 360 x dt).
    const float dt = engine::Time::deltaTime();
    for (size_t i = 0; i < 4; ++i) m[i]->Rotate(w[i]->rpm() / 60.0f * 360.0f * dt, 0, 0);

    // Turn the front meshes: yaw = steer angle minus the mesh's current roll. Reading the euler
    // angles back after the spin may fold the pitch past 90 into (180 - x, y + 180, 180); the
    // roll term keeps the mesh's heading on the steer angle in that form too.
    for (size_t i = 0; i < 2; ++i) {
        const engine::Vec3 e = m[i]->localEulerAngles();
        m[i]->setLocalEulerAngles(engine::Vec3(e.x, w[i]->steerAngle - e.z, e.z));
    }
}

void NewCarController::HandBrake() {
    if (!Input::button("Brake")) {
        braked = false;
        return;
    }
    braked = true;
    engine::Debug::Log("Brake lagi");
    std::array<engine::WheelCollider*, 4> w{};
    if (!wheels(w)) return;
    for (engine::WheelCollider* wheel : w) wheel->brakeTorque = kHandBrakeTorque;
    w[2]->motorTorque = 0;
    w[3]->motorTorque = 0;
}

bool NewCarController::wheels(std::array<engine::WheelCollider*, 4>& out) {
    out = {WheelFL.get(), WheelFR.get(), WheelRL.get(), WheelRR.get()};
    static constexpr const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (size_t i = 0; i < 4; ++i)
        if (!out[i]) {
            reportMissing(names[i]);
            return false;
        }
    return true;
}

bool NewCarController::meshes(std::array<engine::Transform*, 4>& out) {
    out = {WheelFLtrans.get(), WheelFRtrans.get(), WheelRLtrans.get(), WheelRRtrans.get()};
    static constexpr const char* names[] = {"WheelFLtrans", "WheelFRtrans", "WheelRLtrans", "WheelRRtrans"};
    for (size_t i = 0; i < 4; ++i)
        if (!out[i]) {
            reportMissing(names[i]);
            return false;
        }
    return true;
}

void NewCarController::reportMissing(const char* what) {
    if (reported_) return; // once per component, not every frame
    reported_ = true;
    engine::Debug::LogError("NewCarController on '" + gameObject().path() + "' has no " + what +
                            "; the steps that need it are skipped");
}

void NewCarController::reflect(engine::TypeBuilder<NewCarController>& t) {
    t.field("thisController", &NewCarController::thisController);
    t.field("WheelFL", &NewCarController::WheelFL).required();
    t.field("WheelFR", &NewCarController::WheelFR).required();
    t.field("WheelRL", &NewCarController::WheelRL).required();
    t.field("WheelRR", &NewCarController::WheelRR).required();
    t.field("WheelFLtrans", &NewCarController::WheelFLtrans).required();
    t.field("WheelFRtrans", &NewCarController::WheelFRtrans).required();
    t.field("WheelRLtrans", &NewCarController::WheelRLtrans).required();
    t.field("WheelRRtrans", &NewCarController::WheelRRtrans).required();
    t.field("braked", &NewCarController::braked);
    t.field("rb", &NewCarController::rb);
    t.field("centreofmass", &NewCarController::centreofmass).required();
    t.method("HandBrake", &NewCarController::HandBrake);
}
