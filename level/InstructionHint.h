#pragma once
// A level's instruction card (the hints of level 1), shown only while it can be acted on. The
// mission switches the card's object on and off as ever; while it is on, the card
// - stays hidden until its `control` is on screen (the landing hint waits for the DRIVE button,
//   which only flight shows), so a hint never names a button the player cannot see;
// - leaves by itself `seconds` after it first showed (0: only when the mission takes it away, as
//   the take-off hint goes when FLY is tapped), so a hint read once does not cover the view for a
//   whole flight.
// Its wording names the device in use (an InputText on its text). Hidden means its image and
// children are off; the object itself stays as the mission set it until the time is up, when the
// card switches its object off (its job is done).

#include "engine/core/registry.h"

class InstructionHint : public engine::Component {
public:
    engine::Ref<engine::GameObject> control; ///< the button the hint is about; empty: none to wait for
    float seconds = 0;                       ///< time on screen before it leaves (scaled); 0: no limit

    /// The card is on screen this frame.
    bool shown() const { return shown_; }

    void OnEnable() override;
    void Update() override;

    static void reflect(engine::TypeBuilder<InstructionHint>& t);

private:
    void show(bool on);
    float onScreen_ = 0;
    bool shown_ = true;
};
