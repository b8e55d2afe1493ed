#pragma once
// Keyboard bindings: which key drives which named control. Device code (the window loop) reports
// keys by their SDL key name ("W", "Up", "Space", "Escape", "F"); this table turns them into
// Input writes, so keyboard play and the on-screen controls drive the same names.
//
// A binding is one of:
//   button  holds a touch button while the key is down ("Gas", "Brake", ...)
//   axis    sets a named axis ("Horizontal") to `value` while the key is down; when several keys
//           of one axis are held, the one pressed last wins, and releasing it falls back to the
//           other
//   click   on key down taps the first active, enabled, interactable Button found on an active
//           object of one of `targets` (object names, tried in order): the fly, car and pause
//           buttons of a level
//
// The defaults are listed in defaults(); a settings file in the save folder replaces single keys:
//   {"keys": {"W": "Gas", "Up": {"button": "Gas"}, "Q": {"axis": "Horizontal", "value": -1},
//             "F": {"click": ["flyButton"]}, "Space": null}}
// (a string is a button; null unbinds the key). Key names are compared without regard to case.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace engine {

class Input;

class KeyBindings {
public:
    enum class Kind { Button, Axis, Click };
    struct Binding {
        std::string key; ///< SDL key name
        Kind kind = Kind::Button;
        std::string control;              ///< Button: touch button name; Axis: named axis
        float value = 0;                  ///< Axis: value while held
        std::vector<std::string> targets; ///< Click: object names
    };

    /// W/Up "Gas", S/Down "Reverse", A/Left "Left", D/Right "Right", Space "Brake" (plus the
    /// "Horizontal"/"Vertical" axes on the same keys, for the flight controls); F taps the fly
    /// button, C the car button, Escape and P the first of pauseKeyTargets() that answers.
    static KeyBindings defaults();

    /// What the pause key (and a controller's Start) taps, the first button that answers: the
    /// controls card's OK, the settings card's OK (closing the card), the pause panel's resume (so the key that paused
    /// resumes too), then the pause button.
    static const std::vector<std::string>& pauseKeyTargets();

    /// Reads overrides from a settings file (see above). A missing file is not an error. A file
    /// that is not such an object changes nothing; an entry naming no key, control or axis we
    /// know is left out and the rest apply. Returns false when anything was wrong, with one line
    /// per problem in `error` (naming the file, the entry and what is allowed).
    bool loadFile(const std::filesystem::path& file, std::string& error);

    /// A key went down or up. Returns true when a binding used it.
    bool keyChanged(std::string_view keyName, bool down, Input& input, World& world);
    /// Lets go of every held key (focus lost).
    void releaseAll(Input& input);
    /// Tells `input` what the keys are called: the first key bound to each control or button
    /// names it ("Gas" is W, the fly button F), for hints and cards that name keys.
    void nameKeys(Input& input) const;

    const std::vector<Binding>& bindings() const { return bindings_; }
    void set(Binding b);
    void unbind(std::string_view key);

private:
    struct Held {
        Binding binding; // a copy: the table may change while a key is held
    };
    void applyAxis(Input& input, const std::string& axis);

    std::vector<Binding> bindings_;
    std::vector<Held> held_; // keys held, in press order
};

} // namespace engine
