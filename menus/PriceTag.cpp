/*
 * Remembers the label's scene text on start, then picks between it and ownedText every frame from
 * the stored flag, so a purchase appears without anyone calling this component.
 */
#include "menus/PriceTag.h"

#include <array>
#include <string_view>

#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "shared/progress_keys.h"

namespace {
constexpr std::array<std::string_view, 6> kOwnershipKeys{keys::vehicle1, keys::Car2, keys::Car3,
                                                         keys::Car4,     keys::Car5, keys::Car6};
}

void PriceTag::Start() {
    if (engine::Text* t = label.get()) price_ = t->text;
    known_ = false;
    // One match is enough to keep known_ true; without a match Update returns early and the label
    // is left alone.
    for (std::string_view k : kOwnershipKeys) known_ = known_ || k == ownedFlag;
    if (!known_) engine::Debug::LogError("PriceTag: '" + ownedFlag + "' is not a vehicle's owned flag");
}

void PriceTag::Update() {
    engine::Text* t = label.get();
    if (!t || !known_) return;
    const std::string& shown = engine::Prefs::GetInt(ownedFlag, 0) == 1 ? ownedText : price_;
    // The text is set just when it differs, not every frame.
    if (t->text != shown) t->setText(shown);
}

void PriceTag::reflect(engine::TypeBuilder<PriceTag>& t) {
    t.field("label", &PriceTag::label).required();
    t.field("ownedFlag", &PriceTag::ownedFlag).required();
    t.field("ownedText", &PriceTag::ownedText);
}
