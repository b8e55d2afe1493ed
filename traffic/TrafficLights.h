#pragma once
// A traffic light: red, yellow and green lamp objects shown and hidden by an endless cycle on
// scaled time (time scale 0 holds it). With the defaults one cycle lasts 25 s: red 10 s,
// yellow 1 s, green 10 s, then green off/on/off/on for 1 s each. Yellow only comes between red
// and green. Nothing reads the state; cars only react to what their rays hit.

#include "engine/core/registry.h"
#include "engine/core/routine.h"

class TrafficLights : public engine::Component {
public:
    engine::Ref<engine::GameObject> Red, Yellow, Green;
    float RedTime = 10;   ///< s red shows
    float GreenTime = 10; ///< s steady green shows
    float DelayTime = 1;  ///< s of yellow and of each blink phase

    void Start() override;

    /// One cycle, repeated for as long as the component runs.
    engine::Routine Pos_1();

    static void reflect(engine::TypeBuilder<TrafficLights>& t);
};
