#pragma once
// A fail obstacle: the vehicle colliding with it loses the level at once, on every collision.

#include "engine/core/registry.h"

class failScript : public engine::Component {
public:
    void OnCollisionEnter(engine::Collision& collision) override;

    static void reflect(engine::TypeBuilder<failScript>& t);
};
