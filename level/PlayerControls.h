#pragma once
// Switches the player's bus between car mode and flight mode from the on-screen fly and car
// buttons: one controller enabled at a time, the matching control set shown, the wings shown
// and animated, and the body's rotation constraints and kinematic flag handled around take-off.
//
//   car mode:    NewCarController on, FlightController off, rotations free; car buttons and fly
//                button shown; stick, throttle, car button and wings hidden.
//   flight mode: the reverse, rotations frozen. FlyButton holds the body kinematic for 0.5 s
//                (FlyRigidBody, a scheduled call, lets it go) and sets the throttle to 1.
//
// Nothing rights or lowers the bus on the way back: with rotations free and the flight model
// off, physics alone brings it down onto its wheels.
//
// Scene contract: on start the controllers are found by type (an enabled one; a controller that
// is disabled in the scene, as the flight controller usually is, is taken from the object
// tagged "Player"), and the wings by the tags "LeftWings"/"RightWings" -- tag lookups see
// active objects only, so the wing objects must be active at load (the bus prefab keeps them
// folded). A missing piece is reported once on start and its steps are skipped.

#include "engine/anim/animation.h"
#include "engine/core/registry.h"
#include "engine/ui/slider.h"
#include "vehicle/FlightController.h"
#include "vehicle/NewCarController.h"

class PlayerControls : public engine::Component {
public:
    engine::Ref<NewCarController> thisCar;      ///< found on start
    engine::Ref<FlightController> thisFlight;   ///< found on start
    engine::Ref<engine::Slider> flightThrottle; ///< its object shows only in flight
    engine::Ref<engine::GameObject> flyButton;
    engine::Ref<engine::GameObject> CarButton;
    engine::Ref<engine::GameObject> CarPanelButtons;
    engine::Ref<engine::GameObject> JoyStick;
    engine::Ref<engine::Animation> leftWing;  ///< found on start by tag "LeftWings"
    engine::Ref<engine::Animation> rightWing; ///< found on start by tag "RightWings"

    static constexpr float kHangTime = 0.5f; ///< s the body stays kinematic after take-off

    void Start() override;

    void FlyButton();    ///< take-off (the fly button)
    void CarCuttonFn();  ///< back to car mode (the car button)
    void FlyRigidBody(); ///< scheduled kHangTime after FlyButton

    static void reflect(engine::TypeBuilder<PlayerControls>& t);

private:
    engine::Rigidbody* carBody() const;
    engine::Rigidbody* flightBody();
    void report(const std::string& what);
};
