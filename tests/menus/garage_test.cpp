// The alternate flow's garage: the balance reset and shown at every visit, browsing at both ends,
// the purchase chain against the visit's balance, and the lead-on button following ownership.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "menu_fixture.h"
#include "menus/Garage.h"

namespace {

using namespace menus_test;

// Drives the garage through its on-screen buttons and checks the shown cars, buy buttons, balance,
// stored keys and log after each action. Browsing moves the zero-based Garage::Carcounter, while
// Garage::CarStatus and the stored "Car" number the same car from one. Purchases lower the stored
// "SCORE" and set a key such as "Car4" to 1, which in turn decides whether Canvas/Next1 can be
// pressed. The statics outlive a scene load, so a reopened garage resumes at the last car. The
// final test builds a Garage by hand instead of opening the scene.
class GarageTest : public MenuFixture {
protected:
    // The flow is picked in the constructor so that it is in place before a test body opens its
    // first scene.
    GarageTest() { useAlternateFlow(); }

    /// Which of the six car models are shown.
    std::vector<bool> carsShown() {
        std::vector<bool> shown;
        for (int k = 1; k <= 6; ++k) shown.push_back(active("Cars/C" + std::to_string(k)));
        return shown;
    }
    /// Which buy buttons (cars 2 to 6) are shown.
    std::vector<bool> buysShown() {
        std::vector<bool> shown;
        for (int k = 2; k <= 6; ++k) shown.push_back(active("Canvas/Buy" + std::to_string(k)));
        return shown;
    }
    // Builds the expected flags with one entry set; index -1 leaves them all false, meaning
    // nothing shown. Cars sit at number minus 1 and buy buttons at number minus 2, as car 1 has
    // none: car 4 is only(6, 3) and its button only(5, 2).
    static std::vector<bool> only(size_t count, int index) {
        std::vector<bool> v(count, false);
        if (index >= 0) v[static_cast<size_t>(index)] = true;
        return v;
    }
    /// Browses to car `car` with the arrow buttons, one frame per press.
    void browseTo(int car) {
        while (Garage::Carcounter + 1 < car) ASSERT_TRUE(press("Canvas/NextCar"));
        while (Garage::Carcounter + 1 > car) ASSERT_TRUE(press("Canvas/PrevCar"));
    }
};

TEST_F(GarageTest, FirstVisitShowsTheBalanceItCanSpendAndCarOne) {
    open(kSecondScreen);
    EXPECT_EQ(text("Canvas/Score"), "10000");
    EXPECT_EQ(store.GetInt("SCORE"), 10000);
    EXPECT_EQ(carsShown(), only(6, 0));
    EXPECT_EQ(buysShown(), only(5, -1));
    EXPECT_TRUE(interactable("Canvas/Next1"));
    EXPECT_EQ(Garage::CarStatus, 1);
    EXPECT_EQ(store.GetInt("Car"), 1);
}

TEST_F(GarageTest, BrowsingToAnUnownedCarShowsItsBuyButtonAndLocksTheWayOn) {
    open(kSecondScreen);
    engine::LogCapture log;
    browseTo(4);
    // Going from car 1 to car 4 takes three presses, each logging the counter after it has moved:
    // 1, 2, 3.
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].text, "Next counter1");
    EXPECT_EQ(log.lines()[2].text, "Next counter3");
    EXPECT_EQ(carsShown(), only(6, 3));
    EXPECT_EQ(buysShown(), only(5, 2));
    EXPECT_FALSE(interactable("Canvas/Next1"));
    // Browsing alone stores the car's number, even though car 4 is not owned yet.
    EXPECT_EQ(store.GetInt("Car"), 4);
    EXPECT_EQ(Garage::CarStatus, 4);

    ASSERT_TRUE(press("Canvas/Buy4"));
    // Car 4 costs 3500, so 10000 drops to 6500.
    EXPECT_EQ(store.GetInt("SCORE"), 6500);
    EXPECT_EQ(text("Canvas/Score"), "6500");
    EXPECT_EQ(buysShown(), only(5, -1));
    EXPECT_TRUE(interactable("Canvas/Next1"));
    EXPECT_EQ(store.GetInt("Car4"), 1);

    // Clearing makes the first line belong to the step back from car 4, where the counter goes
    // from 3 to 2.
    log.clear();
    browseTo(3);
    EXPECT_EQ(log.lines().at(0).text, "Back counter2");
}

TEST_F(GarageTest, PurchasesInOneVisitSpendItsTenThousandAndARefusalChangesNothing) {
    open(kSecondScreen);
    browseTo(6);
    ASSERT_TRUE(press("Canvas/Buy6"));
    // Car 6 takes 6000, leaving 4000: too little for car 5 but enough for car 3 at 2000.
    EXPECT_EQ(store.GetInt("SCORE"), 4000);
    browseTo(5);
    ASSERT_TRUE(press("Canvas/Buy5")); // 4000 < 5000: refused
    EXPECT_EQ(store.GetInt("SCORE"), 4000);
    EXPECT_EQ(text("Canvas/Score"), "4000");
    // A refusal must not even create the key.
    EXPECT_FALSE(store.HasKey("Car5"));
    EXPECT_EQ(buysShown(), only(5, 3));
    EXPECT_FALSE(interactable("Canvas/Next1"));
    browseTo(3);
    ASSERT_TRUE(press("Canvas/Buy3"));
    EXPECT_EQ(store.GetInt("SCORE"), 2000);
    EXPECT_EQ(text("Canvas/Score"), "2000");
    EXPECT_EQ(store.GetInt("Car3"), 1);
    EXPECT_EQ(store.GetInt("Car6"), 1);

    // Next visit in the same run: the balance is 10000 again and the counter says so (not the
    // 2000 left from this visit), and the garage reopens on the car browsed last, owned now.
    open(kMainMenu);
    open(kSecondScreen);
    EXPECT_EQ(text("Canvas/Score"), "10000");
    EXPECT_EQ(store.GetInt("SCORE"), 10000);
    EXPECT_EQ(carsShown(), only(6, 2));
    EXPECT_TRUE(interactable("Canvas/Next1"));
}

TEST_F(GarageTest, TheWayOnFollowsOwnershipOfTheCarShown) {
    // Ownership is written straight to the store, before the garage opens, so no balance is
    // involved.
    store.SetInt("Car2", 1);
    store.SetInt("Car5", 1);
    open(kSecondScreen);
    // car  Next1 pressable
    const std::pair<int, bool> cases[] = {{2, true}, {3, false}, {5, true}, {6, false}, {1, true}};
    for (const auto& [car, pressable] : cases) {
        SCOPED_TRACE(car);
        browseTo(car);
        EXPECT_EQ(interactable("Canvas/Next1"), pressable);
        // An owned car expects no buy button; an unowned one expects its own, so car 3 gives index
        // 1, Buy3.
        EXPECT_EQ(buysShown(), only(5, pressable ? -1 : car - 2));
        EXPECT_EQ(Garage::CarStatus, car);
    }
}

TEST_F(GarageTest, ArrowsAtTheEndsStayAndWriteNoLog) {
    open(kSecondScreen);
    engine::LogCapture log;
    ASSERT_TRUE(press("Canvas/PrevCar"));
    EXPECT_EQ(Garage::Carcounter, 0);
    browseTo(6);
    // Drops the lines logged while browsing to car 6, so only the press at the last car is judged.
    log.clear();
    ASSERT_TRUE(press("Canvas/NextCar"));
    EXPECT_EQ(Garage::Carcounter, 5);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(carsShown(), only(6, 5));
}

TEST_F(GarageTest, LeavingKeepsTheCarShownForTheLevel) {
    open(kSecondScreen);
    browseTo(4);
    // Leaving backwards does not need ownership, and CarStatus still names car 4 afterwards.
    ASSERT_TRUE(click("Canvas/Back")); // car 4 not owned
    world.step(0.02f);
    EXPECT_EQ(world.activeSceneName(), "Mainmenu");
    EXPECT_EQ(Garage::CarStatus, 4);

    // Next1 can be clicked only for an owned car, and the garage reopens on car 4.
    store.SetInt("Car4", 1);
    open(kSecondScreen);
    ASSERT_TRUE(click("Canvas/Next1"));
    world.step(0.02f);
    EXPECT_EQ(world.activeSceneName(), "LevelSelection");
    EXPECT_EQ(Garage::CarStatus, 4);
}

TEST_F(GarageTest, OtherGamesPagesOpenOnlyListedWebAndStoreAddresses) {
    open(kSecondScreen);
    engine::LogCapture log;
    ASSERT_TRUE(click("Canvas/OtherGame"));
    ASSERT_TRUE(click("Canvas/BadGame"));     // a javascript: address
    ASSERT_TRUE(click("Canvas/MissingGame")); // past the end of the list
    EXPECT_EQ(openedUrls(), std::vector<std::string>{"https://example.com/other-game"});
    // One error line for each of the two refused clicks.
    ASSERT_EQ(log.lines().size(), 2u);
    for (const auto& line : log.lines()) EXPECT_EQ(line.level, engine::LogLevel::Error);
}

TEST_F(GarageTest, ShortListsAreReportedOnceAndNeverReadPastTheirEnd) {
    engine::LogCapture log;
    engine::GameObject& car1 = world.createObject("Car1");
    engine::GameObject& buy2 = world.createObject("Buy2");
    auto* garage = world.createObject("Garage").AddComponent<Garage>();
    // One entry stands where the scene has six cars and five buy buttons, so moving past car 1
    // goes beyond both lists.
    garage->Cars = {engine::Ref<engine::GameObject>(car1)};
    garage->Carbuy = {engine::Ref<engine::GameObject>(buy2)};
    world.step(0.02f);
    EXPECT_EQ(log.lines().size(), 1u);
    // Five steps lead from car 1 to car 6; the sixth call lands on the upper end.
    for (int i = 0; i < 6; ++i) {
        garage->onswitchCarnextfunction();
        world.step(0.02f);
    }
    // Called directly because there is no button here; the purchase still completes, 10000 - 6000
    // = 4000, though neither list has an entry for car 6.
    garage->Carbuy6();
    world.step(0.02f);
    EXPECT_EQ(Garage::CarStatus, 6);
    EXPECT_FALSE(car1.activeSelf());
    EXPECT_FALSE(buy2.activeSelf());
    EXPECT_EQ(store.GetInt("SCORE"), 4000);
    EXPECT_EQ(store.GetInt("Car6"), 1);
}

} // namespace
