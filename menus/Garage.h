#pragma once
// The alternate flow's garage. For now it holds the car hand-off that the alternate level manager
// reads to show the car the player browsed to.

#include "engine/core/registry.h"

class Garage : public engine::Component {
public:
    /// Number (1 to 6) of the car shown in the garage; 0 until the garage's first frame. Survives
    /// scene loads; never stored.
    static inline int CarStatus = 0;

    static void reflect(engine::TypeBuilder<Garage>& t);
};
