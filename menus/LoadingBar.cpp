/*
 * Adds up scaled frame time and, on start and again every frame, sets the image's fill to the
 * smaller of two shares: time waited and data arrived.
 */
#include "menus/LoadingBar.h"

#include <algorithm>

#include "engine/core/content.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"

void LoadingBar::Start() {
    elapsed_ = 0;
    if (engine::Image* bar = gameObject().GetComponent<engine::Image>()) bar->type = engine::ImageType::Filled;
    show();
}

void LoadingBar::Update() {
    elapsed_ += engine::Time::deltaTime();
    show();
}

void LoadingBar::show() {
    if (engine::Image* bar = gameObject().GetComponent<engine::Image>()) {
        // With seconds at 6, 3 s waited gives 0.5; zero or negative seconds count as fully waited,
        // so nothing is divided by them.
        const float waited = seconds > 0 ? std::clamp(elapsed_ / seconds, 0.0f, 1.0f) : 1.0f;
        bar->fillAmount = std::min(waited, engine::Content::arrived());
    }
}

void LoadingBar::reflect(engine::TypeBuilder<LoadingBar>& t) { t.field("seconds", &LoadingBar::seconds); }
