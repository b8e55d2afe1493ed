#pragma once
// On a button that quits the game: hides its object where the game cannot quit by itself (in a
// browser a page cannot close its own tab), so no menu offers a button that does nothing.

#include "engine/core/registry.h"

class HideWhereGameCannotQuit : public engine::Component {
public:
    void Awake() override;

    static void reflect(engine::TypeBuilder<HideWhereGameCannotQuit>&) {}
};
