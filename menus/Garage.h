#pragma once
// The alternate flow's garage: the player browses six cars one at a time, buys cars 2 to 6 with
// the garage balance "SCORE", and goes on with the car shown. Car 1 is always owned. The car
// shown reaches the alternate level manager through CarStatus.
//
// Every start resets the balance to 10000 and shows it, so each visit can spend 10000 and the
// counter always reads what can be spent.

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

class Garage : public engine::Component {
public:
    static constexpr int kCarCount = 6;

    /// Index (0 to 5) of the car shown. Survives scene loads for the run, so the garage reopens
    /// on the car browsed last; 0 (car 1) at application start.
    static inline int Carcounter = 0;
    /// Number (1 to 6) of the car shown in the garage; 0 until the garage's first frame. Survives
    /// scene loads; never stored.
    static inline int CarStatus = 0;

    std::vector<engine::Ref<engine::GameObject>> Cars;   ///< car models, cars 1 to 6 (six entries)
    std::vector<engine::Ref<engine::GameObject>> Carbuy; ///< buy buttons, cars 2 to 6 (five entries)
    engine::Ref<engine::Button> Next1;                   ///< leads on; pressable only for an owned car
    engine::Ref<engine::Text> totalscore;                ///< the balance
    /// Optional: says the balance is short, shown after a refused purchase while that car is shown.
    engine::Ref<engine::GameObject> notEnough;
    std::vector<std::string> otherGamesUrls; ///< store pages of other games, by button index

    void Start() override;
    /// Shows the car of Carcounter and updates the buy buttons and Next1.
    void Update() override;

    void onswitchCarnextfunction();
    void onswitchCarbackfunction();
    void Carbuy2();
    void Carbuy3();
    void Carbuy4();
    void Carbuy5();
    void Carbuy6();
    void next();
    void GarageBackbtnFn();
    /// Opens entry `index` of otherGamesUrls.
    void openOtherGame(int index);

    static void reflect(engine::TypeBuilder<Garage>& t);

private:
    void buy(int car);
    void showBalance(int balance);

    int refusedCar_ = 0; ///< the car whose purchase the balance could not pay, 0 for none
};
