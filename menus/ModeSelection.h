#pragma once
// The primary flow's mode selection. For now it holds the mode hand-off that the level-complete
// trigger reads to pick which unlocked-level count a finished level raises.

#include "engine/core/registry.h"

class ModeSelection : public engine::Component {
public:
    /// Box mode chosen. Survives scene loads; never stored.
    static inline bool boxSelect = false;
    /// Check mode chosen. Survives scene loads; never stored.
    static inline bool checkSelect = false;

    static void reflect(engine::TypeBuilder<ModeSelection>& t);
};
