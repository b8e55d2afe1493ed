/*
 * Steps its object towards a target each frame until a tagged collider ends it.
 */
#include "vehicle/Movetowards.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"

void Movetowards::Update() {
    engine::Transform* goal = target.get();
    if (!goal) return; // a target that is gone leaves the object where it is
    engine::Transform& self = transform();
    // At speed 3 a 0.02 s frame moves at most 0.06 m.
    self.setPosition(engine::math::moveTowards(self.position(), goal->position(), speed * engine::Time::deltaTime()));
}

void Movetowards::OnTriggerEnter(engine::Collider& other) {
    // Destroys this component's own object; the collider that was hit is left alone.
    if (other.gameObject().CompareTag("ColliderHit")) world().destroy(gameObject());
}

void Movetowards::reflect(engine::TypeBuilder<Movetowards>& t) {
    t.field("target", &Movetowards::target).required();
    t.field("speed", &Movetowards::speed);
}
