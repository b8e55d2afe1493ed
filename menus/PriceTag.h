#pragma once
// A vehicle card's price line: its own text while the vehicle is for sale, "OWNED" once the
// vehicle's owned flag in the store is 1 (bought on this screen or earlier). The flag is one of
// the store's ownership keys ("vehicle1", "Car2" to "Car6"); any other name is refused with one
// error line and the price stays as the scene wrote it.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"

class PriceTag : public engine::Component {
public:
    engine::Ref<engine::Text> label; ///< the price text (required)
    std::string ownedFlag;           ///< the store key that marks the vehicle owned
    std::string ownedText = "OWNED";

    void Start() override;
    void Update() override;

    static void reflect(engine::TypeBuilder<PriceTag>& t);

private:
    std::string price_;
    bool known_ = false;
};
