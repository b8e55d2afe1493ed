#pragma once
// How a field's value is read from scene data, written out (dumps), and copied (spawning a copy).
// Codec<T> is specialised per value type; modules add their own (curves, audio clips, ...).
//
// This header only names the JSON type: what reads or writes JSON is defined in .cpp files (this
// module's codec.cpp, each module's own), and the templates below (enums, references, arrays)
// hand their JSON work to functions defined there. So a component header that registers fields
// never parses the JSON library; a .cpp that works with JSON includes engine/core/json.h.

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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
        std::string path;           // the object path the value names
        const std::type_info* type; // what the field refers to (GameObject for objects)
        std::function<bool(GameObject*)> assign;
        std::string file, object, component, field;
        GameObject* refBase;
    };
    std::vector<PendingRef>* pending = nullptr;

    [[noreturn]] void fail(const std::string& problem) const;
    std::string where() const;
    void defer(std::string path, const std::type_info& type, std::function<bool(GameObject*)> assign);
};

/// Source object or component -> its copy, while spawning a copy of a subtree.
using CloneMap = std::unordered_map<const Object*, Object*>;

/// Value names for enums stored as integers; specialise to accept names in scene files.
template <class E>
struct EnumNames {
    static constexpr std::array<const char*, 0> names{};
};

const char* jsonTypeName(const Json& j);

// Each Codec<T> has
//   static void read(const Json& j, T& v, LoadContext& ctx);  // throws LoadError through ctx
//   static void write(const T& v, Json& out);
//   static void copy(T& dst, const T& src, const CloneMap& map);
//   static bool isEmpty(const T& v);                          // a required field left empty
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
    static void read(const Json& j, bool& v, LoadContext& ctx);
    static void write(bool v, Json& out);
};

template <>
struct Codec<int> : detail::PlainCopy<int> {
    static void read(const Json& j, int& v, LoadContext& ctx);
    static void write(int v, Json& out);
};

template <>
struct Codec<float> : detail::PlainCopy<float> {
    static void read(const Json& j, float& v, LoadContext& ctx);
    static void write(float v, Json& out); ///< a non-finite value writes null
};

template <>
struct Codec<std::string> : detail::PlainCopy<std::string> {
    static void read(const Json& j, std::string& v, LoadContext& ctx);
    static void write(const std::string& v, Json& out);
    static bool isEmpty(const std::string& v) { return v.empty(); }
};

void readFloats(const Json& j, float* out, size_t n, LoadContext& ctx, const char* what);

template <>
struct Codec<Vec3> : detail::PlainCopy<Vec3> {
    static void read(const Json& j, Vec3& v, LoadContext& ctx);
    static void write(const Vec3& v, Json& out);
};

template <>
struct Codec<Vec2> : detail::PlainCopy<Vec2> {
    static void read(const Json& j, Vec2& v, LoadContext& ctx);
    static void write(const Vec2& v, Json& out);
};

template <>
struct Codec<Color> : detail::PlainCopy<Color> {
    static void read(const Json& j, Color& v, LoadContext& ctx);
    static void write(const Color& v, Json& out);
};

/// Rotations: [x, y, z] euler degrees, or [x, y, z, w] quaternion components.
template <>
struct Codec<Quat> : detail::PlainCopy<Quat> {
    static void read(const Json& j, Quat& v, LoadContext& ctx);
    static void write(const Quat& v, Json& out);
};

namespace detail {
/// An enum from a name of `names` (its index is the value) or from an integer.
int readEnum(const Json& j, const char* const* names, size_t count, LoadContext& ctx);
/// An enum as its name, or as an integer where it has none.
void writeEnum(int value, const char* const* names, size_t count, Json& out);
/// A reference: null leaves it empty; an object path is resolved once the tree exists, through
/// `assign`; anything else fails.
void readReference(const Json& j, const std::type_info& type, std::function<bool(GameObject*)> assign,
                   LoadContext& ctx);
/// An object path, or null for no target.
void writeReference(const GameObject* target, Json& out);
/// An array: `resize(n)` once, then `readAt(i, element)` for each element, with ctx.field naming it.
void readArray(const Json& j, const std::function<void(size_t)>& resize,
               const std::function<void(size_t, const Json&)>& readAt, LoadContext& ctx);
/// An array of `n` elements, each written by `writeAt(i, element)`.
void writeArray(size_t n, const std::function<void(size_t, Json&)>& writeAt, Json& out);
} // namespace detail

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> : detail::PlainCopy<E> {
    static void read(const Json& j, E& v, LoadContext& ctx) {
        const auto& names = EnumNames<E>::names;
        v = static_cast<E>(detail::readEnum(j, names.data(), names.size(), ctx));
    }
    static void write(E v, Json& out) {
        const auto& names = EnumNames<E>::names;
        detail::writeEnum(static_cast<int>(v), names.data(), names.size(), out);
    }
};

/// References: an object path from the scene root ("Canvas/Panel"), or null.
template <class T>
struct Codec<Ref<T>> {
    static void read(const Json& j, Ref<T>& v, LoadContext& ctx) {
        v.reset();
        Ref<T>* field = &v;
        detail::readReference(
            j, typeid(T),
            [field](GameObject* obj) {
                if (!obj) return true;
                T* t = pick(*obj);
                *field = Ref<T>(t);
                return t != nullptr;
            },
            ctx);
    }
    static void write(const Ref<T>& v, Json& out) {
        const T* t = v.get();
        if constexpr (std::is_same_v<T, GameObject>) detail::writeReference(t, out);
        else detail::writeReference(t ? &t->gameObject() : nullptr, out);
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
        detail::readArray(
            j,
            [&v](size_t n) {
                v.clear();
                v.resize(n);
            },
            [&v, &ctx](size_t i, const Json& e) { Codec<T>::read(e, v[i], ctx); }, ctx);
    }
    static void write(const std::vector<T>& v, Json& out) {
        detail::writeArray(
            v.size(), [&v](size_t i, Json& e) { Codec<T>::write(v[i], e); }, out);
    }
    static void copy(std::vector<T>& dst, const std::vector<T>& src, const CloneMap& map) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) Codec<T>::copy(dst[i], src[i], map);
    }
    static bool isEmpty(const std::vector<T>& v) { return v.empty(); }
};

} // namespace engine
