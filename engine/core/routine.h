#pragma once
// Timed sequences as C++20 coroutines. A component starts one with StartCoroutine(routine());
// inside, `co_await engine::WaitFrame{}` resumes at the next frame's sequence phase and
// `co_await engine::WaitSeconds{s}` once `s` scaled seconds have passed on the game clock.
// Deactivating the object or destroying the component ends its sequences.
//
//   engine::Routine TextScript::typeText() {
//       for (char16_t c : message) { shown += c; co_await engine::WaitSeconds{letterPause}; }
//   }

#include <exception>
#include <utility>

#include "engine/core/std_compat.h"

namespace engine {

struct RoutineWait {
    enum class Kind { None, Frame, Seconds } kind = Kind::None;
    double seconds = 0;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); } // game logic throws nothing
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    bool done() const { return !h_ || h_.done(); }
    /// Runs to the next wait; returns false when finished.
    bool resume() {
        if (done()) return false;
        h_.promise().wait = {};
        h_.resume();
        return !h_.done();
    }
    const RoutineWait& wait() const { return h_.promise().wait; }

private:
    void destroy() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = {RoutineWait::Kind::Frame, 0}; }
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = {RoutineWait::Kind::Seconds, seconds}; }
    void await_resume() const noexcept {}
};

} // namespace engine
