#include "traffic/TrafficLights.h"

#include "engine/core/game_object.h"

namespace {
void show(const engine::Ref<engine::GameObject>& lamp, bool on) {
    if (engine::GameObject* o = lamp.get()) o->SetActive(on);
}
} // namespace

void TrafficLights::Start() {
    show(Red, true);
    show(Yellow, false);
    show(Green, false);
    StartCoroutine(Pos_1());
}

engine::Routine TrafficLights::Pos_1() {
    // One sequence loops instead of starting a fresh one per cycle: the next cycle's red still
    // comes in the same step that hides the last green, and no sequence is allocated per cycle.
    for (;;) {
        show(Red, true);
        co_await engine::WaitSeconds{RedTime};
        show(Red, false);
        show(Yellow, true);
        co_await engine::WaitSeconds{DelayTime};
        show(Yellow, false);
        show(Green, true);
        co_await engine::WaitSeconds{GreenTime};
        show(Green, false);
        co_await engine::WaitSeconds{DelayTime};
        show(Green, true);
        co_await engine::WaitSeconds{DelayTime};
        show(Green, false);
        co_await engine::WaitSeconds{DelayTime};
        show(Green, true);
        co_await engine::WaitSeconds{DelayTime};
        show(Green, false);
    }
}

void TrafficLights::reflect(engine::TypeBuilder<TrafficLights>& t) {
    t.field("Red", &TrafficLights::Red).required();
    t.field("Yellow", &TrafficLights::Yellow).required();
    t.field("Green", &TrafficLights::Green).required();
    t.field("RedTime", &TrafficLights::RedTime);
    t.field("GreenTime", &TrafficLights::GreenTime);
    t.field("DelayTime", &TrafficLights::DelayTime);
}
