#pragma once
// A call to a small callable kept in place: the registry's accessors (several per registered field
// and one per callable method, thousands in all). A std::function brings, per callable type, a
// copy, a destroy, a type query and its type's name into the program besides the call itself; this
// keeps only the call, which is most of what separates the browser build's download from a phone's
// first frame. What it holds must be trivially copyable and fit in kSpace bytes (the lambdas that
// capture pointers to members), which a wrong use fails to compile.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Sig>
class InlineFn;

template <class R, class... A>
class InlineFn<R(A...)> {
public:
    static constexpr std::size_t kSpace = 4 * sizeof(void*) > 32 ? 4 * sizeof(void*) : 32;

    InlineFn() = default;
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InlineFn>>>
    InlineFn(F f) : call_(&invoke<F>) { // not explicit: assigned from a lambda, as a std::function is
        static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>,
                      "InlineFn holds only trivially copyable callables (lambdas capturing pointers to members)");
        static_assert(sizeof(F) <= kSpace && alignof(F) <= alignof(std::max_align_t),
                      "InlineFn: the callable is too big");
        ::new (static_cast<void*>(space_)) F(f);
    }

    R operator()(A... a) const { return call_(space_, std::forward<A>(a)...); }
    explicit operator bool() const { return call_ != nullptr; }

private:
    template <class F>
    static R invoke(const void* space, A... a) {
        return (*std::launder(static_cast<const F*>(space)))(std::forward<A>(a)...);
    }

    alignas(std::max_align_t) unsigned char space_[kSpace] = {};
    R (*call_)(const void*, A...) = nullptr;
};

} // namespace engine
