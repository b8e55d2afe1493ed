#pragma once
// The primary flow's vehicle selection: the player flips through the vehicle models, buys the
// vehicle with index 1 for 500 coins, watches a rewarded video for coins, and chooses the vehicle
// the level puts on the road ("vehicles"). The vehicle with index 0 is always owned.
//
// The ad facade calls the open screen back when a rewarded video ends (removeVideoPanel,
// showNoVideoPanel): the screen sets itself as AdsIntegration::rewardedVideoScreen as it starts.

#include <vector>

#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "services/AdsIntegration.h"

class BikeSelection : public engine::Component, public RewardedVideoScreen {
public:
    static constexpr int kVehiclePrice = 500; ///< coins for the vehicle with index 1

    /// The screen that started last; set on start and never cleared, so it reads empty once that
    /// screen is gone.
    static inline engine::Ref<BikeSelection> bikeInstance;

    std::vector<engine::Ref<engine::GameObject>> vehicles; ///< the vehicle models, in order
    int items = 0;                                         ///< index of the vehicle shown
    engine::Ref<engine::Text> coinText;                    ///< the coin balance
    engine::Ref<engine::GameObject> selection;             ///< the select button
    engine::Ref<engine::GameObject> buy1;                  ///< the buy button of vehicle 1
    engine::Ref<engine::GameObject> rewardedVideoPanel;    ///< offers a rewarded video
    engine::Ref<engine::GameObject> noVideoPanel;          ///< no video could be shown

    void Start() override;
    /// Shows the balance and swaps the select and buy buttons for the vehicle shown.
    void Update() override;

    void Next();
    void Prev();
    /// Stores the vehicle shown as the choice and opens the level selection. Ownership is not
    /// tested here: the select button is hidden while an unowned vehicle is shown.
    void Select();
    void Back();
    /// Buys vehicle 1 when the balance covers its price; a balance short of it opens the
    /// free-coins offer instead, so the tap is never lost.
    void Buy1();
    void showRewardedVideoPanel();
    void showRewardedVideo();
    void removeVideoPanel() override;
    void showNoVideoPanel() override;
    void noVideo();

    static void reflect(engine::TypeBuilder<BikeSelection>& t);

private:
    void showVehicle();
};
