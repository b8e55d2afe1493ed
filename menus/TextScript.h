#pragma once
// The typewriter of the story scene. On start it takes the text of the UI label on its own
// object as `message`, clears the label and types the message back into it, one UTF-16 code unit
// per step: a step appends the unit (and plays `sound` once on this object's audio source when
// set), then waits one frame and `letterPause` scaled seconds. The first unit shows in the start
// frame, so an n-unit message is complete after n - 1 steps; at time scale 0 it stops.
//
// The label holds UTF-8. The first half of a surrogate pair has no UTF-8 form of its own, so its
// step shows nothing new and the step of the second half shows the whole character.
//
// `firstLineShown` turns true once the label holds the message's whole first line (everything
// before its first line break, or the whole message when it has none); the story's tap-to-skip
// waits for it, so the player has read something before a tap can end the scene.

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

class TextScript : public engine::Component {
public:
    float letterPause = 0.01f;                ///< s, extra wait after each character
    std::shared_ptr<engine::AudioClip> sound; ///< optional click, played once per character
    std::string message;                      ///< the full text, read from the label on start

    void Start() override;

    bool firstLineShown() const { return firstLineShown_; }

    static void reflect(engine::TypeBuilder<TextScript>& t);

private:
    engine::Routine TypeText();

    bool firstLineShown_ = false;
};
