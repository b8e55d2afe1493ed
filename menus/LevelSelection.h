#pragma once
// The primary flow's level selection: buttons for levels 1 to 5, the first "unlockBoxSelect" of
// them made pressable on start (never any disabled: the screen's set-up decides the rest, and
// the first button has to be pressable from set-up for a new player). The chosen level reaches
// the level scene through Levels; the level is entered through the loading screen.

#include <vector>

#include "engine/core/ref.h"
#include "engine/core/registry.h"

class LevelSelection : public engine::Component {
public:
    static constexpr int kLevelCount = 5; ///< levels of the primary flow

    /// Number (1 to 5) of the level chosen last; 0 until a level is chosen in this run. Survives
    /// scene loads; never stored.
    static inline int Levels = 0;

    int unlockLevels = 0;                                        ///< "unlockBoxSelect" as read on start
    std::vector<engine::Ref<engine::GameObject>> LevelsToUnlock; ///< level buttons, level order

    void Start() override;
    /// Leaving the screen by any path (a mode button, Back, a scene load from elsewhere) takes
    /// its native ad box down with it.
    void OnDestroy() override;

    /// Levels 1 to 5 are handed to the level scene and entered; any other number is ignored.
    void OnLevelClicked(int level);
    void loadGameScene();
    void Back();

    static void reflect(engine::TypeBuilder<LevelSelection>& t);
};
