#pragma once
// The records on a level selection screen of either flow: each level button's best time and
// stars with the vehicle the player has chosen (the stored "vehicles" in the primary flow, the
// garage's Garage::CarStatus in the career), the levels' best-time leaderboards, and the switch
// of the setting that draws the ghost of the best run.

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "level/run_records.h"

class LevelRecords : public engine::Component {
public:
    /// "rescue" (the primary flow's level buttons) or "career" (the alternate flow's).
    std::string track = "rescue";
    /// Entry k: the label of level k+1's button that shows its best ("** 1:09.25"; empty when
    /// the level was never won with this vehicle).
    std::vector<engine::Ref<engine::Text>> bestLabels;
    /// The ghost switch's caption ("GHOST ON" / "GHOST OFF").
    engine::Ref<engine::Text> ghostCaption;

    void Start() override;

    /// Puts up level `level`'s best-time leaderboard.
    void ShowLevelBoard(int level);
    /// The board of the level in hand: in the primary flow the level picked last
    /// (LevelSelection::Levels), in the career the one CONTINUE plays (the highest unlocked);
    /// level 1 before either.
    void ShowCurrentLevelBoard();
    /// Turns the ghosts off, or on again.
    void ToggleGhosts();

    static void reflect(engine::TypeBuilder<LevelRecords>& t);

private:
    runs::Track trackValue() const;
    int vehicle() const;
    void refresh();
};
