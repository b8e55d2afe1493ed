#pragma once
// A stand-alone count-down display. Every frame it shows `timerr` with two decimals (unless
// `timestart` freezes the display) and counts it down by the frame time. At 0 or below, every
// frame: master volume 0, the line "You Lost", and the object tagged "MyTimer" switched off.
// Both statics keep their values across scene loads; nothing in the game sets them, the scene
// or a scenario does.

#include "engine/core/registry.h"
#include "engine/ui/text.h"

class Timer : public engine::Component {
public:
    engine::Ref<engine::Text> timertext;

    static inline bool timestart = false; ///< the display is frozen while true
    static inline float timerr = 0;       ///< s left

    void Start() override;
    void Update() override;

    static void reflect(engine::TypeBuilder<Timer>& t);
};
