// The shared progress rules against a fresh store: coin awards, purchases against a balance and
// the unlock-next-level rule, with the cases the menus and the level triggers run into.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/session.h"
#include "shared/progress_keys.h"
#include "tests/common/test_context.h"

namespace {

class ProgressTest : public ::testing::Test {
protected:
    game::Session session{test::headlessOptions()};
    engine::Store& store = session.store();
};

TEST_F(ProgressTest, CoinAwardsAddToTheBalance) {
    progress::awardCoins(10);
    EXPECT_EQ(store.GetInt("coin"), 10); // absent reads as 0
    for (int amount : {100, 250, 500}) progress::awardCoins(amount);
    EXPECT_EQ(store.GetInt("coin"), 860);
}

TEST_F(ProgressTest, CoinAwardsStopAtTheLargestBalanceInsteadOfWrappingNegative) {
    store.SetInt("coin", INT_MAX - 100);
    store.SetInt("ScoreToPost", INT_MAX - 100);
    progress::awardCoins(500);
    EXPECT_EQ(store.GetInt("coin"), INT_MAX);
    EXPECT_EQ(store.GetInt("ScoreToPost"), INT_MAX);
    store.SetInt("coin", INT_MAX - 100);
    progress::awardCoins(500, progress::CoinSource::Ad); // the rewarded video's 500
    EXPECT_EQ(store.GetInt("coin"), INT_MAX);
}

TEST_F(ProgressTest, TheLeaderboardScoreCountsCoinsEarnedInPlayAndNeverFalls) {
    progress::awardCoins(10);
    progress::awardCoins(250);
    progress::awardCoins(500, progress::CoinSource::Ad);
    EXPECT_EQ(store.GetInt("coin"), 760);
    EXPECT_EQ(store.GetInt("ScoreToPost"), 260) << "ad coins are no score";
    ASSERT_TRUE(progress::purchase("coin", 500, [](progress::Sale& sale) { sale.chargeBalance(); }));
    EXPECT_EQ(store.GetInt("coin"), 260);
    EXPECT_EQ(store.GetInt("ScoreToPost"), 260) << "spending does not lower the score";
}

struct PurchaseCase {
    const char* balanceKey;
    int balance; // -1: key absent
    int price;
    bool bought;
    int balanceAfter;
};

TEST_F(ProgressTest, APurchaseHappensOnlyWhenTheBalanceCoversThePrice) {
    // balance   stored  price  bought  balance after
    const PurchaseCase cases[] = {
        {"coin", -1, 500, false, 0},        {"coin", 499, 500, false, 499},     {"coin", 500, 500, true, 0},
        {"SCORE", 10000, 3500, true, 6500}, {"SCORE", 4000, 5000, false, 4000},
    };
    for (const PurchaseCase& c : cases) {
        SCOPED_TRACE(std::string(c.balanceKey) + " " + std::to_string(c.balance));
        engine::Store& s = store;
        s.DeleteAll();
        if (c.balance >= 0) s.SetInt(c.balanceKey, c.balance);
        bool completed = false;
        const bool bought = progress::purchase(c.balanceKey, c.price, [&](progress::Sale& sale) {
            completed = true;
            sale.markOwned("owned");
            sale.chargeBalance();
        });
        EXPECT_EQ(bought, c.bought);
        EXPECT_EQ(completed, c.bought);
        EXPECT_EQ(s.GetInt(c.balanceKey), c.balanceAfter);
        // A refused purchase writes nothing at all, not even the balance it read.
        EXPECT_EQ(s.HasKey(c.balanceKey), c.balance >= 0 || c.bought);
        EXPECT_EQ(s.HasKey("owned"), c.bought);
        if (c.bought) {
            EXPECT_EQ(s.GetInt("owned"), 1);
        }
    }
}

TEST_F(ProgressTest, EachScreenKeepsItsOwnWriteOrder) {
    // Vehicle selection: owned flag first, then the charge.
    store.SetInt(keys::coin, 500);
    std::vector<int> seen;
    progress::purchase(keys::coin, 500, [&](progress::Sale& sale) {
        sale.markOwned(keys::vehicle1);
        seen.push_back(store.GetInt(keys::coin));
        seen.push_back(sale.chargeBalance());
    });
    EXPECT_EQ(seen, (std::vector<int>{500, 0}));
    EXPECT_EQ(store.GetInt(keys::vehicle1), 1);

    // Garage: the charge (the balance read again), then "Car", then the owned flag.
    store.SetInt(keys::SCORE, 10000);
    int shown = -1;
    progress::purchase(keys::SCORE, 2000, [&](progress::Sale& sale) {
        store.SetInt(keys::SCORE, 7000); // changed between the test and the charge
        shown = sale.chargeBalance();
        EXPECT_EQ(sale.chargeBalance(), 5000); // charged once only
        store.SetInt(keys::Car, 3);
        EXPECT_FALSE(store.HasKey(keys::carOwned(3)));
        sale.markOwned(keys::carOwned(3));
    });
    EXPECT_EQ(shown, 5000);
    EXPECT_EQ(store.GetInt(keys::SCORE), 5000);
    EXPECT_EQ(store.GetInt("Car3"), 1);
}

TEST_F(ProgressTest, FinishingTheHighestUnlockedLevelUnlocksExactlyOneMore) {
    // First level finished on a fresh install: absent reads as 1, equals level 1, becomes 2.
    EXPECT_TRUE(progress::unlockNextLevel(keys::unlockBoxSelect, 1));
    EXPECT_EQ(store.GetInt("unlockBoxSelect"), 2);
    // Replaying a passed level changes nothing.
    EXPECT_FALSE(progress::unlockNextLevel(keys::unlockBoxSelect, 1));
    store.SetInt(keys::unlockBoxSelect, 4);
    EXPECT_FALSE(progress::unlockNextLevel(keys::unlockBoxSelect, 2));
    EXPECT_EQ(store.GetInt("unlockBoxSelect"), 4);
    EXPECT_TRUE(progress::unlockNextLevel(keys::unlockBoxSelect, 4));
    EXPECT_EQ(store.GetInt("unlockBoxSelect"), 5);
}

TEST_F(ProgressTest, TwoWritersInOneLevelRaiseTheCountOnce) {
    // The level-complete trigger and the hospital drop-off both apply the rule to level 3.
    store.SetInt(keys::unlockBoxSelect, 3);
    EXPECT_TRUE(progress::unlockNextLevel(keys::unlockBoxSelect, 3));
    EXPECT_FALSE(progress::unlockNextLevel(keys::unlockBoxSelect, 3));
    EXPECT_EQ(store.GetInt("unlockBoxSelect"), 4);
}

TEST_F(ProgressTest, EachUnlockKeyCountsOnItsOwn) {
    // Check mode with a hospital drop-off: the trigger raises the check count, the drop-off the
    // box count. The alternate flow's "level" is not its "Level".
    progress::unlockNextLevel(keys::unlockCheckSelect, 1);
    progress::unlockNextLevel(keys::unlockBoxSelect, 1);
    progress::unlockNextLevel(keys::level, 1);
    EXPECT_EQ(store.GetInt("unlockCheckSelect"), 2);
    EXPECT_EQ(store.GetInt("unlockBoxSelect"), 2);
    EXPECT_EQ(store.GetInt("level"), 2);
    EXPECT_FALSE(store.HasKey("Level"));
}

TEST(ProgressKeys, GarageOwnedFlagsCoverCarsTwoToSix) {
    EXPECT_EQ(keys::carOwned(2), "Car2");
    EXPECT_EQ(keys::carOwned(6), "Car6");
    for (int car : {1, 0, 7, -2}) EXPECT_TRUE(keys::carOwned(car).empty()) << car;
}

} // namespace
