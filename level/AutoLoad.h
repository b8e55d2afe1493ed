#pragma once
// Keeps its scene object alive across scene loads, one copy only: the scene that carries it may be
// entered many times, and every copy after the first removes itself on load.

#include "engine/core/ref.h"
#include "engine/core/registry.h"

class AutoLoad : public engine::Component {
public:
    /// The one kept component; empty until the first copy loads.
    static inline engine::Ref<AutoLoad> Instance;

    void Awake() override;

    static void reflect(engine::TypeBuilder<AutoLoad>& t);
};
