/*
 * Moves an object round a ring of points by writing its transform directly, one small move per
 * physics step. The index is the only state kept between steps.
 */
#include "traffic/WayPointss.h"

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/time.h"

void WayPointss::FixedUpdate() {
    if (points.empty()) return;
    if (index < 0 || index >= static_cast<int>(points.size())) index = 0; // the list shrank
    engine::GameObject* point = points[static_cast<size_t>(index)].get();
    if (!point) return;
    engine::Transform& self = transform();
    const engine::Vec3 target = point->transform().position();
    const engine::Vec3 position = self.position();
    const float d = engine::math::distance(position, target);
    // Beyond 1 m the direction to the target cannot be zero, so lookRotation always gets a usable
    // vector. A 0.02 s step covers 0.05 m.
    if (d > kArrival) {
        const engine::Quat look = engine::math::lookRotation(target - position);
        self.setRotation(engine::math::slerp(self.rotation(), look, engine::math::clamp01(kTurn)));
        self.setPosition(engine::math::moveTowards(position, target, engine::Time::deltaTime() * kSpeed));
    } else {
        index = index == static_cast<int>(points.size()) - 1 ? 0 : index + 1;
    }
}

void WayPointss::reflect(engine::TypeBuilder<WayPointss>& t) {
    t.field("points", &WayPointss::points);
    t.field("index", &WayPointss::index);
}
