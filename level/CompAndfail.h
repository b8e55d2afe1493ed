#pragma once
// The crash check on an object of the level: any collision with an object not tagged "NotFail"
// shows the fire effect at once and loses the level 2 s later ("failPanel", scaled time, so a lost
// panel already up holds further ones back). Every collision schedules its own "failPanel".

#include "engine/core/registry.h"

class CompAndfail : public engine::Component {
public:
    engine::Ref<engine::GameObject> FireEffect; ///< hidden on start, shown on a crash

    /// Watched by the alternate level manager for the value 1; set to 0 when a crash check starts.
    static inline int CompCounter = 0;
    static inline int FailCounter = 0;

    void Start() override;
    void OnCollisionEnter(engine::Collision& collision) override;

    void failPanel(); ///< scheduled 2 s after a crash

    static void reflect(engine::TypeBuilder<CompAndfail>& t);

private:
    bool crashFelt_ = false; ///< the crash has been felt (one pulse per crash check)
};
