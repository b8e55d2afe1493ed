#pragma once
// The alternate flow's loading screen. Its callers write leveltoload and load scene 0 (or the scene
// named "Loading"); it puts time and sound back on and loads leveltoload 6 s later. No ads.

#include "engine/core/registry.h"

class Loadingscript : public engine::Component {
public:
    /// Build index loaded when the wait ends. Survives scene loads; 1 (the main menu) until a
    /// caller writes it.
    static inline int leveltoload = 1;

    void Start() override;
    /// Scheduled 6 s after start: loads leveltoload.
    void Mainmenu();

    static void reflect(engine::TypeBuilder<Loadingscript>& t);
};
