#pragma once
// Glides its object along a closed list of points at 2.5 m/s, facing the point it approaches
// (pitching too), without physics forces. Arrival (within 1 m) advances to the next point in
// the following physics step; the step that detects arrival does not move. After the last
// point comes the first. Without points (or with a destroyed point as the goal) it stays still.

#include <vector>

#include "engine/core/registry.h"

class WayPointss : public engine::Component {
public:
    static constexpr float kArrival = 1;  ///< m
    static constexpr float kSpeed = 2.5f; ///< m/s
    static constexpr float kTurn = 100;   ///< interpolation factor; clamped to 1, so it faces at once

    std::vector<engine::Ref<engine::GameObject>> points;

    void FixedUpdate() override;

    int currentIndex() const { return index; }

    static void reflect(engine::TypeBuilder<WayPointss>& t);

private:
    int index = 0;
};
