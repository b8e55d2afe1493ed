/*
 * Drives the vehicle screen around one index, items: Start reads it from the store, Next and Prev
 * move it, showVehicle turns it into the visible model, and Select writes it back. Update polls
 * the store each frame for the balance and for ownership of vehicle 1, so a purchase or a reward
 * needs no refresh call. Buy1 either completes the sale or opens the offer panel, which leads on
 * to the rewarded video.
 */
#include "menus/BikeSelection.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/prefs.h"
#include "services/AdsIntegration.h"
#include "shared/progress_keys.h"

namespace {
// Passed to loadScene as scene numbers, so a change in the scene numbering must be made here too.
constexpr int kMainMenu = 1;
constexpr int kLevelSelection = 3;

// An empty reference is skipped, so callers need no null checks of their own.
void setActive(const engine::Ref<engine::GameObject>& ref, bool on) {
    if (engine::GameObject* o = ref.get()) o->SetActive(on);
}
} // namespace

void BikeSelection::Start() {
    if (AdsIntegration* ads = AdsIntegration::Instance()) ads->RemoveAdmobNative();
    bikeInstance = this;
    AdsIntegration::rewardedVideoScreen = engine::Ref<engine::Component>(this);
    for (const auto& v : vehicles) setActive(v, false);
    items = engine::Prefs::GetInt(keys::vehicles, 0);
    const int count = static_cast<int>(vehicles.size());
    // With two models, a stored 5 is logged and vehicle 0 is shown. The stored value itself stays
    // 5 until Select overwrites it.
    if (items < 0 || items >= count) {
        // A stored choice this screen has no model for (or no models at all): show the vehicle
        // that is always owned rather than nothing.
        engine::Debug::LogError("BikeSelection: stored vehicle " + std::to_string(items) + " is not one of the " +
                                std::to_string(count) + " vehicles; showing vehicle 0");
        items = 0;
    }
    showVehicle();
    if (AdsIntegration* ads = AdsIntegration::Instance()) ads->ShowAdmobBannerTopLeft();
}

void BikeSelection::Update() {
    if (engine::Text* text = coinText.get()) text->text = std::to_string(engine::Prefs::GetInt(keys::coin, 0));
    if (items == 0) {
        setActive(selection, true);
        setActive(buy1, false);
    }
    if (items == 1) {
        // Only a stored 1 counts as owned; an absent key reads 0 and brings up the buy button.
        const bool owned = engine::Prefs::GetInt(keys::vehicle1, 0) == 1;
        setActive(selection, owned);
        setActive(buy1, !owned);
    }
    // Any other index keeps the buttons as they are.
}

// Hiding every model first leaves at most one visible. The range test also covers an empty list,
// where Start still sets items to 0.
void BikeSelection::showVehicle() {
    for (const auto& v : vehicles) setActive(v, false);
    if (items >= 0 && items < static_cast<int>(vehicles.size())) setActive(vehicles[static_cast<size_t>(items)], true);
}

void BikeSelection::Next() {
    const int count = static_cast<int>(vehicles.size());
    if (count == 0) return;
    // Wraps past the end: with two vehicles, 0 goes to 1 and 1 goes to 0. A negative index
    // restarts at 0.
    items = items + 1 >= count || items < 0 ? 0 : items + 1;
    showVehicle();
}

void BikeSelection::Prev() {
    const int count = static_cast<int>(vehicles.size());
    if (count == 0) return;
    // Wraps the other way: with two vehicles, 0 gives -1 and so becomes 1. An index past the end
    // also lands on the last vehicle.
    items = items - 1 < 0 || items >= count ? count - 1 : items - 1;
    showVehicle();
}

void BikeSelection::Select() {
    if (AdsIntegration* ads = AdsIntegration::Instance()) ads->RemoveBanners();
    world().loadScene(kLevelSelection);
    // The load happens at the start of the next frame, so the choice is stored before the level
    // selection (and later the level) reads it.
    engine::Prefs::SetInt(keys::vehicles, items);
}

// Leaves without storing items, so browsing alone does not change the chosen vehicle.
void BikeSelection::Back() {
    if (AdsIntegration* ads = AdsIntegration::Instance()) ads->RemoveBanners();
    world().loadScene(kMainMenu);
}

void BikeSelection::Buy1() {
    const bool bought = progress::purchase(keys::coin, kVehiclePrice, [&](progress::Sale& sale) {
        sale.markOwned(keys::vehicle1);
        sale.chargeBalance();
        // Swaps the buttons within the tap; Update derives the same pair from keys::vehicle1 on
        // later frames.
        setActive(selection, true);
        setActive(buy1, false);
    });
    if (!bought) showRewardedVideoPanel();
}

void BikeSelection::showRewardedVideoPanel() { setActive(rewardedVideoPanel, true); }

// Only requests the video; the offer panel stays up until removeVideoPanel runs.
void BikeSelection::showRewardedVideo() {
    if (AdsIntegration* ads = AdsIntegration::Instance()) ads->ShowVantaRewardedAd();
}

void BikeSelection::removeVideoPanel() { setActive(rewardedVideoPanel, false); }
void BikeSelection::showNoVideoPanel() { setActive(noVideoPanel, true); }
void BikeSelection::noVideo() { setActive(noVideoPanel, false); }

// The names are plain strings, so renaming a member leaves its registered name unchanged.
void BikeSelection::reflect(engine::TypeBuilder<BikeSelection>& t) {
    t.field("vehicles", &BikeSelection::vehicles).required();
    t.field("items", &BikeSelection::items);
    t.field("coinText", &BikeSelection::coinText).required();
    t.field("selection", &BikeSelection::selection).required();
    t.field("buy1", &BikeSelection::buy1).required();
    t.field("rewardedVideoPanel", &BikeSelection::rewardedVideoPanel).required();
    t.field("noVideoPanel", &BikeSelection::noVideoPanel).required();
    t.method("Next", &BikeSelection::Next);
    t.method("Prev", &BikeSelection::Prev);
    t.method("Select", &BikeSelection::Select);
    t.method("Back", &BikeSelection::Back);
    t.method("Buy1", &BikeSelection::Buy1);
    t.method("showRewardedVideoPanel", &BikeSelection::showRewardedVideoPanel);
    t.method("showRewardedVideo", &BikeSelection::showRewardedVideo);
    t.method("removeVideoPanel", &BikeSelection::removeVideoPanel);
    t.method("showNoVideoPanel", &BikeSelection::showNoVideoPanel);
    t.method("noVideo", &BikeSelection::noVideo);
    t.staticField("bikeInstance", &BikeSelection::bikeInstance);
}
