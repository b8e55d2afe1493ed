#pragma once
// The bus's car mode. Turns the touch buttons ("Gas", "Reverse", "Left", "Right", "Brake") and,
// in steering-wheel mode, the "Horizontal" axis of "SteeringWheel" into motor torque on the rear
// wheels, steer angle on the front wheels and a hand brake on all four, and keeps the visible
// wheel meshes spinning and turning with the physics wheels.
//
// With tilt chosen, the lean of the phone (Input's "Tilt" axis, calibrated as the vehicle starts)
// steers to full lock when no steer button is held; GAS and BRAKE work as ever.
//
// Flight mode (PlayerControls) disables this component while the bus flies. Nothing here runs
// then, and the wheels keep whatever torque and steer angle they were last given.
//
// Timing matters to callers: the hand brake is set every frame (Update) but only released in
// the first physics step that sees `braked` false, so brake torque outlives the button by up to
// one frame plus one step; and the frame's zeroing of the rear motor torque is undone by the
// next physics step while "Gas"/"Reverse" is still held (brake and drive then act together).

#include <array>

#include "engine/core/codec.h"
#include "engine/core/registry.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

class NewCarController : public engine::Component {
public:
    enum class ControllerType {
        buttons = 0,  ///< "Left"/"Right" only
        steering = 1, ///< the steering wheel as well, applied after the buttons
        tilt = 2,     ///< tilting the phone (the "Tilt" axis) while no steer button is held
    };

    ControllerType thisController = ControllerType::buttons;
    engine::Ref<engine::WheelCollider> WheelFL, WheelFR, WheelRL, WheelRR;
    engine::Ref<engine::Transform> WheelFLtrans, WheelFRtrans, WheelRLtrans, WheelRRtrans;
    bool braked = false;                         ///< "Brake" held at the last frame
    engine::Ref<engine::Rigidbody> rb;           ///< the vehicle's own body, taken on start
    engine::Ref<engine::Transform> centreofmass; ///< its local position is the body's centre of mass
    float maxTorque = 700;                       ///< N·m on each rear wheel; fixed, not read from scene data

    static constexpr float kSteerLock = 20;          ///< degrees, button steering
    static constexpr float kSteerRate = 80;          ///< degrees per second towards the lock
    static constexpr float kReturnRate = 150;        ///< degrees per second back to centre
    static constexpr float kWheelScale = 10;         ///< degrees per unit of steering-wheel axis
    static constexpr float kWheelRate = 150;         ///< degrees per second, steering wheel
    static constexpr float kHandBrakeTorque = 15000; ///< N·m on every wheel
    static constexpr float kTiltRate = 150;          ///< degrees per second, tilt (full lock kSteerLock)

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    void HandBrake();

    static void reflect(engine::TypeBuilder<NewCarController>& t);

private:
    /// The four wheels, or false (and one error line per component) when one is missing.
    bool wheels(std::array<engine::WheelCollider*, 4>& out);
    bool meshes(std::array<engine::Transform*, 4>& out);
    void reportMissing(const char* what);
    bool reported_ = false;
};

template <>
struct engine::EnumNames<NewCarController::ControllerType> {
    static constexpr std::array<const char*, 3> names{"buttons", "steering", "tilt"};
};
