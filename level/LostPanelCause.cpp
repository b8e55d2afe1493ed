/*
 * Looks up the sentence for the recorded loss cause each time the panel's text is enabled, and
 * leaves the label as it is when there is none.
 */
#include "level/LostPanelCause.h"

#include "engine/core/game_object.h"
#include "engine/ui/text.h"

std::string_view LostPanelCause::message(LossCause why) {
    switch (why) {
    case LossCause::None: return {};
    case LossCause::TimeUp: return "Out of time! Find a faster way next time.";
    case LossCause::Crash: return "You crashed! Keep clear of walls, barriers and traffic.";
    case LossCause::Hazard: return "A hazard hit the skybus. Watch the road!";
    case LossCause::Nurses: return "You ran into the nurses! Wait for them to board.";
    }
    // Reached when `cause` holds a number outside the enum, say 7 set as a plain int; the empty
    // view makes OnEnable return early.
    return {};
}

void LostPanelCause::OnEnable() {
    const std::string_view line = message(static_cast<LossCause>(cause));
    if (line.empty()) return;
    if (engine::Text* text = gameObject().GetComponent<engine::Text>()) text->text.assign(line);
}

void LostPanelCause::reflect(engine::TypeBuilder<LostPanelCause>& t) { t.staticField("cause", &LostPanelCause::cause); }
