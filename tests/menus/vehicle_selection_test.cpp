// The primary flow's vehicle selection: browsing with wrap-around, the purchase of vehicle 1 at
// exactly its price, the stored choice, the rewarded-video panels and the ad placements.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "menu_fixture.h"
#include "menus/BikeSelection.h"
#include "shared/progress_keys.h"

namespace {

using namespace menus_test;

class VehicleSelectionTest : public MenuFixture {
protected:
    /// {Bus shown, Van shown}
    std::vector<bool> shown() { return {active("Vehicles/Bus"), active("Vehicles/Van")}; }
    int items() { return obj("Selection").GetComponent<BikeSelection>()->items; }
};

TEST_F(VehicleSelectionTest, FreshInstallShowsVehicleZeroReadyToSelect) {
    addAds();
    open(kSecondScreen);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(active("Canvas/Select"));
    EXPECT_FALSE(active("Canvas/Buy"));
    EXPECT_EQ(text("Canvas/Coins"), "0");
    EXPECT_EQ(BikeSelection::bikeInstance.get(), obj("Selection").GetComponent<BikeSelection>());
    EXPECT_EQ(RecordingAds::calls, (std::vector<std::string>{"RemoveAdmobNative", "ShowAdmobBannerTopLeft"}));
}

TEST_F(VehicleSelectionTest, ArrowsWrapAroundAndTheUnownedVehicleOffersTheBuyButton) {
    open(kSecondScreen);
    struct Step {
        const char* button;
        int index;
        bool selectShown;
    };
    // arrow           shown  select visible ("vehicle1" absent)
    const Step steps[] = {
        {"Canvas/Prev", 1, false}, {"Canvas/Prev", 0, true}, {"Canvas/Next", 1, false}, {"Canvas/Next", 0, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.button) + " to " + std::to_string(s.index));
        // The select button hides on vehicle 1, so the arrows are pressed, not the select.
        ASSERT_TRUE(press(s.button));
        EXPECT_EQ(items(), s.index);
        EXPECT_EQ(shown(), (std::vector<bool>{s.index == 0, s.index == 1}));
        EXPECT_EQ(active("Canvas/Select"), s.selectShown);
        EXPECT_EQ(active("Canvas/Buy"), !s.selectShown);
    }
}

TEST_F(VehicleSelectionTest, BuyingNeedsTheWholePriceAndAShortBalanceIsOfferedFreeCoins) {
    // coins  bought (a refusal opens the free-coins offer)
    const std::pair<int, bool> cases[] = {{500, true}, {499, false}, {1200, true}};
    for (const auto& [coins, bought] : cases) {
        SCOPED_TRACE(coins);
        store.DeleteAll();
        store.SetInt("coin", coins);
        open(kSecondScreen);
        ASSERT_TRUE(press("Canvas/Next"));
        ASSERT_TRUE(press("Canvas/Buy"));
        EXPECT_EQ(store.GetInt("coin"), bought ? coins - 500 : coins);
        EXPECT_EQ(store.HasKey("vehicle1"), bought);
        EXPECT_EQ(text("Canvas/Coins"), std::to_string(bought ? coins - 500 : coins));
        EXPECT_EQ(active("Canvas/Select"), bought);
        EXPECT_EQ(active("Canvas/Buy"), !bought);
        EXPECT_EQ(active("Canvas/VideoPanel"), !bought);
    }
}

TEST_F(VehicleSelectionTest, SelectStoresTheChoiceBeforeTheLevelSelectionArrives) {
    addAds();
    store.SetInt("coin", 500);
    open(kSecondScreen);
    ASSERT_TRUE(press("Canvas/Next"));
    ASSERT_TRUE(press("Canvas/Buy"));
    ASSERT_TRUE(click("Canvas/Select"));
    EXPECT_TRUE(world.sceneLoadPending());
    EXPECT_EQ(store.GetInt("vehicles"), 1);
    EXPECT_EQ(RecordingAds::calls.back(), "RemoveBanners");
    EXPECT_EQ(sceneAfterLoad(), kLevelSelection);

    open(kSecondScreen); // the next visit starts on the chosen vehicle
    EXPECT_EQ(shown(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(active("Canvas/Select"));
}

TEST_F(VehicleSelectionTest, BackReturnsToTheMainMenu) {
    addAds();
    open(kSecondScreen);
    ASSERT_TRUE(press("Canvas/Prev"));
    ASSERT_TRUE(click("Canvas/Back"));
    EXPECT_EQ(RecordingAds::calls.back(), "RemoveBanners");
    EXPECT_EQ(sceneAfterLoad(), kMainMenu);
    EXPECT_FALSE(store.HasKey("vehicles"));
}

TEST_F(VehicleSelectionTest, RewardedVideoPanelsOpenAndCloseAsTheFacadeReports) {
    addAds();
    open(kSecondScreen);
    ASSERT_TRUE(click("Canvas/FreeCoins"));
    EXPECT_TRUE(active("Canvas/VideoPanel"));
    ASSERT_TRUE(click("Canvas/VideoPanel/Watch"));
    EXPECT_EQ(RecordingAds::calls.back(), "ShowVantaRewardedAd");

    // The facade's side of a finished video: coins, then the panel closed through bikeInstance.
    progress::awardCoins(500);
    ASSERT_TRUE(BikeSelection::bikeInstance);
    BikeSelection::bikeInstance->removeVideoPanel();
    EXPECT_FALSE(active("Canvas/VideoPanel"));
    world.step(0.02f);
    EXPECT_EQ(text("Canvas/Coins"), "500");

    // A failed video: the panel closes and the no-video notice opens until dismissed.
    ASSERT_TRUE(click("Canvas/FreeCoins"));
    BikeSelection::bikeInstance->removeVideoPanel();
    BikeSelection::bikeInstance->showNoVideoPanel();
    EXPECT_FALSE(active("Canvas/VideoPanel"));
    EXPECT_TRUE(active("Canvas/NoVideoPanel"));
    ASSERT_TRUE(click("Canvas/NoVideoPanel/Ok"));
    EXPECT_FALSE(active("Canvas/NoVideoPanel"));

    // Once the screen is gone the facade finds no screen to call back.
    open(kMainMenu);
    EXPECT_FALSE(BikeSelection::bikeInstance);
}

TEST_F(VehicleSelectionTest, AStoredChoiceWithoutAModelShowsVehicleZero) {
    for (int stored : {2, -1, 40}) {
        SCOPED_TRACE(stored);
        store.SetInt("vehicles", stored);
        engine::LogCapture log;
        open(kSecondScreen);
        EXPECT_EQ(items(), 0);
        EXPECT_EQ(shown(), (std::vector<bool>{true, false}));
        EXPECT_TRUE(active("Canvas/Select"));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
    }
}

} // namespace
