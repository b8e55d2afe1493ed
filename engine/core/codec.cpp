/*
 * Non-template half of reading scene data: it builds error messages from the loader's position,
 * queues references and parses number arrays into colours and rotations. Readers report bad input
 * through LoadContext::fail, which throws, so code after a check can rely on the value's shape.
 * References are only queued here, with a callback that sets the field later.
 */
#include "engine/core/codec.h"

#include "engine/core/registry.h"

namespace engine {

std::string LoadContext::where() const {
    std::string w = file.empty() ? "<memory>" : file;
    if (!object.empty()) w += ": object '" + object + "'";
    if (!component.empty()) w += ", component " + component;
    if (!field.empty()) w += ", field '" + field + "'";
    return w;
}

void LoadContext::fail(const std::string& problem) const { throw LoadError(where() + ": " + problem); }

void LoadContext::defer(const Json& value, const std::type_info& type, std::function<bool(GameObject*)> assign) {
    if (!pending) fail("a reference cannot be set here");
    // The position strings are copied because the context moves on to other fields before the
    // reference is resolved.
    pending->push_back({value, &type, std::move(assign), file, object, component, field, refBase});
}

const char* jsonTypeName(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "an unsupported value";
    }
}

void readFloats(const Json& j, float* out, size_t n, LoadContext& ctx, const char* what) {
    if (!j.is_array() || j.size() != n)
        ctx.fail(std::string("expected ") + what + ", got " +
                 (j.is_array() ? "an array of " + std::to_string(j.size()) : jsonTypeName(j)));
    for (size_t i = 0; i < n; ++i) Codec<float>::read(j[i], out[i], ctx);
}

void Codec<Color>::read(const Json& j, Color& v, LoadContext& ctx) {
    // Three numbers mean an opaque colour: [1, 0, 0] gets alpha 1. Any other size must pass the
    // four-number check below.
    if (j.is_array() && j.size() == 3) {
        readFloats(j, &v.r, 3, ctx, "[r, g, b]");
        v.a = 1;
        return;
    }
    readFloats(j, &v.r, 4, ctx, "[r, g, b, a]");
}

void Codec<Quat>::read(const Json& j, Quat& v, LoadContext& ctx) {
    if (j.is_array() && j.size() == 3) {
        Vec3 e;
        readFloats(j, &e.x, 3, ctx, "[x, y, z] degrees");
        v = math::euler(e);
        return;
    }
    float q[4];
    readFloats(j, q, 4, ctx, "[x, y, z] degrees or [x, y, z, w]");
    // The array holds w last but this constructor takes it first: [0, 0, 0, 1] becomes Quat(1, 0,
    // 0, 0).
    v = math::normalize(Quat(q[3], q[0], q[1], q[2]));
}

std::string componentTypeNameOf(const std::type_info& t) {
    if (t == typeid(GameObject)) return "scene object";
    if (const TypeInfo* info = Registry::get().findByType(t)) return info->name;
    return "component";
}

} // namespace engine
