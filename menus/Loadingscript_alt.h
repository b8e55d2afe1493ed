#pragma once
// The alternate flow's loading screen. Its callers write leveltoload and load scene 0 (or the scene
// named "Loading"); it puts time and sound back on and loads leveltoload 6 s later, or later once
// the game's data has all arrived (engine/core/content.h) where it had not by then. No ads.

#include "engine/core/registry.h"

class Loadingscript : public engine::Component {
public:
    /// Build index loaded when the wait ends. Survives scene loads; 1 (the main menu) until a
    /// caller writes it.
    static inline int leveltoload = 1;

    void Start() override;
    /// Scheduled 6 s after start: loads leveltoload, or has Update load it once the data is here.
    void Mainmenu();
    void Update() override;

    static void reflect(engine::TypeBuilder<Loadingscript>& t);

private:
    bool waitingForData_ = false; ///< the 6 s are up, the data is not all here yet
};
