#pragma once
// The primary flow's mode selection: box mode or check mode. The choice decides which
// unlocked-level count the level-complete trigger raises; it reaches the level through the two
// statics below. The mode buttons enter the level scene (build index 4) directly: check mode its
// furthest unlocked level ("unlockCheckSelect"), box mode the level chosen in this run (else its
// furthest unlocked one).

#include "engine/core/registry.h"

class ModeSelection : public engine::Component {
public:
    /// Box mode chosen. Survives scene loads; never stored.
    static inline bool boxSelect = false;
    /// Check mode chosen. Survives scene loads; never stored.
    static inline bool checkSelect = false;

    /// Clears both flags, so after a mode button exactly one is set.
    void Start() override;

    void BoxSelection();
    void CheckSelection();
    void Back();

    static void reflect(engine::TypeBuilder<ModeSelection>& t);

private:
    void enterLevel();
};
