#pragma once
// The loading screen's progress bar: the image on the same object becomes a Filled one whose fill
// grows from 0 to 1 over the screen's wait, on the same scaled time the loading screen counts, and
// never past the share of the game's data that has arrived: a screen still waiting for its data
// shows how far the download is (engine/core/content.h).

#include "engine/core/registry.h"

class LoadingBar : public engine::Component {
public:
    float seconds = 6; ///< the loading screen's wait

    void Start() override;
    void Update() override;

    static void reflect(engine::TypeBuilder<LoadingBar>& t);

private:
    void show();
    float elapsed_ = 0;
};
