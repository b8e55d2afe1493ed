// Registration of the physics component types, the physics service, and the scene codecs of
// the physics value types.

#include <array>
#include <utility>

#include "engine/core/engine_types.h"
#include "engine/core/json.h"
#include "engine/physics/physics.h"

namespace engine {

namespace {

// The combined names stand beside the single axes, so one name can set several bits:
// FreezePosition gives 14, which is 2 + 4 + 8. Names are compared whole and with their case.
constexpr std::array<std::pair<const char*, RigidbodyConstraints>, 10> kConstraintNames{{
    {"None", RigidbodyConstraints::None},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
}};

// The function has no return after the last fail, so it relies on ctx.fail not coming back to it.
RigidbodyConstraints constraintNamed(const Json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail(std::string("expected a constraint name, got ") + jsonTypeName(j));
    const std::string name = j.get<std::string>();
    for (const auto& [n, v] : kConstraintNames)
        if (name == n) return v;
    ctx.fail("unknown constraint \"" + name +
             "\" (FreezePositionX/Y/Z, FreezeRotationX/Y/Z, FreezePosition, "
             "FreezeRotation, FreezeAll or None)");
}

// Ties a JSON key to the float it fills. The pointer aims into the caller's value, so a key list
// must not outlive that value.
struct FloatKey {
    const char* name;
    float* value;
};

/// An object of named numbers; every key optional, unknown keys are an error.
template <size_t N>
void readFloatObject(const Json& j, const std::array<FloatKey, N>& keys, LoadContext& ctx, const char* what) {
    if (!j.is_object()) ctx.fail(std::string("expected ") + what + ", got " + jsonTypeName(j));
    // The path is kept so that an error inside a number can name the key as well, and it is put
    // back after each key so the next one does not append to a longer path.
    const std::string base = ctx.field;
    for (const auto& [key, value] : j.items()) {
        // A key that is absent from the JSON leaves its float as it was: {"damper": 100} changes
        // the damper and keeps the spring and target.
        const FloatKey* match = nullptr;
        for (const FloatKey& k : keys)
            if (key == k.name) match = &k;
        if (!match) ctx.fail("unknown key \"" + key + "\" in " + what);
        ctx.field = base + "." + key;
        Codec<float>::read(value, *match->value, ctx);
        ctx.field = base;
    }
}

} // namespace

void Codec<RigidbodyConstraints>::read(const Json& j, RigidbodyConstraints& v, LoadContext& ctx) {
    if (j.is_number()) {
        int x = 0;
        Codec<int>::read(j, x, ctx);
        // FreezeAll is 126, the union of the known bits, so 80 (16 + 64, rotation about X and Z)
        // passes while 1 or 128 is refused.
        if (x < 0 || (static_cast<uint32_t>(x) & ~static_cast<uint32_t>(RigidbodyConstraints::FreezeAll)))
            ctx.fail("constraints " + j.dump() + " has bits that are no constraint");
        v = static_cast<RigidbodyConstraints>(x);
        return;
    }
    if (j.is_array()) {
        // The flags gather in a local and reach v once every name has been read. An empty array
        // gives None.
        RigidbodyConstraints all = RigidbodyConstraints::None;
        for (const Json& e : j) all = all | constraintNamed(e, ctx);
        v = all;
        return;
    }
    v = constraintNamed(j, ctx);
}

void Codec<JointSpring>::read(const Json& j, JointSpring& v, LoadContext& ctx) {
    readFloatObject(
        j,
        std::array<FloatKey, 3>{{{"spring", &v.spring}, {"damper", &v.damper}, {"targetPosition", &v.targetPosition}}},
        ctx, "{\"spring\", \"damper\", \"targetPosition\"}");
}

void Codec<WheelFrictionCurve>::read(const Json& j, WheelFrictionCurve& v, LoadContext& ctx) {
    readFloatObject(j, std::array<FloatKey, 1>{{{"stiffness", &v.stiffness}}}, ctx, "{\"stiffness\"}");
}

void registerPhysicsTypes() {
    Registry& r = Registry::get();
    // Finding Rigidbody stands for all five types, so a repeated call adds nothing twice.
    if (r.find("Rigidbody")) return;
    r.add<Rigidbody>("Rigidbody");
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<WheelCollider>("WheelCollider");
}

void installPhysics(World& world) {
    // The world owns the service, and a second call leaves the existing one in place.
    if (!world.service<PhysicsWorld>()) world.addService(std::make_unique<PhysicsWorld>(world));
}

} // namespace engine

namespace engine {
// Flags are saved as their number, which read takes back: FreezeRotation goes out as 112, not as
// its name.
void Codec<RigidbodyConstraints>::write(RigidbodyConstraints v, Json& out) { out = static_cast<uint32_t>(v); }
void Codec<JointSpring>::write(const JointSpring& v, Json& out) {
    out = Json{{"spring", v.spring}, {"damper", v.damper}, {"targetPosition", v.targetPosition}};
}
void Codec<WheelFrictionCurve>::write(const WheelFrictionCurve& v, Json& out) {
    out = Json{{"stiffness", v.stiffness}};
}
} // namespace engine
