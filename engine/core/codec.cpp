/*
 * Converts field values between JSON and C++, turning unusable data into a LoadError that says
 * where it was found. Readers check the kind of JSON value and report through LoadContext, so its
 * location fields must be current when they run. Vectors, colours and rotations go through
 * readFloats to the float codec and share its range check. References can't be resolved while the
 * object tree is still being read, so readReference only queues them with defer, along with the
 * location for later messages.
 */
#include "engine/core/codec.h"

#include <cmath>
#include <limits>

#include "engine/core/json.h"
#include "engine/core/registry.h"

namespace engine {

// Empty parts are left out, so with only file and field set the result is like: a.json, field
// 'scenes[2]'.
std::string LoadContext::where() const {
    std::string w = file.empty() ? "<memory>" : file;
    if (!object.empty()) w += ": object '" + object + "'";
    if (!component.empty()) w += ", component " + component;
    if (!field.empty()) w += ", field '" + field + "'";
    return w;
}

void LoadContext::fail(const std::string& problem) const { throw LoadError(where() + ": " + problem); }

// The location is copied into the entry because the context will have moved on to other fields by
// the time the reference is resolved. Keeping only a pointer to the type is fine, since type_info
// objects live as long as the program.
void LoadContext::defer(std::string path, const std::type_info& type, std::function<bool(GameObject*)> assign) {
    if (!pending) fail("a reference cannot be set here");
    pending->push_back({std::move(path), &type, std::move(assign), file, object, component, field, refBase});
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

// Writes through a pointer to the first member, so callers rely on x, y, z or r, g, b, a being
// consecutive floats in that order. The length is checked before anything is written, but a bad
// element leaves the ones before it already stored.
void readFloats(const Json& j, float* out, size_t n, LoadContext& ctx, const char* what) {
    if (!j.is_array() || j.size() != n)
        ctx.fail(std::string("expected ") + what + ", got " +
                 (j.is_array() ? "an array of " + std::to_string(j.size()) : jsonTypeName(j)));
    for (size_t i = 0; i < n; ++i) Codec<float>::read(j[i], out[i], ctx);
}

void Codec<bool>::read(const Json& j, bool& v, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.fail(std::string("expected true or false, got ") + jsonTypeName(j));
    v = j.get<bool>();
}
void Codec<bool>::write(bool v, Json& out) { out = v; }

void Codec<int>::read(const Json& j, int& v, LoadContext& ctx) {
    if (j.is_number_integer()) {
        auto x = j.get<int64_t>();
        if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
            ctx.fail("integer " + j.dump() + " is outside the 32-bit range");
        v = static_cast<int>(x);
        return;
    }
    if (j.is_number_unsigned()) ctx.fail("integer " + j.dump() + " is outside the 32-bit range");
    if (j.is_number_float()) {
        double d = j.get<double>();
        // Whole numbers in float form are accepted: 3.0 gives 3, while 3.5 fails. The bound also
        // keeps the cast within what an int can hold.
        if (d == std::floor(d) && std::abs(d) <= 2147483647.0) {
            v = static_cast<int>(d);
            return;
        }
        ctx.fail("expected a whole number, got " + j.dump());
    }
    ctx.fail(std::string("expected a whole number, got ") + jsonTypeName(j));
}
void Codec<int>::write(int v, Json& out) { out = v; }

void Codec<float>::read(const Json& j, float& v, LoadContext& ctx) {
    if (!j.is_number()) ctx.fail(std::string("expected a number, got ") + jsonTypeName(j));
    double d = j.get<double>();
    // The limit lies just below the largest float, about 3.4e38, so the narrowing below can't
    // overflow to infinity.
    if (!std::isfinite(d) || std::abs(d) > 3.0e38) ctx.fail("number " + j.dump() + " is out of range");
    v = static_cast<float>(d);
}
// The null doesn't read back: read accepts numbers only.
void Codec<float>::write(float v, Json& out) { out = std::isfinite(v) ? Json(v) : Json(nullptr); }

void Codec<std::string>::read(const Json& j, std::string& v, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail(std::string("expected a string, got ") + jsonTypeName(j));
    v = j.get<std::string>();
}
void Codec<std::string>::write(const std::string& v, Json& out) { out = v; }

void Codec<Vec3>::read(const Json& j, Vec3& v, LoadContext& ctx) { readFloats(j, &v.x, 3, ctx, "[x, y, z]"); }
void Codec<Vec3>::write(const Vec3& v, Json& out) { out = Json::array({v.x, v.y, v.z}); }
void Codec<Vec2>::read(const Json& j, Vec2& v, LoadContext& ctx) { readFloats(j, &v.x, 2, ctx, "[x, y]"); }
void Codec<Vec2>::write(const Vec2& v, Json& out) { out = Json::array({v.x, v.y}); }
void Codec<Color>::write(const Color& v, Json& out) { out = Json::array({v.r, v.g, v.b, v.a}); }
void Codec<Quat>::write(const Quat& v, Json& out) { out = Json::array({v.x, v.y, v.z, v.w}); }

namespace detail {

// Names must match exactly. Integers are returned whatever the count, so values that writeEnum
// stored as numbers can be read again.
int readEnum(const Json& j, const char* const* names, size_t count, LoadContext& ctx) {
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        for (size_t i = 0; i < count; ++i)
            if (name == names[i]) return static_cast<int>(i);
        ctx.fail("unknown value " + j.dump());
    }
    int x = 0;
    Codec<int>::read(j, x, ctx);
    return x;
}

void writeEnum(int value, const char* const* names, size_t count, Json& out) {
    if (value >= 0 && static_cast<size_t>(value) < count) out = names[value];
    else out = value;
}

void readReference(const Json& j, const std::type_info& type, std::function<bool(GameObject*)> assign,
                   LoadContext& ctx) {
    // assign isn't called for null; the field is empty because Codec<Ref<T>>::read reset it
    // beforehand.
    if (j.is_null()) return;
    if (!j.is_string()) ctx.fail(std::string("expected an object path or null, got ") + jsonTypeName(j));
    ctx.defer(j.get<std::string>(), type, std::move(assign));
}

void writeReference(const GameObject* target, Json& out) {
    if (target) out = target->path();
    else out = nullptr;
}

void readArray(const Json& j, const std::function<void(size_t)>& resize,
               const std::function<void(size_t, const Json&)>& readAt, LoadContext& ctx) {
    if (!j.is_array()) ctx.fail(std::string("expected an array, got ") + jsonTypeName(j));
    // Sizing comes before any element is read, because a queued reference keeps a pointer to its
    // element; growing the vector later would leave that pointer dangling.
    resize(j.size());
    // Nested arrays append to the name they find, giving points[2][0] for an inner element. The
    // name is put back at the end for the caller's later messages.
    const std::string base = ctx.field;
    for (size_t i = 0; i < j.size(); ++i) {
        ctx.field = base + "[" + std::to_string(i) + "]";
        readAt(i, j[i]);
    }
    ctx.field = base;
}

void writeArray(size_t n, const std::function<void(size_t, Json&)>& writeAt, Json& out) {
    // Set before the loop so that zero elements write [] and not null.
    out = Json::array();
    for (size_t i = 0; i < n; ++i) {
        Json e;
        writeAt(i, e);
        out.push_back(std::move(e));
    }
}

} // namespace detail

void Codec<Color>::read(const Json& j, Color& v, LoadContext& ctx) {
    // Three numbers mean an opaque colour; everything else goes to the four-number read, which
    // rejects other lengths and non-arrays.
    if (j.is_array() && j.size() == 3) {
        readFloats(j, &v.r, 3, ctx, "[r, g, b]");
        v.a = 1;
        return;
    }
    readFloats(j, &v.r, 4, ctx, "[r, g, b, a]");
}

void Codec<Quat>::read(const Json& j, Quat& v, LoadContext& ctx) {
    // The element count alone decides the meaning: three are euler angles, four are quaternion
    // components.
    if (j.is_array() && j.size() == 3) {
        Vec3 e;
        readFloats(j, &e.x, 3, ctx, "[x, y, z] degrees");
        v = math::euler(e);
        return;
    }
    float q[4];
    readFloats(j, q, 4, ctx, "[x, y, z] degrees or [x, y, z, w]");
    // The data holds w last but the constructor is given it first, so q[3] leads: [0, 0, 0, 1]
    // becomes Quat(1, 0, 0, 0).
    v = math::normalize(Quat(q[3], q[0], q[1], q[2]));
}

std::string componentTypeNameOf(const std::type_info& t) {
    if (t == typeid(GameObject)) return "scene object";
    // A class that isn't registered falls through to a generic word, so a message can still be
    // built.
    if (const TypeInfo* info = Registry::get().findByType(t)) return info->name;
    return "component";
}

} // namespace engine
