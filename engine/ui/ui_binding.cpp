/*
 * Turns JSON bindings into checked method calls and runs them when a UI event fires. Reading
 * checks the names and the argument at once but finds the target in a deferred callback, so a
 * binding cannot be called before that has run. invokeBindings hands each entry to invoke, which
 * looks up the component on the target by name and calls through the registry. GameObject's
 * SetActive bypasses the registry in both methodKind and invoke, so the two must stay in step.
 */
#include "engine/ui/ui_binding.h"

#include "engine/core/game_object.h"
#include "engine/core/json.h"
#include "engine/core/log.h"

namespace engine {

namespace {

constexpr std::string_view kGameObject = "GameObject";

/// The argument kind a method of `component` takes; null when the method does not exist.
const ArgKind* methodKind(const std::string& component, const std::string& method) {
    // Static because its address is returned. A pointer lets null mean that there is no such
    // method, as distinct from ArgKind::None, a method without an argument.
    static const ArgKind kBool = ArgKind::Bool;
    if (component == kGameObject) return method == "SetActive" ? &kBool : nullptr;
    const TypeInfo* t = Registry::get().find(component);
    if (!t) return nullptr;
    const MethodInfo* m = t->method(method);
    return m ? &m->arg : nullptr;
}

std::string argText(const MethodArg& a) {
    if (auto* s = std::get_if<std::string>(&a)) return "\"" + *s + "\"";
    if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&a)) return std::to_string(*f);
    if (auto* b = std::get_if<bool>(&a)) return *b ? "true" : "false";
    return "nothing";
}

} // namespace

bool UiBinding::invoke(const Component& owner, const MethodArg* override) const {
    GameObject* obj = target.get();
    if (!obj) return false; // the target was destroyed: nothing to call
    // The event's own value (a slider's) stands in for a missing argument of a method that takes
    // one; a method that takes none is called without it.
    const ArgKind* kind = methodKind(component, method);
    const bool takesValue = kind && *kind != ArgKind::None;
    // With an override of 0.5, a float method gets 0.5 when the binding has no argument; a binding
    // with its own 2 still passes 2.
    const MethodArg& a = override && takesValue && std::holds_alternative<std::monostate>(arg) ? *override : arg;
    if (component == kGameObject) {
        if (method != "SetActive") {
            Debug::LogError(owner.typeName() + " on '" + owner.gameObject().path() + "': GameObject has no method '" +
                            method + "'");
            return false;
        }
        auto* on = std::get_if<bool>(&a);
        obj->SetActive(on ? *on : false);
        return true;
    }
    Component* c = obj->GetComponent(component);
    if (!c) {
        Debug::LogError(owner.typeName() + " on '" + owner.gameObject().path() + "': '" + obj->path() +
                        "' has no component '" + component + "'");
        return false;
    }
    return Registry::call(*c, method, a);
}

void invokeBindings(const std::vector<UiBinding>& list, const Component& owner, const MethodArg* override) {
    // Reads as null once the owner is destroyed. The list may be a member of that owner, so its
    // size must not be read again after that.
    Ref<Component> self(const_cast<Component*>(&owner));
    for (size_t i = 0; i < list.size(); ++i) {
        // Copy the binding: the called method may change the list it came from.
        const UiBinding b = list[i];
        b.invoke(owner, override);
        if (!self) return;
    }
}

void Codec<UiBinding>::read(const Json& j, UiBinding& v, LoadContext& ctx) {
    if (!j.is_object())
        ctx.fail(std::string("a binding is an object {\"target\", \"component\", \"method\", \"arg\"}, got ") +
                 jsonTypeName(j));
    // A misspelt key such as "args" stops here; if ignored, it would leave the binding without its
    // argument and no message.
    for (auto& [key, value] : j.items())
        if (key != "target" && key != "component" && key != "method" && key != "arg")
            ctx.fail("unknown key '" + key + "' in a binding");
    for (const char* key : {"target", "component", "method"})
        if (!j.contains(key) || !j.at(key).is_string() || j.at(key).get<std::string>().empty())
            ctx.fail(std::string("a binding needs a non-empty string \"") + key + "\"");
    // Starts from an empty binding, so an argument already in v does not survive when "arg" is
    // absent.
    v = UiBinding{};
    v.component = j.at("component").get<std::string>();
    v.method = j.at("method").get<std::string>();
    if (j.contains("arg")) v.arg = readMethodArg(j.at("arg"), ctx, "a binding's \"arg\"");
    // Checked before the method, since methodKind returns null for an unknown type too and the
    // message would then blame the method.
    if (v.component != kGameObject && !Registry::get().find(v.component))
        ctx.fail("unknown component type '" + v.component + "' in a binding");
    const ArgKind* kind = methodKind(v.component, v.method);
    if (!kind) ctx.fail(v.component + " has no method '" + v.method + "'");
    if (!convertArg(v.arg, *kind))
        ctx.fail(v.component + "." + v.method + " takes " + argKindName(*kind) + ", the binding gives " +
                 argText(v.arg));

    // The callback writes through this pointer later, so v must stay at the same address until it
    // has run. The two strings are captured by copy because these locals are gone by then.
    Ref<GameObject>* field = &v.target;
    std::string component = v.component;
    std::string where = ctx.where();
    ctx.defer(j.at("target").get<std::string>(), typeid(GameObject), [field, component, where](GameObject* obj) {
        if (!obj) return true;
        if (component != kGameObject && !obj->GetComponent(component))
            throw LoadError(where + ": binding target '" + obj->path() + "' has no " + component);
        *field = Ref<GameObject>(obj);
        return true;
    });
}

void Codec<UiBinding>::write(const UiBinding& v, Json& j) {
    j = Json::object();
    j["target"] = toJson(v.target);
    j["component"] = v.component;
    j["method"] = v.method;
    // A binding without an argument writes no "arg" key, which read accepts as having none.
    if (auto* s = std::get_if<std::string>(&v.arg)) j["arg"] = *s;
    else if (auto* i = std::get_if<int>(&v.arg)) j["arg"] = *i;
    else if (auto* f = std::get_if<float>(&v.arg)) j["arg"] = *f;
    else if (auto* b = std::get_if<bool>(&v.arg)) j["arg"] = *b;
}

void Codec<UiBinding>::copy(UiBinding& dst, const UiBinding& src, const CloneMap& map) {
    Codec<Ref<GameObject>>::copy(dst.target, src.target, map);
    dst.component = src.component;
    dst.method = src.method;
    dst.arg = src.arg;
}

} // namespace engine
