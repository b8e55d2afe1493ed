#pragma once
// A road for the AI cars: its direct children are the road's points, in sibling order. On start
// it lists them in `waypoints` (drivers index it by point number) and tags every one "Way", so a
// driver's nearest-point search finds the points of every road through the tag index.
//
// The list is built once; children added later are neither listed nor tagged. With the debug
// overlay on, the road draws a 1 m wire cube on itself and every descendant, and with
// `ShowLines` the segments between consecutive points.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/registry.h"

class WayRoad : public engine::Component {
public:
    /// The road that started most recently. Nothing in the game reads it; kept for the scene.
    static inline engine::Ref<WayRoad> InstanceWayPoint;

    engine::Color colorRoad{0, 1, 0, 0.5f};                ///< debug drawing colour
    bool ShowLabels = false;                               ///< kept for the scene; no labels are drawn
    bool ShowLines = false;                                ///< debug drawing also joins consecutive points
    std::vector<engine::Ref<engine::Transform>> waypoints; ///< element i: child i at start

    void Start() override;
    void LateUpdate() override; // debug overlay only

    /// Tags every direct child "Way".
    void Next();

    static void reflect(engine::TypeBuilder<WayRoad>& t);

private:
    std::vector<engine::Transform*> drawScratch_; // reused by the debug drawing, never kept
};
