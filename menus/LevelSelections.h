#pragma once
// The alternate flow's level selection: career buttons for levels 1 to 10, the first "level" of
// them made pressable on start. The level to play reaches the alternate level manager through
// CheckLevelStatus: the stored "level" from this screen's start on, then the level picked.

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/registry.h"

class LevelSelections : public engine::Component {
public:
    static constexpr int kLevelCount = 10; ///< career levels of the alternate flow

    /// Number of the level to play in the alternate flow. Survives scene loads; never stored.
    static inline int CheckLevelStatus = 0;

    std::vector<engine::Ref<engine::GameObject>> CareerModeButtons; ///< level buttons, level order

    std::string gamePageUrl;                 ///< the game's own store page
    std::vector<std::string> otherGamesUrls; ///< store pages of other games, by button index

    void Start() override;

    /// SwitchCase 0 to 9 plays level SwitchCase + 1 through the loading screen; any other value
    /// is ignored.
    void MyLevels(int SwitchCase);
    /// Enters "scene1" directly with the level taken from "level" on start.
    void NextLevel();
    void LevelsBAckBtnFn();
    void openGamePage();
    /// Opens entry `index` of otherGamesUrls.
    void openOtherGame(int index);

    static void reflect(engine::TypeBuilder<LevelSelections>& t);
};
