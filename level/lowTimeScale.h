#pragma once
// A slow-motion zone: while a "Player" collider is inside, the game runs at time scale 0.3 and the
// fixed camera (tag "cam") replaces the normal one. The first "Player" collider to leave restores
// time scale 1 and the normal camera. The fixed camera must be active at load: it is found at
// 0.01 s and switched off at 0.02 s.
// With `momentSeconds` set (the shipped zones), the moment also ends by itself after that many
// seconds of real time, however long the vehicle stays inside (waiting in a queue, say): a camera
// moment lasts a few seconds. It comes again only after the vehicle has left the zone. Time
// standing still meanwhile (pause, the lost panel) is not counted, and is left alone.

#include "engine/core/registry.h"

class lowTimeScale : public engine::Component {
public:
    engine::Ref<engine::GameObject> staticCam; ///< the fixed camera, found by tag "cam"
    engine::Ref<engine::GameObject> mainCam;   ///< the normal camera

    /// Real seconds the moment lasts at most; 0: as long as the vehicle is inside.
    float momentSeconds = 0;

    static constexpr float kSlowScale = 0.3f;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    void findStaticCam(); ///< scheduled 0.01 s after start
    void OffStaticCam();  ///< scheduled 0.02 s after start

    static void reflect(engine::TypeBuilder<lowTimeScale>& t);

private:
    void endMoment();

    bool running_ = false; // the moment is on: slow motion and the fixed camera
    bool shown_ = false;   // it ended by itself; the vehicle has not left since
    float elapsed_ = 0;    // real seconds of the moment so far
};
