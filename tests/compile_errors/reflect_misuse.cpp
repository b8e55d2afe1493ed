// Types the registry must refuse at compile time, one per REFLECT_CASE; with none set, the
// forms it accepts. Compiled (never linked) by the build's compile_errors.* tests.

#include "engine/core/registry.h"

namespace {

struct Fielded : engine::Component {
    int speed = 0;
    static void reflect(engine::TypeBuilder<Fielded>& t) { t.field("speed", &Fielded::speed); }
};

#if REFLECT_CASE == 1 // reflect declared private: the registry cannot see it
struct Bad : engine::Component {
    int speed = 0;

private:
    static void reflect(engine::TypeBuilder<Bad>& t) { t.field("speed", &Bad::speed); }
};
#elif REFLECT_CASE == 2 // only a base class reflects: its builder is the base's
struct Bad : Fielded {
    int extra = 0;
};
#elif REFLECT_CASE == 3 // reflect not static
struct Bad : engine::Component {
    int speed = 0;
    void reflect(engine::TypeBuilder<Bad>& t) { t.field("speed", &Bad::speed); }
};
#elif REFLECT_CASE == 4 // another signature
struct Bad : engine::Component {
    int speed = 0;
    static void reflect(engine::TypeBuilder<Bad>& t, bool) { t.field("speed", &Bad::speed); }
};
#elif REFLECT_CASE == 5 // no reflect at all, and no word that there is nothing to register
struct Bad : engine::Component {
    int speed = 0;
};
#else
struct Bad : Fielded {
    int extra = 0;
    static void reflect(engine::TypeBuilder<Bad>& t) { t.field("extra", &Bad::extra); }
};
struct Bare : engine::Component {
    static constexpr engine::NoFields reflect{};
};
#endif

[[maybe_unused]] void registerAll(engine::Registry& r) {
    r.add<Fielded>("Fielded");
    r.add<Bad>("Bad");
#ifndef REFLECT_CASE
    r.add<Bare>("Bare");
#endif
}

} // namespace
