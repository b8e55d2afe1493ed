#pragma once
// The primary flow's level selection. For now it holds the level hand-off: the number of the level
// chosen last, which the level scene reads on load and start.

#include "engine/core/registry.h"

class LevelSelection : public engine::Component {
public:
    /// Number (1 to 5) of the level chosen last; 0 until a level is chosen in this run. Survives
    /// scene loads; never stored.
    static inline int Levels = 0;

    static void reflect(engine::TypeBuilder<LevelSelection>& t);
};
