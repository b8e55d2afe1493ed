#pragma once
// Callbacks handed to the platform stand-ins (ad networks, game service). The stand-ins deliver
// them later, from their own frame step, so the component that registered one may be gone by
// then: a callback remembers its owner as a weak handle and is skipped once the owner is
// destroyed. A callback without an owner (a free function, a test lambda) is always made.

#include <concepts>
#include <functional>
#include <utility>

#include "engine/core/ref.h"

namespace engine {

template <class... Args>
class Callback {
public:
    Callback() = default;

    /// A call that belongs to nobody: made whenever it is delivered.
    template <class F>
    requires std::invocable<F&, Args...> &&(!std::same_as<std::decay_t<F>, Callback>)Callback(F fn)
        : fn_(std::move(fn)) {}

    /// A call that belongs to `owner`: skipped once `owner` is destroyed. Lambdas capturing a
    /// component's `this` must use this form (or member()).
    template <class F>
    requires std::invocable<F&, Args...> Callback(Object& owner, F fn)
        : fn_(std::move(fn)), owner_(&owner), owned_(true) {}

    /// A member function of `owner`, looked up again through its handle at every call.
    template <class T, class R, class... P>
    static Callback member(T& owner, R (T::*method)(P...)) {
        Ref<T> ref(owner);
        return Callback(owner, [ref, method](Args... args) {
            if (T* target = ref.get()) (target->*method)(args...);
        });
    }

    /// True when there is a function and its owner (if it has one) is still alive.
    bool live() const { return fn_ && (!owned_ || owner_.valid()); }
    explicit operator bool() const { return live(); }

    /// Makes the call unless the owner is gone; returns whether it was made.
    bool operator()(Args... args) const {
        if (!live()) return false;
        fn_(std::forward<Args>(args)...);
        return true;
    }

private:
    std::function<void(Args...)> fn_;
    Ref<Object> owner_;
    bool owned_ = false;
};

} // namespace engine
