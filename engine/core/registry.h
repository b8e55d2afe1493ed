#pragma once
// The registry: component types, their fields and the methods that may be called by name, and
// the game's statics. Scene loading, button bindings, scheduled calls, animation events and the
// scenario runner all go through it, so a name is either registered or an error.
//
// Each component class registers once, in one function:
//
//   static void reflect(engine::TypeBuilder<GameManager>& t) {
//       t.field("timer", &GameManager::timer);
//       t.field("p_Paused", &GameManager::p_Paused).required();
//       t.method("clickCall", &GameManager::clickCall);
//       t.staticField("startTimer", &GameManager::startTimer);
//   }
//   registry.add<GameManager>("GameManager");

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/codec.h"
#include "engine/core/component.h"
#include "engine/core/inline_fn.h"

namespace engine {

using Json = nlohmann::json;

/// Argument of a method called by name: none, or one string, int, float or bool.
using MethodArg = std::variant<std::monostate, std::string, int, float, bool>;
enum class ArgKind { None, String, Int, Float, Bool };
const char* argKindName(ArgKind k);
/// The one rule for an argument given to a method by name (scene bindings, animation events,
/// scenario calls): the argument converted to the kind the method takes, or nullopt when it does
/// not fit. No argument stands for the kind's default ("", 0, 0.0, false); a method that takes
/// none accepts only none; an int fits a float, a whole float fits an int.
std::optional<MethodArg> convertArg(const MethodArg& a, ArgKind want);
/// The one reading of a method's argument out of data (a binding's, an animation event's or a
/// scenario call's "arg"): a string, a bool, a 32-bit integer or a finite float; null is no
/// argument. Anything else fails through `ctx`, naming `what` ("a binding's \"arg\"").
MethodArg readMethodArg(const Json& a, LoadContext& ctx, std::string_view what);

struct FieldInfo {
    std::string name;
    bool required = false;
    /// Sets the field from scene data; throws LoadError naming the problem.
    InlineFn<void(Component&, const Json&, LoadContext&)> read;
    /// The field's value as JSON into `out` (references as object paths or null).
    InlineFn<void(const Component&, Json& out)> write;
    /// True when a required field is still empty after loading.
    InlineFn<bool(const Component&)> isEmpty;
    /// Copies the field while spawning a copy; references into the copied tree are remapped.
    InlineFn<void(Component&, const Component&, const CloneMap&)> copy;
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    InlineFn<void(Component&, const MethodArg&)> call;
};

struct HookFlags {
    bool fixedUpdate = false, update = false, lateUpdate = false;
};

struct TypeInfo {
    std::string name;
    InlineFn<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    HookFlags hooks;
    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
};

struct StaticInfo {
    std::string name; // "Class.member"
    std::function<void()> reset;
    InlineFn<void(Json& out)> get;
    InlineFn<void(const Json&)> set; // throws LoadError on a wrong value
};

class Registry {
public:
    static Registry& get();

    template <class T>
    TypeInfo& add(std::string name);
    /// add<T>(name) unless a type of that name is registered already: for registrations that may
    /// run more than once (each module's engine types, a test's own types).
    template <class T>
    void addOnce(const std::string& name) {
        if (!find(name)) add<T>(name);
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* findByType(const std::type_info& t) const;
    const StaticInfo* findStatic(std::string_view name) const;
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }
    const std::vector<StaticInfo>& statics() const { return statics_; }
    /// Every static back to the value it had at registration.
    void resetStatics();
    void addStatic(StaticInfo info);

    /// Calls a method by name with an argument converted to its kind; false (and one error
    /// line) when the method is unknown or the argument cannot be converted.
    static bool call(Component& c, std::string_view method, const MethodArg& arg = {});

    template <class T>
    static const TypeInfo* typeOf() {
        return slot<T>();
    }

private:
    template <class T>
    static const TypeInfo*& slot() {
        static const TypeInfo* info = nullptr;
        return info;
    }
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::vector<StaticInfo> statics_;
};

/// Fluent registration of one component type.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    class FieldRef {
    public:
        explicit FieldRef(FieldInfo& f) : f_(f) {}
        FieldRef& required() {
            f_.required = true;
            return *this;
        }

    private:
        FieldInfo& f_;
    };

    template <class V, class Owner>
    FieldRef field(std::string name, V Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.read = [member](Component& c, const Json& j, LoadContext& ctx) {
            Codec<V>::read(j, static_cast<T&>(c).*member, ctx);
        };
        f.write = [member](const Component& c, Json& out) { Codec<V>::write(static_cast<const T&>(c).*member, out); };
        f.copy = [member](Component& dst, const Component& src, const CloneMap& map) {
            Codec<V>::copy(static_cast<T&>(dst).*member, static_cast<const T&>(src).*member, map);
        };
        f.isEmpty = [member](const Component& c) { return Codec<V>::isEmpty(static_cast<const T&>(c).*member); };
        if (info_.field(f.name)) duplicate("field", f.name);
        info_.fields.push_back(std::move(f));
        return FieldRef(info_.fields.back());
    }

    /// A field read and written through accessors, for engine state that must react to a change
    /// (a body switching to kinematic): scene data and scenario steps go through the setter.
    template <class V, class Owner, class Ret, class Arg>
    FieldRef property(std::string name, Ret (Owner::*get)() const, void (Owner::*set)(Arg)) {
        static_assert(std::is_base_of_v<Owner, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.read = [set](Component& c, const Json& j, LoadContext& ctx) {
            V v{};
            Codec<V>::read(j, v, ctx);
            (static_cast<T&>(c).*set)(v);
        };
        f.write = [get](const Component& c, Json& out) { Codec<V>::write((static_cast<const T&>(c).*get)(), out); };
        f.copy = [get, set](Component& dst, const Component& src, const CloneMap&) {
            (static_cast<T&>(dst).*set)((static_cast<const T&>(src).*get)());
        };
        f.isEmpty = [get](const Component& c) { return Codec<V>::isEmpty((static_cast<const T&>(c).*get)()); };
        if (info_.field(f.name)) duplicate("field", f.name);
        info_.fields.push_back(std::move(f));
        return FieldRef(info_.fields.back());
    }

    /// A method callable by name: void(), void(std::string), void(int), void(float), void(bool).
    template <class Owner>
    void method(std::string name, void (Owner::*fn)()) {
        addMethod(std::move(name), ArgKind::None, [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); });
    }
    template <class Owner>
    void method(std::string name, void (Owner::*fn)(std::string)) {
        addMethod(std::move(name), ArgKind::String,
                  [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(std::get<std::string>(a)); });
    }
    template <class Owner>
    void method(std::string name, void (Owner::*fn)(const std::string&)) {
        addMethod(std::move(name), ArgKind::String,
                  [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(std::get<std::string>(a)); });
    }
    template <class Owner>
    void method(std::string name, void (Owner::*fn)(int)) {
        addMethod(std::move(name), ArgKind::Int,
                  [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(std::get<int>(a)); });
    }
    template <class Owner>
    void method(std::string name, void (Owner::*fn)(float)) {
        addMethod(std::move(name), ArgKind::Float,
                  [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(std::get<float>(a)); });
    }
    template <class Owner>
    void method(std::string name, void (Owner::*fn)(bool)) {
        addMethod(std::move(name), ArgKind::Bool,
                  [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(std::get<bool>(a)); });
    }

    /// A static of the class, reachable as "<TypeName>.<name>" and reset to its current value.
    template <class V>
    void staticField(const std::string& name, V* member) {
        StaticInfo s;
        s.name = info_.name + "." + name;
        auto def = std::make_shared<V>(*member);
        s.reset = [member, def] { *member = *def; };
        s.get = [member](Json& out) { Codec<V>::write(*member, out); };
        s.set = [member](const Json& j) {
            LoadContext ctx;
            Codec<V>::read(j, *member, ctx);
        };
        Registry::get().addStatic(std::move(s));
    }

private:
    void addMethod(std::string name, ArgKind kind, InlineFn<void(Component&, const MethodArg&)> fn) {
        if (info_.method(name)) duplicate("method", name);
        info_.methods.push_back({std::move(name), kind, std::move(fn)});
    }
    [[noreturn]] void duplicate(const char* what, const std::string& name) {
        throw std::logic_error("registry: " + info_.name + " registers " + what + " '" + name + "' twice");
    }
    TypeInfo& info_;
};

namespace detail {
/// T::reflect is public, static and takes T's own builder (a base class's reflect takes the
/// base's builder and does not count).
template <class T>
concept reflectsItself = requires(TypeBuilder<T>& b) {
    T::reflect(b);
};
template <class T>
concept declaresNoFields = requires {
    requires std::is_same_v<std::remove_cvref_t<decltype(T::reflect)>, NoFields>;
};

template <class T, class Base, class Fn>
constexpr bool overrides(Fn) {
    return !std::is_same_v<Fn, void (Base::*)()>;
}
} // namespace detail

template <class T>
TypeInfo& Registry::add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "registry: only components are registered");
    static_assert(detail::reflectsItself<T> || detail::declaresNoFields<T>,
                  "registry: the type has no reflect the registry can call; declare it public as "
                  "'static void reflect(engine::TypeBuilder<T>&)' (its own class, not a base's), or say "
                  "it has none with 'static constexpr engine::NoFields reflect{};'");
    static_assert(!(detail::reflectsItself<T> && detail::declaresNoFields<T>));
    if (find(name)) throw std::logic_error("registry: type '" + name + "' registered twice");
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    info->hooks.fixedUpdate = detail::overrides<T, Component>(&T::FixedUpdate);
    info->hooks.update = detail::overrides<T, Component>(&T::Update);
    info->hooks.lateUpdate = detail::overrides<T, Component>(&T::LateUpdate);
    TypeInfo& ref = *info;
    types_.push_back(std::move(info));
    byName_.emplace(ref.name, &ref);
    slot<T>() = &ref;
    byType_.emplace(std::type_index(typeid(T)), &ref);
    if constexpr (detail::reflectsItself<T>) {
        TypeBuilder<T> b(ref);
        T::reflect(b);
    }
    return ref;
}

} // namespace engine
