#pragma once
// A UI event binding: "call method M of component C on object T, with argument A". Buttons'
// onClick and sliders' onValueChanged hold lists of them; calls go through the registry, so every
// name is checked when the scene loads.
//
// Scene form:
//   {"target": "Canvas/PausePanel", "component": "GameManager", "method": "clickCall", "arg": "pause"}
// "arg" is optional: a string, whole number, number or bool. "component" may be "GameObject",
// whose one method is "SetActive" (bool). The loader stops with one message naming file, object
// and field for an unknown type or method, an argument the method cannot take, a missing target
// object, or a target without that component.

#include <string>

#include "engine/core/codec.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

namespace engine {

struct UiBinding {
    Ref<GameObject> target;
    std::string component; ///< registered type name, or "GameObject"
    std::string method;
    MethodArg arg; ///< none, or the one argument the method takes

    /// Calls the method with `arg` (or with `override` when given, this binding has no argument
    /// of its own and the method takes one). A destroyed target is skipped quietly; a target without the
    /// component, or an unknown method, logs one error line naming `owner`. True when called.
    bool invoke(const Component& owner, const MethodArg* override = nullptr) const;
};

/// Calls every binding in order. Bindings added or removed by a call are handled safely: the
/// walk re-reads the list size each step and stops if `owner` is destroyed meanwhile.
void invokeBindings(const std::vector<UiBinding>& list, const Component& owner, const MethodArg* override = nullptr);

template <>
struct Codec<UiBinding> {
    static void read(const Json& j, UiBinding& v, LoadContext& ctx);
    static void write(const UiBinding& v, Json& out);
    static void copy(UiBinding& dst, const UiBinding& src, const CloneMap& map);
    static bool isEmpty(const UiBinding& v) { return !v.target; }
};

} // namespace engine
