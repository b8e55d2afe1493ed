#include "app/autoplay/hazards.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/physics/rigidbody.h"
#include "level/AltLevelCrash.h"
#include "level/WayPoints.h"

namespace app::autoplay {

void Hazards::collect(engine::World& world, GameObject& bus) {
    movers_.clear();
    std::vector<engine::Component*> found;
    auto add = [&](engine::Component* c) {
        GameObject& o = c->gameObject();
        for (engine::Transform* t = &o.transform(); t; t = t->parent())
            if (&t->gameObject() == &bus) return;
        for (const Mover& m : movers_)
            if (m.obj.get() == &o) return;
        // The alternate levels' bollards stand on the centre line, clear of the lane the
        // route keeps to: not movers to wait for.
        if (o.GetComponent<AltLevelCrash>()) return;
        Mover m;
        m.obj = &o;
        // Cars are longer than they are wide and may cross our way end-on; walkers and carts
        // (moved by animation or a route, not by physics) are about a metre either side.
        auto* rb = dynamic_cast<engine::Rigidbody*>(c);
        const bool walker = !(rb && !rb->isKinematic());
        m.halfWidth = walker ? 1.0f : 1.8f;
        movers_.push_back(m);
    };
    if (const engine::TypeInfo* t = engine::Registry::typeOf<engine::Rigidbody>()) {
        world.findComponentsOfType(*t, found);
        for (engine::Component* c : found) add(c);
    }
    if (const engine::TypeInfo* t = engine::Registry::typeOf<WayPoints>()) {
        world.findComponentsOfType(*t, found);
        for (engine::Component* c : found) add(c);
    }
}

void Hazards::observe(engine::World& world) {
    const float dt = world.time().deltaTime;
    for (Mover& m : movers_) {
        GameObject* o = m.obj.get();
        if (!o) continue;
        const Vec3 p = o->transform().position();
        if (!m.seen) {
            m.seen = true;
            m.last = m.lo = m.hi = p;
            continue;
        }
        if (dt > 0) {
            const Vec3 v = (p - m.last) / dt;
            // A turn back shows as a change of sign between two moving frames, however many
            // standing frames lie between them.
            if (std::abs(v.x) > 0.3f) {
                if (m.signX != 0 && (v.x > 0 ? 1 : -1) != m.signX) m.reversesX = true;
                m.signX = v.x > 0 ? 1 : -1;
            }
            if (std::abs(v.z) > 0.3f) {
                if (m.signZ != 0 && (v.z > 0 ? 1 : -1) != m.signZ) m.reversesZ = true;
                m.signZ = v.z > 0 ? 1 : -1;
            }
            m.vel = v;
        }
        m.last = p;
        m.lo = glm::min(m.lo, p);
        m.hi = glm::max(m.hi, p);
    }
}

Vec3 Hazards::predict(const Mover& m, float t) {
    Vec3 p = m.last + m.vel * t;
    auto bounce = [](float x, float lo, float hi) {
        const float span = hi - lo;
        if (span < 0.5f) return x;
        float u = std::fmod(x - lo, 2 * span);
        if (u < 0) u += 2 * span;
        return lo + (u <= span ? u : 2 * span - u);
    };
    if (m.reversesX) p.x = bounce(p.x, m.lo.x, m.hi.x);
    if (m.reversesZ) p.z = bounce(p.z, m.lo.z, m.hi.z);
    return p;
}

float Hazards::travel(float v0, float vc, float t) {
    const float a = vc >= v0 ? kGoAccel : -kBrakeDecel;
    const float tc = std::abs(vc - v0) / std::abs(a);
    if (t <= tc) return std::max(0.0f, v0 * t + 0.5f * a * t * t);
    return std::max(0.0f, v0 * tc + 0.5f * a * tc * tc + vc * (t - tc));
}

bool Hazards::clearBehind(const VehicleShape& bus, const Vec3& pos, const Vec3& fwd) const {
    const Vec3 right(fwd.z, 0, -fwd.x);
    for (const Mover& m : movers_) {
        GameObject* o = m.obj.get();
        if (!o || !o->activeInHierarchy() || !m.seen) continue;
        const Vec3 d = m.last - pos;
        const float along = glm::dot(d, fwd);
        if (along < 0 && along > -15 - bus.halfLength &&
            std::abs(glm::dot(d, right)) < bus.halfWidth + m.halfWidth + 1 && std::abs(d.y) < 5)
            return false;
    }
    return true;
}

float Hazards::safeSpeed(const VehicleShape& bus, const Vec3& pos, const Vec3& fwd, float speed) {
    const Vec3 right(fwd.z, 0, -fwd.x);
    backOff_ = false;
    for (const Mover& m : movers_) {
        GameObject* o = m.obj.get();
        if (!o || !o->activeInHierarchy() || !m.seen) continue;
        const Vec3 d0 = m.last - pos;
        const float along = glm::dot(d0, fwd);
        if (glm::dot(m.vel, fwd) < -0.5f && along > 0 &&
            std::abs(glm::dot(d0, right)) < bus.halfWidth + m.halfWidth + 0.5f &&
            along - bus.halfLength - m.halfWidth < 9.0f && std::abs(d0.y) < 5)
            backOff_ = true;
    }
    blocker_.clear();
    float limit = bus.cruise;
    for (const Mover& m : movers_) {
        GameObject* o = m.obj.get();
        if (!o || !o->activeInHierarchy() || !m.seen) continue;
        if (std::abs(m.last.y - pos.y) > 5) continue;
        const Vec3 d0 = m.last - pos;
        if (glm::dot(d0, d0) > 90.0f * 90.0f) continue;
        const float moverAlong = glm::dot(m.vel, fwd);
        const float width = bus.halfWidth + m.halfWidth + 0.9f;
        for (float t = 0; t <= 6.0f; t += 0.25f) {
            const Vec3 q = predict(m, t) - pos;
            const float along = glm::dot(q, fwd);
            const float side = glm::dot(q, right);
            if (std::abs(side) > width || along < bus.halfLength - 1.0f) continue;
            // How far the bus gets by t if it pulls on from its speed towards the cruise speed;
            // it then covers reach-halfLength .. reach+halfLength: keep 3 m clear of that.
            const float reach = travel(speed, bus.cruise, t);
            if (along > bus.halfLength + reach + 3.0f || along < reach - bus.halfLength - 3.0f) continue;
            // In the way. Following something going our way: keep its pace, at a distance.
            // Otherwise: what still stops the bus short of it.
            float allowed;
            const float gap = along - bus.halfLength - m.halfWidth - 3.0f;
            if (moverAlong > 2.0f && std::abs(glm::dot(d0, right)) < width) {
                allowed = gap > 8 ? moverAlong + 0.2f * gap : (gap > 2 ? moverAlong * 0.6f : 0.0f);
            } else {
                const float room = std::max(0.0f, gap - 1.5f);
                allowed = room < 0.5f ? 0.0f : std::sqrt(2.0f * kBrakeDecel * room) * 0.8f;
            }
            if (allowed < limit) {
                limit = allowed;
                blocker_ = o->path() + " gap=" + fmt1(gap) + " t=" + fmt1(t);
            }
            break;
        }
    }
    return limit;
}

} // namespace app::autoplay
