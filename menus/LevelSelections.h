#pragma once
// The alternate flow's level selection. For now it holds the level hand-off that the alternate
// level manager reads on start and on completion.

#include "engine/core/registry.h"

class LevelSelections : public engine::Component {
public:
    /// Number of the level to play in the alternate flow. Survives scene loads; never stored.
    static inline int CheckLevelStatus = 0;

    static void reflect(engine::TypeBuilder<LevelSelections>& t);
};
