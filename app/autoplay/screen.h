#pragma once
// The buttons of the scene shown, as the bot's finger finds them: by the method their onClick
// calls, never by where they are drawn. Taps wait for the screen to settle and keep a gap
// between them, as a player's would.

#include <string>
#include <string_view>
#include <vector>

#include "app/replay.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"

namespace app::autoplay {

class Screen {
public:
    static constexpr double kSettle = 0.6; ///< s a screen is shown before the first tap
    static constexpr double kTapGap = 0.5; ///< s between two taps

    /// A new scene is shown: note its buttons and when it appeared.
    void sceneShown(engine::World& world);
    /// Seconds since the scene appeared (unscaled time).
    double shownFor(const engine::World& world) const;

    /// A button whose onClick calls `method` (with `arg`, unless `arg` is empty: then with any
    /// argument); of several, the first a finger can tap now (two panels may carry buttons bound
    /// alike, one of them hidden).
    engine::Button* buttonFor(std::string_view method, const engine::MethodArg& arg = {}) const;
    static bool tappable(const engine::Button* b);
    /// The screen has settled and the last tap is long enough ago.
    bool tapNow(const engine::World& world) const;
    /// Taps `b` when it can be tapped now; false when it was not.
    bool tap(engine::World& world, PlayerHands& hands, engine::Button* b);
    /// Taps a level's button once it can be tapped. Returns why the run cannot go on when it is
    /// still locked 2 s into the scene, naming the store key that unlocks levels in this flow;
    /// "" otherwise.
    std::string chooseLevel(engine::World& world, PlayerHands& hands, engine::Button& b, int want,
                            std::string_view key);

private:
    std::vector<engine::Ref<engine::Button>> buttons_;
    double shownAt_ = 0;
    double lastTap_ = -1;
};

} // namespace app::autoplay
