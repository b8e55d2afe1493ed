#pragma once
// Why the level was lost, as the lost panel tells the player. Each way of losing records its
// cause as it fails the level (the countdown running out, a crash, a hazard, the
// nurses); the component, on a text of the lost panel, writes the matching sentence into that
// text whenever the panel shows. A loss nobody recorded leaves the scene's own sentence.

#include <string_view>

#include "engine/core/registry.h"

enum class LossCause : int { None = 0, TimeUp = 1, Crash = 2, Hazard = 3, Nurses = 4 };

class LostPanelCause : public engine::Component {
public:
    /// The cause of this run's loss (an int for scenarios: 0 none, 1 time, 2 crash, 3 hazard,
    /// 4 nurses). The level managers clear it as a level starts; the first loss recorded after
    /// that stays (a crash whose panel is still 2 s away does not relabel a hazard's loss).
    static inline int cause = 0;

    static void record(LossCause why) {
        if (cause == 0) cause = static_cast<int>(why);
    }
    /// The sentence for a cause; empty for None.
    static std::string_view message(LossCause why);

    void OnEnable() override;

    static void reflect(engine::TypeBuilder<LostPanelCause>& t);
};
