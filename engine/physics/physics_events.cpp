// Trigger and collision events: after each step the touching pairs are collected from Bullet's
// contact manifolds, compared with the previous step's, and the changes delivered.

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using detail::Proxy;

namespace {

// A pair starts touching once a contact point is this close; it keeps touching for as long as
// Bullet keeps any contact point for it (points go once they are 2 cm apart), so resting
// contacts that jitter around zero never report twice.
constexpr btScalar kTouching = 0.001f;

uint64_t pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

template <class Pair>
bool containsKey(const std::vector<Pair>& sorted, uint64_t key) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), key, [](const Pair& p, uint64_t k) { return p.key < k; });
    return it != sorted.end() && it->key == key;
}

template <class Pair>
void sortUnique(std::vector<Pair>& pairs) {
    // std::sort, not stable_sort: no scratch buffer per step. Several manifolds of one pair
    // (a compound body's children) keep one of them; the order Bullet lists them in is fixed.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.key == b.key; }),
                pairs.end());
}

/// Components to call, gathered before calling any: a callback may add or remove components.
/// One buffer for every delivery; nested deliveries work above the caller's part of it.
std::vector<Ref<Component>>& callTargets() {
    static std::vector<Ref<Component>> targets;
    return targets;
}

bool live(const Ref<Collider>& c) {
    Collider* p = c.get();
    return p && p->isActiveAndEnabled();
}

/// The objects that hear about `self`'s events: its own, then its body's when that is another.
void sideObjects(Collider& self, GameObject* out[2]) {
    out[0] = &self.gameObject();
    Rigidbody* rb = self.attachedRigidbody();
    out[1] = rb && &rb->gameObject() != out[0] ? &rb->gameObject() : nullptr;
}

/// Calls `call(component)` on every enabled component of the side's objects while both
/// colliders stay live.
template <class Call>
void callSide(const Ref<Collider>& self, const Ref<Collider>& other, Call call) {
    if (!live(self) || !live(other)) return;
    GameObject* objects[2];
    sideObjects(*self.get(), objects);
    Ref<GameObject> refs[2] = {Ref<GameObject>(objects[0]), Ref<GameObject>(objects[1])};
    auto& targets = callTargets();
    for (const Ref<GameObject>& ref : refs) {
        GameObject* obj = ref.get();
        if (!obj) continue;
        const size_t base = targets.size();
        for (const auto& c : obj->components()) targets.emplace_back(c.get());
        const size_t end = targets.size();
        for (size_t i = base; i < end; ++i) {
            if (!live(self) || !live(other)) break;
            Component* c = targets[i].get();
            if (c && c->isActiveAndEnabled()) call(*c, *other.get());
        }
        targets.resize(base);
    }
}

void deliverTrigger(const Ref<Collider>& trigger, const Ref<Collider>& other, bool enter) {
    auto hook = [enter](Component& c, Collider& o) {
        if (enter) c.OnTriggerEnter(o);
        else c.OnTriggerExit(o);
    };
    callSide(trigger, other, hook);
    callSide(other, trigger, hook);
}

void deliverCollision(const Ref<Collider>& a, const Ref<Collider>& b, const Vec3& point, const Vec3& relativeVelocity) {
    auto hookFor = [&point](const Vec3& rel) {
        return [&point, rel](Component& c, Collider& other) {
            // Built afresh for every call: an earlier callback may have changed the other side.
            Collision collision;
            collision.collider = &other;
            collision.rigidbody = other.attachedRigidbody();
            collision.gameObject = collision.rigidbody ? &collision.rigidbody->gameObject() : &other.gameObject();
            collision.relativeVelocity = rel;
            collision.point = point;
            c.OnCollisionEnter(collision);
        };
    };
    callSide(a, b, hookFor(relativeVelocity));
    callSide(b, a, hookFor(-relativeVelocity));
}

} // namespace

void PhysicsWorld::forgetPairs(uint32_t id) {
    // Pairs of a collider or body that leaves the world end without an exit event.
    Impl& m = *impl_;
    auto involves = [id](uint64_t key) {
        return static_cast<uint32_t>(key >> 32) == id || static_cast<uint32_t>(key) == id;
    };
    std::erase_if(m.triggerPairs, [&](const Impl::Pair& p) { return involves(p.key); });
    std::erase_if(m.contactPairs, [&](const Impl::Pair& p) { return involves(p.key); });
}

void PhysicsWorld::collectAndDeliverEvents() {
    Impl& m = *impl_;
    m.triggerScratch.clear();
    m.contactScratch.clear();

    btDispatcher& dispatcher = *m.dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold& pm = *dispatcher.getManifoldByIndexInternal(i);
        const int points = pm.getNumContacts();
        if (points == 0) continue;
        const Proxy* pa = detail::proxyOf(pm.getBody0());
        const Proxy* pb = detail::proxyOf(pm.getBody1());
        if (!pa || !pb) continue;
        int nearest = 0;
        for (int j = 1; j < points; ++j)
            if (pm.getContactPoint(j).getDistance() < pm.getContactPoint(nearest).getDistance()) nearest = j;
        const btManifoldPoint& point = pm.getContactPoint(nearest);
        const bool touching = point.getDistance() < kTouching;
        Collider* ca = detail::colliderOf(pm.getBody0(), point.m_index0);
        Collider* cb = detail::colliderOf(pm.getBody1(), point.m_index1);
        if (!ca || !cb || !ca->state_ || !cb->state_) continue;

        if (pa->kind == Proxy::Kind::Trigger || pb->kind == Proxy::Kind::Trigger) {
            if (pb->kind == Proxy::Kind::Trigger) std::swap(ca, cb); // a: the trigger
            const uint64_t key = pairKey(ca->state_->id, cb->state_->id);
            if (touching || containsKey(m.triggerPairs, key))
                m.triggerScratch.push_back({key, Ref<Collider>(ca), Ref<Collider>(cb), {}, {}});
            continue;
        }
        const uint64_t key = pairKey(pa->id, pb->id);
        if (!touching && !containsKey(m.contactPairs, key)) continue;
        auto velocity = [](const Proxy& p) {
            if (!p.body) return Vec3(0);
            return detail::vec(p.kind == Proxy::Kind::Kinematic ? p.body->body->getLinearVelocity()
                                                                : p.body->velocityBeforeStep);
        };
        m.contactScratch.push_back({key, Ref<Collider>(ca), Ref<Collider>(cb), detail::vec(point.getPositionWorldOnB()),
                                    velocity(*pa) - velocity(*pb)});
    }
    sortUnique(m.triggerScratch);
    sortUnique(m.contactScratch);

    // Exits first, then enters: a body moving from one zone into the next leaves before it enters.
    m.events.clear();
    using Kind = Impl::Event::Kind;
    {
        const auto& before = m.triggerPairs;
        const auto& now = m.triggerScratch;
        for (const auto& p : before)
            if (!containsKey(now, p.key)) m.events.push_back({Kind::TriggerExit, p.a, p.b, {}, {}});
        for (const auto& p : now)
            if (!containsKey(before, p.key)) m.events.push_back({Kind::TriggerEnter, p.a, p.b, {}, {}});
    }
    for (const auto& p : m.contactScratch)
        if (!containsKey(m.contactPairs, p.key))
            m.events.push_back({Kind::CollisionEnter, p.a, p.b, p.point, p.relativeVelocity});
    std::swap(m.triggerPairs, m.triggerScratch);
    std::swap(m.contactPairs, m.contactScratch);

    // Delivery may destroy, deactivate or add anything, including more pairs' colliders; each
    // event's sides are checked again before every call. The list itself is ours alone.
    for (size_t i = 0; i < m.events.size(); ++i) {
        const Impl::Event e = m.events[i];
        switch (e.kind) {
        case Kind::TriggerExit: deliverTrigger(e.a, e.b, false); break;
        case Kind::TriggerEnter: deliverTrigger(e.a, e.b, true); break;
        case Kind::CollisionEnter: deliverCollision(e.a, e.b, e.point, e.relativeVelocity); break;
        }
    }
    m.events.clear();
}

// --- the game's entry points ---------------------------------------------------------------------

void Physics::SendTriggerEnter(Collider& trigger, Collider& other) {
    deliverTrigger(Ref<Collider>(trigger), Ref<Collider>(other), true);
}

void Physics::SendTriggerExit(Collider& trigger, Collider& other) {
    deliverTrigger(Ref<Collider>(trigger), Ref<Collider>(other), false);
}

void Physics::SendCollisionEnter(Collider& a, Collider& b) {
    Vec3 va(0), vb(0);
    if (Rigidbody* ra = a.attachedRigidbody()) va = ra->velocity();
    if (Rigidbody* rb = b.attachedRigidbody()) vb = rb->velocity();
    deliverCollision(Ref<Collider>(a), Ref<Collider>(b), (a.transform().position() + b.transform().position()) * 0.5f,
                     va - vb);
}

void Physics::SendParticleCollision(GameObject& system, GameObject& hit) {
    const Ref<GameObject> refs[2] = {Ref<GameObject>(system), Ref<GameObject>(hit)};
    auto alive = [&refs] {
        for (const auto& r : refs) {
            GameObject* o = r.get();
            if (!o || !o->activeInHierarchy() || o->markedForDestroy()) return false;
        }
        return true;
    };
    auto& targets = callTargets();
    for (int side = 0; side < 2; ++side) {
        if (!alive()) return;
        const size_t base = targets.size();
        for (const auto& c : refs[side]->components()) targets.emplace_back(c.get());
        const size_t end = targets.size();
        for (size_t i = base; i < end; ++i) {
            if (!alive()) break;
            Component* c = targets[i].get();
            if (c && c->isActiveAndEnabled()) c->OnParticleCollision(*refs[1 - side].get());
        }
        targets.resize(base);
    }
}

} // namespace engine
