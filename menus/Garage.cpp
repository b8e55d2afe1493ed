#include "menus/Garage.h"

#include <array>
#include <cstddef>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/store/prefs.h"
#include "menus/page_links.h"
#include "shared/progress_keys.h"

namespace {
constexpr int kVisitBalance = 10000;
/// Price of car k at index k - 1; car 1 is free.
constexpr std::array<int, Garage::kCarCount> kPrice{0, 1000, 2000, 3500, 5000, 6000};

/// Entry i of a list, or null when the list is short or the entry empty.
engine::GameObject* entry(const std::vector<engine::Ref<engine::GameObject>>& list, int i) {
    if (i < 0 || static_cast<size_t>(i) >= list.size()) return nullptr;
    return list[static_cast<size_t>(i)].get();
}

void setActive(engine::GameObject* obj, bool on) {
    if (obj) obj->SetActive(on);
}
} // namespace

void Garage::Start() {
    if (Cars.size() != kCarCount || Carbuy.size() != kCarCount - 1)
        engine::Debug::LogError("Garage: needs 6 Cars and 5 Carbuy entries, has " + std::to_string(Cars.size()) +
                                " and " + std::to_string(Carbuy.size()) + "; missing entries are skipped");
    engine::Time::setTimeScale(1);
    // The counter shows what this visit can spend: the balance after its reset, not the remainder
    // of the visit before (which read 0 on a fresh install while 10000 could be spent).
    engine::Prefs::SetInt(keys::SCORE, kVisitBalance);
    showBalance(kVisitBalance);
    for (const auto& button : Carbuy) setActive(button.get(), false);
    setActive(notEnough.get(), false);
    CarStatus = 0;
}

void Garage::Update() {
    const int i = Carcounter;
    if (i < 0 || i >= kCarCount) return;
    const int car = i + 1;
    for (int c = 0; c < static_cast<int>(Cars.size()); ++c) setActive(entry(Cars, c), c == i);
    engine::Prefs::SetInt(keys::Car, car);
    const bool owned = car == 1 || engine::Prefs::GetInt(keys::carOwned(car), 0) == 1;
    // Only the shown car's buy button, and only while that car is not owned. Each button is set
    // once to its final state rather than hidden and shown again every frame.
    for (int b = 0; b < static_cast<int>(Carbuy.size()); ++b) setActive(entry(Carbuy, b), b == i - 1 && !owned);
    if (engine::Button* next = Next1.get()) next->interactable = owned;
    if (refusedCar_ != car) refusedCar_ = 0; // browsing on clears the note
    if (engine::GameObject* note = notEnough.get(); note && note->activeSelf() != (refusedCar_ != 0))
        note->SetActive(refusedCar_ != 0);
    CarStatus = car;
}

void Garage::onswitchCarnextfunction() {
    if (Carcounter < 0 || Carcounter > kCarCount - 2) return;
    ++Carcounter;
    engine::Debug::Log("Next counter" + std::to_string(Carcounter));
}

void Garage::onswitchCarbackfunction() {
    if (Carcounter < 1 || Carcounter > kCarCount - 1) return;
    --Carcounter;
    engine::Debug::Log("Back counter" + std::to_string(Carcounter));
}

void Garage::buy(int car) {
    // A tap the balance cannot pay for says so (until another car is shown) rather than doing nothing.
    refusedCar_ = car;
    progress::purchase(keys::SCORE, kPrice[static_cast<size_t>(car - 1)], [&](progress::Sale& sale) {
        showBalance(sale.chargeBalance());
        setActive(entry(Carbuy, car - 2), false);
        if (engine::Button* next = Next1.get()) next->interactable = true;
        engine::Prefs::SetInt(keys::Car, car);
        sale.markOwned(keys::carOwned(car));
        refusedCar_ = 0;
    });
    setActive(notEnough.get(), refusedCar_ != 0);
}

void Garage::showBalance(int balance) {
    if (engine::Text* text = totalscore.get()) text->text = std::to_string(balance);
}

void Garage::Carbuy2() { buy(2); }
void Garage::Carbuy3() { buy(3); }
void Garage::Carbuy4() { buy(4); }
void Garage::Carbuy5() { buy(5); }
void Garage::Carbuy6() { buy(6); }

void Garage::next() { world().loadScene("LevelSelection"); }
void Garage::GarageBackbtnFn() { world().loadScene("Mainmenu"); }
void Garage::openOtherGame(int index) { menus::openListedPage(otherGamesUrls, index, "Garage"); }

void Garage::reflect(engine::TypeBuilder<Garage>& t) {
    t.field("Cars", &Garage::Cars).required();
    t.field("Carbuy", &Garage::Carbuy).required();
    t.field("Next1", &Garage::Next1).required();
    t.field("totalscore", &Garage::totalscore).required();
    t.field("notEnough", &Garage::notEnough);
    t.field("otherGamesUrls", &Garage::otherGamesUrls);
    t.method("onswitchCarnextfunction", &Garage::onswitchCarnextfunction);
    t.method("onswitchCarbackfunction", &Garage::onswitchCarbackfunction);
    t.method("Carbuy2", &Garage::Carbuy2);
    t.method("Carbuy3", &Garage::Carbuy3);
    t.method("Carbuy4", &Garage::Carbuy4);
    t.method("Carbuy5", &Garage::Carbuy5);
    t.method("Carbuy6", &Garage::Carbuy6);
    t.method("next", &Garage::next);
    t.method("GarageBackbtnFn", &Garage::GarageBackbtnFn);
    t.method("openOtherGame", &Garage::openOtherGame);
    t.staticField("Carcounter", &Garage::Carcounter);
    t.staticField("CarStatus", &Garage::CarStatus);
}
