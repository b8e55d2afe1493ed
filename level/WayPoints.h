#pragma once
// A moving hazard: every frame it turns toward its current waypoint and slides toward it at
// `movingSpeed`; within 1 m it takes the next waypoint, after the last one the first again. The
// vehicle entering its trigger removes the hazard and loses the level.
//
// A hazard without waypoints stands still. A `currentIndex` outside the route (scene data)
// starts the route again at waypoint 0, with one error line; a waypoint that is gone holds the
// hazard where it is.

#include <vector>

#include "engine/core/registry.h"

class WayPoints : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> wayPoints; ///< the route, looped
    int currentIndex = 0;                                   ///< the waypoint being approached
    float movingSpeed = 0;                                  ///< m/s

    static constexpr float kArrivalRadius = 1; ///< m
    static constexpr float kTurnRate = 100;    ///< slerp factor per second (clamped to 1)

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void reflect(engine::TypeBuilder<WayPoints>& t);

private:
    bool reportedIndex_ = false;
};
