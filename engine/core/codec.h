#pragma once
// How a field's value is read from scene data, written out (dumps), and copied (spawning a copy).
// Codec<T> is specialised per value type; modules add their own (curves, audio clips, ...).

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace engine {

using Json = nlohmann::json;

/// One clear message about bad scene or scenario data.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Where the loader is, for messages, and references waiting for every object to exist.
struct LoadContext {
    std::string file;
    std::string object;    // path of the object being read
    std::string component; // type name
    std::string field;
    /// Reference paths are relative to this object (inside a prefab), or from the scene root.
    GameObject* refBase = nullptr;

    /// Resolves a reference value (an object path, or null) once the whole tree exists.
    /// `assign` gets the object (or null for an empty reference) and returns false when the
    /// object lacks what the field needs (a component of its type).
    struct PendingRef {
        Json value;
        const std::type_info* type; // what the field refers to (GameObject for objects)
        std::function<bool(GameObject*)> assign;
        std::string file, object, component, field;
        GameObject* refBase;
    };
    std::vector<PendingRef>* pending = nullptr;

    [[noreturn]] void fail(const std::string& problem) const;
    std::string where() const;
    void defer(const Json& value, const std::type_info& type, std::function<bool(GameObject*)> assign);
};

/// Source object or component -> its copy, while spawning a copy of a subtree.
using CloneMap = std::unordered_map<const Object*, Object*>;

/// Value names for enums stored as integers; specialise to accept names in scene files.
template <class E>
struct EnumNames {
    static constexpr std::array<const char*, 0> names{};
};

const char* jsonTypeName(const Json& j);

template <class T, class = void>
struct Codec; // no codec: a compile error names the type

namespace detail {
template <class T>
struct PlainCopy {
    static void copy(T& dst, const T& src, const CloneMap&) { dst = src; }
    static bool isEmpty(const T&) { return false; }
};
} // namespace detail

template <>
struct Codec<bool> : detail::PlainCopy<bool> {
    static void read(const Json& j, bool& v, LoadContext& ctx) {
        if (!j.is_boolean()) ctx.fail(std::string("expected true or false, got ") + jsonTypeName(j));
        v = j.get<bool>();
    }
    static Json write(bool v) { return v; }
};

template <>
struct Codec<int> : detail::PlainCopy<int> {
    static void read(const Json& j, int& v, LoadContext& ctx) {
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
            if (d == std::floor(d) && std::abs(d) <= 2147483647.0) {
                v = static_cast<int>(d);
                return;
            }
            ctx.fail("expected a whole number, got " + j.dump());
        }
        ctx.fail(std::string("expected a whole number, got ") + jsonTypeName(j));
    }
    static Json write(int v) { return v; }
};

template <>
struct Codec<float> : detail::PlainCopy<float> {
    static void read(const Json& j, float& v, LoadContext& ctx) {
        if (!j.is_number()) ctx.fail(std::string("expected a number, got ") + jsonTypeName(j));
        double d = j.get<double>();
        if (!std::isfinite(d) || std::abs(d) > 3.0e38) ctx.fail("number " + j.dump() + " is out of range");
        v = static_cast<float>(d);
    }
    static Json write(float v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
};

template <>
struct Codec<std::string> : detail::PlainCopy<std::string> {
    static void read(const Json& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string()) ctx.fail(std::string("expected a string, got ") + jsonTypeName(j));
        v = j.get<std::string>();
    }
    static Json write(const std::string& v) { return v; }
    static bool isEmpty(const std::string& v) { return v.empty(); }
};

void readFloats(const Json& j, float* out, size_t n, LoadContext& ctx, const char* what);

template <>
struct Codec<Vec3> : detail::PlainCopy<Vec3> {
    static void read(const Json& j, Vec3& v, LoadContext& ctx) { readFloats(j, &v.x, 3, ctx, "[x, y, z]"); }
    static Json write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct Codec<Vec2> : detail::PlainCopy<Vec2> {
    static void read(const Json& j, Vec2& v, LoadContext& ctx) { readFloats(j, &v.x, 2, ctx, "[x, y]"); }
    static Json write(const Vec2& v) { return Json::array({v.x, v.y}); }
};

template <>
struct Codec<Color> : detail::PlainCopy<Color> {
    static void read(const Json& j, Color& v, LoadContext& ctx);
    static Json write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

/// Rotations: [x, y, z] euler degrees, or [x, y, z, w] quaternion components.
template <>
struct Codec<Quat> : detail::PlainCopy<Quat> {
    static void read(const Json& j, Quat& v, LoadContext& ctx);
    static Json write(const Quat& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> : detail::PlainCopy<E> {
    static void read(const Json& j, E& v, LoadContext& ctx) {
        const auto& names = EnumNames<E>::names;
        if (j.is_string()) {
            for (size_t i = 0; i < names.size(); ++i)
                if (j.get<std::string>() == names[i]) {
                    v = static_cast<E>(i);
                    return;
                }
            ctx.fail("unknown value " + j.dump());
        }
        int x = 0;
        Codec<int>::read(j, x, ctx);
        v = static_cast<E>(x);
    }
    static Json write(E v) {
        const auto& names = EnumNames<E>::names;
        auto i = static_cast<size_t>(v);
        if (i < names.size()) return names[i];
        return static_cast<int>(v);
    }
};

/// References: an object path from the scene root ("Canvas/Panel"), or null.
template <class T>
struct Codec<Ref<T>> {
    static void read(const Json& j, Ref<T>& v, LoadContext& ctx) {
        v.reset();
        if (j.is_null()) return;
        if (!j.is_string()) ctx.fail(std::string("expected an object path or null, got ") + jsonTypeName(j));
        Ref<T>* field = &v;
        ctx.defer(j, typeid(T), [field](GameObject* obj) {
            if (!obj) return true;
            T* t = pick(*obj);
            *field = Ref<T>(t);
            return t != nullptr;
        });
    }
    static Json write(const Ref<T>& v) {
        T* t = v.get();
        if (!t) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) return t->path();
        else return t->gameObject().path();
    }
    static void copy(Ref<T>& dst, const Ref<T>& src, const CloneMap& map) {
        T* s = src.get();
        auto it = s ? map.find(s) : map.end();
        dst = it != map.end() ? Ref<T>(static_cast<T*>(it->second)) : src;
    }
    static bool isEmpty(const Ref<T>& v) { return !v; }

    static T* pick(GameObject& obj) {
        if constexpr (std::is_same_v<T, GameObject>) return &obj;
        else if constexpr (std::is_same_v<T, Transform>) return &obj.transform();
        else return obj.GetComponent<T>();
    }
};

/// The registered name of a component class ("scene object" for GameObject), for messages.
std::string componentTypeNameOf(const std::type_info& t);

/// Arrays: a JSON array of the element's form.
template <class T>
struct Codec<std::vector<T>> {
    static void read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) ctx.fail(std::string("expected an array, got ") + jsonTypeName(j));
        v.clear();
        v.resize(j.size());
        std::string base = ctx.field;
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.field = base + "[" + std::to_string(i) + "]";
            Codec<T>::read(j[i], v[i], ctx);
        }
        ctx.field = base;
    }
    static Json write(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(Codec<T>::write(e));
        return a;
    }
    static void copy(std::vector<T>& dst, const std::vector<T>& src, const CloneMap& map) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) Codec<T>::copy(dst[i], src[i], map);
    }
    static bool isEmpty(const std::vector<T>& v) { return v.empty(); }
};

} // namespace engine
