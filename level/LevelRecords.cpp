/*
 * Fills the record labels of a level selection from the stored runs. Each lookup is keyed by
 * track, level and vehicle, so another vehicle gives other bests; the labels are rewritten on
 * start and after a ghost toggle, not at the moment the vehicle changes.
 */
#include "level/LevelRecords.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/store/prefs.h"
#include "menus/Garage.h"
#include "menus/LevelSelection.h"
#include "menus/LevelSelections.h"
#include "shared/progress_keys.h"

// Any text other than exactly "career" counts as the rescue track.
runs::Track LevelRecords::trackValue() const { return track == "career" ? runs::Track::Career : runs::Track::Rescue; }

int LevelRecords::vehicle() const {
    // Cars count from 1, so a CarStatus of 0 reads as car 1; the other flow's stored vehicle
    // counts from 0.
    if (trackValue() == runs::Track::Career) return std::clamp(Garage::CarStatus, 1, Garage::kCarCount);
    return engine::Prefs::GetInt(keys::vehicles, 0);
}

void LevelRecords::Start() { refresh(); }

void LevelRecords::refresh() {
    for (size_t k = 0; k < bestLabels.size(); ++k) {
        engine::Text* label = bestLabels[k].get();
        // An empty entry is skipped but keeps its index, so later labels still match their levels.
        if (!label) continue;
        const runs::RunId id{trackValue(), static_cast<int>(k) + 1, vehicle()};
        const auto best = runs::bestTime(id);
        label->text = best ? runs::starsText(runs::bestStars(id)) + " " + runs::clockText(*best) : "";
    }
    if (engine::Text* caption = ghostCaption.get()) caption->text = runs::ghostsOn() ? "GHOST ON" : "GHOST OFF";
}

void LevelRecords::ShowLevelBoard(int level) { runs::showLevelBoard(world(), trackValue(), std::max(level, 1)); }

void LevelRecords::ShowCurrentLevelBoard() {
    // At least 1, because std::clamp needs an upper bound not below its lower one. With 10 labels,
    // level 11 opens board 10 and level 0 opens board 1.
    const int shown = std::max(static_cast<int>(bestLabels.size()), 1);
    const int level = trackValue() == runs::Track::Career ? LevelSelections::CheckLevelStatus : LevelSelection::Levels;
    ShowLevelBoard(std::clamp(level, 1, shown));
}

void LevelRecords::ToggleGhosts() {
    engine::Prefs::SetInt(runs::ghostsSetting, runs::ghostsOn() ? 0 : 1);
    refresh();
}

void LevelRecords::reflect(engine::TypeBuilder<LevelRecords>& t) {
    t.field("track", &LevelRecords::track);
    t.field("bestLabels", &LevelRecords::bestLabels);
    t.field("ghostCaption", &LevelRecords::ghostCaption);
    t.method("ShowLevelBoard", &LevelRecords::ShowLevelBoard);
    t.method("ShowCurrentLevelBoard", &LevelRecords::ShowCurrentLevelBoard);
    t.method("ToggleGhosts", &LevelRecords::ToggleGhosts);
}
