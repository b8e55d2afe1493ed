#pragma once
// The bus's arcade flight model. While enabled, every physics step turns the body by pitch and
// yaw increments from the stick ("Roll" axes) and the buttons, and replaces its velocity with
// one straight along the nose, of step x AmbientSpeed (so AmbientSpeed is a per-step distance
// scale, not m/s: 1000 at a 0.02 s step flies at 20 m/s). AmbientSpeed follows the throttle
// slider by at most 2 per physics step, whatever the step time.
//
// PlayerControls enables this component for flight and disables it for car mode. It may start
// disabled; InstanceFlight stays empty until one flight component has started.

#include "engine/core/registry.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/slider.h"

class FlightController : public engine::Component {
public:
    float AmbientSpeed = 0;                    ///< flight speed value, follows the throttle
    float RotationSpeed = 0;                   ///< pitch rate, degrees per second
    float RotationSpeed1 = 0;                  ///< yaw rate, degrees per second
    engine::Ref<engine::Rigidbody> _rigidBody; ///< the vehicle's body; set on start
    engine::Ref<engine::Slider> throttle;      ///< in the level's canvas; set by the scene

    /// The flight component that started last. Scripted moments set its AmbientSpeed to 0.
    static inline engine::Ref<FlightController> InstanceFlight;

    static constexpr float kThrottleStep = 2;     ///< AmbientSpeed change per physics step, at most
    static constexpr float kLevelOutDivisor = 10; ///< level-out: step / this per physics step

    void Start() override;
    void FixedUpdate() override { UpdateFunction(); }

    /// One step of the flight model (the physics step time is read from Time).
    void UpdateFunction();

    static void reflect(engine::TypeBuilder<FlightController>& t);

private:
    void report(const char* what);
    bool reported_ = false;
};
