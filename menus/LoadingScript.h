#pragma once
// The primary flow's loading screen (build index 0, "Loading"). Whoever leaves a scene through it
// writes the wanted build index into LeveltoLoad and loads scene 0; this component shows the
// native ad box, asks for the loading-screen ad from 5 s on and loads LeveltoLoad at 6 s, or later
// once the game's data has all arrived (engine/core/content.h) where it had not by then.
// It counts scaled time, so at time scale 0 it never leaves: every caller sets the scale to 1.

#include "engine/core/registry.h"

class LoadingScript : public engine::Component {
public:
    /// Build index loaded when the wait ends. Survives scene loads; 1 (the main menu) until a
    /// caller writes it, so the first loading screen of a run opens the main menu.
    static inline int LeveltoLoad = 1;

    float Timer = 0; ///< s spent in this loading screen, from its scene value

    void Start() override;
    /// Leaving the screen by any path (a mode button, Back, a scene load from elsewhere) takes
    /// its native ad box down with it.
    void OnDestroy() override;
    void Update() override;

    static void reflect(engine::TypeBuilder<LoadingScript>& t);
};
