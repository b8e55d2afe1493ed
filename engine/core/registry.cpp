/*
 * Looks up component types, fields, methods and statics by name, and turns loosely typed arguments
 * into the kind a method was registered with. A call from data runs in two stages: readMethodArg
 * makes a MethodArg from JSON, then Registry::call finds the method on the component's type,
 * passes the argument through convertArg and invokes the stored function. Lookups answer null for
 * an unknown name, while registering a static twice throws.
 */
#include "engine/core/registry.h"

#include <cmath>

#include "engine/core/json.h"
#include "engine/core/log.h"

namespace engine {

// The wording completes the error in Registry::call, as in "takes an int".
const char* argKindName(ArgKind k) {
    switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::String: return "a string";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::Bool: return "a bool";
    }
    return "?";
}

// Linear search. The pointer is into the fields vector, so registering another field may
// invalidate it.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

Registry& Registry::get() {
    static Registry r;
    return r;
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

// Matches the exact type only: a class derived from a registered one is not found through its
// base.
const TypeInfo* Registry::findByType(const std::type_info& t) const {
    auto it = byType_.find(std::type_index(t));
    return it == byType_.end() ? nullptr : it->second;
}

// The result points into statics_, so a later addStatic may leave it dangling.
const StaticInfo* Registry::findStatic(std::string_view name) const {
    for (const auto& s : statics_)
        if (s.name == name) return &s;
    return nullptr;
}

void Registry::addStatic(StaticInfo info) {
    if (findStatic(info.name)) throw std::logic_error("registry: static '" + info.name + "' registered twice");
    statics_.push_back(std::move(info));
}

void Registry::resetStatics() {
    for (auto& s : statics_) s.reset();
}

MethodArg readMethodArg(const Json& a, LoadContext& ctx, std::string_view what) {
    if (a.is_string()) return a.get<std::string>();
    if (a.is_boolean()) return a.get<bool>();
    // Integers are told apart from floats here, so 3 becomes an int and 3.0 a float; convertArg
    // settles any mismatch with the method later.
    if (a.is_number_integer() || a.is_number_unsigned()) {
        int x = 0;
        Codec<int>::read(a, x, ctx);
        return x;
    }
    if (a.is_number_float()) {
        float x = 0;
        Codec<float>::read(a, x, ctx);
        return x;
    }
    if (!a.is_null()) ctx.fail(std::string(what) + " is a string, number or bool, got " + jsonTypeName(a));
    return {};
}

// With want Int, 3.0f gives 3 and 2.5f gives nullopt; a string is never parsed, so "3" gives
// nullopt too.
std::optional<MethodArg> convertArg(const MethodArg& a, ArgKind want) {
    switch (want) {
    case ArgKind::None:
        if (std::holds_alternative<std::monostate>(a)) return MethodArg{};
        return std::nullopt;
    case ArgKind::String:
        if (auto* s = std::get_if<std::string>(&a)) return *s;
        if (std::holds_alternative<std::monostate>(a)) return std::string();
        return std::nullopt;
    case ArgKind::Int:
        if (auto* i = std::get_if<int>(&a)) return *i;
        // A whole float inside the range of an int (beyond it the cast is undefined).
        if (auto* f = std::get_if<float>(&a); f && std::floor(*f) == *f && *f >= -2147483648.0f && *f < 2147483648.0f)
            return static_cast<int>(*f);
        if (std::holds_alternative<std::monostate>(a)) return 0;
        return std::nullopt;
    case ArgKind::Float:
        if (auto* f = std::get_if<float>(&a)) return *f;
        // Beyond 2^24 a float cannot hold every int: 16777217 becomes 16777216.
        if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
        if (std::holds_alternative<std::monostate>(a)) return 0.0f;
        return std::nullopt;
    case ArgKind::Bool:
        if (auto* b = std::get_if<bool>(&a)) return *b;
        if (std::holds_alternative<std::monostate>(a)) return false;
        return std::nullopt;
    }
    return std::nullopt;
}

bool Registry::call(Component& c, std::string_view method, const MethodArg& arg) {
    const MethodInfo* m = c.type().method(method);
    if (!m) {
        Debug::LogError(c.typeName() + " on '" + c.gameObject().path() + "' has no method '" + std::string(method) +
                        "'");
        return false;
    }
    auto converted = convertArg(arg, m->arg);
    if (!converted) {
        Debug::LogError(c.typeName() + "." + m->name + " takes " + argKindName(m->arg));
        return false;
    }
    // The stored function reads its argument with std::get for the declared kind, so it must
    // receive the converted value: a raw int given to a float method would throw
    // std::bad_variant_access.
    m->call(c, *converted);
    return true;
}

} // namespace engine
