#pragma once
// The game is played in landscape. While the window is taller than it is wide (a phone held
// upright, a narrow browser window) a full-screen "turn your device" card covers the game: it
// takes every tap, the game's time stands still (time scale 0) and its sound is held. Turning
// back to landscape takes the card away and gives the time scale and the sound back as they were.
//
// The card is an ordinary UI canvas (drawn and hit-tested like any other, on top of every scene
// canvas) on an object kept across scene loads, made the first time it is needed. It reads the
// screen size from the input service each frame, before the UI service hit-tests.

#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace engine {

class TurnDeviceScreen : public WorldService {
public:
    static constexpr int kSortOrder = 1000; ///< above every scene canvas
    static constexpr const char* kObjectName = "TurnDeviceScreen";
    static constexpr const char* kMessage = "Please turn your device";

    /// The card is up now.
    bool showing() const { return showing_; }
    /// Portrait: taller than wide.
    static bool portrait(int width, int height) { return height > width; }

    void onInput(World& world) override;

private:
    GameObject& card(World& world);
    void show(World& world);
    void hide(World& world);

    Ref<GameObject> card_;
    bool showing_ = false;
    float savedTimeScale_ = 1;
    bool savedAudioPause_ = false;
};

} // namespace engine
