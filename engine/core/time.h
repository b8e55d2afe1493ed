#pragma once
// Frame times. Game code reads them through Time, which answers for the world whose frame runs.

#include <cstdint>

namespace engine {

struct TimeState {
    float deltaTime = 0;          ///< this frame's time x timeScale (the step inside FixedUpdate)
    float unscaledDeltaTime = 0;  ///< this frame's real time (capped when measured)
    float fixedDeltaTime = 0.02f; ///< physics step, a setting
    float maximumDeltaTime = 1.0f / 3.0f;
    float timeScale = 1;
    double time = 0; ///< game clock: sum of deltaTime
    double unscaledTime = 0;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float time();
    static float timeScale();
    static void setTimeScale(float s);
    static uint64_t frameCount();
};

} // namespace engine
