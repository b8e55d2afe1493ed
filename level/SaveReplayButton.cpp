/*
 * Save passes a won run to request, while answer stores its text in statics shared by all
 * instances, from which Update fills the note on a later pass.
 */
#include "level/SaveReplayButton.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "level/RunRecorder.h"

void SaveReplayButton::Save() {
    const RunRecorder* recorder = world().findObjectOfType<RunRecorder>();
    if (!recorder || !recorder->won()) return;
    if (!request) {
        answer(kNotKept);
        return;
    }
    request(recorder->run());
}

void SaveReplayButton::Start() { answered_ = false; } // an answer of an earlier level is not this one's

void SaveReplayButton::answer(std::string text) {
    answer_ = std::move(text);
    answered_ = true;
}

void SaveReplayButton::Update() {
    if (!answered_) return;
    // Cleared before note is looked up, so an answer that finds no note is dropped.
    answered_ = false;
    if (engine::Text* t = note.get()) t->text = answer_;
}

void SaveReplayButton::reflect(engine::TypeBuilder<SaveReplayButton>& t) {
    t.field("note", &SaveReplayButton::note);
    t.method("Save", &SaveReplayButton::Save);
}
