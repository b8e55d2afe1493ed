/*
 * Keeps a table of key bindings plus a list of the bindings now held, and turns key-down and
 * key-up reports into writes to Input or taps on UI buttons. The table starts from defaults(),
 * loadFile() replaces single keys in it, and nameKeys() reads the outcome, so labels match the
 * keys only if it runs after both. keyChanged() copies matching entries into the held list on a
 * press and works from those copies on the release, so a table edited in between cannot leave a
 * control stuck. Order carries meaning in both: the earliest table entry names a control, the
 * latest held entry decides an axis.
 */
#include "engine/input/key_bindings.h"

#include <SDL_keyboard.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/json.h"
#include "engine/core/json_file.h"
#include "engine/input/input.h"
#include "engine/platform/overlays.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

bool sameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: tolower is undefined for a negative char, which a non-ASCII
               // byte in a key name can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

/// The touch buttons and named axes a key can drive: what the driving and flight controls read.
constexpr std::array<std::string_view, 5> kButtons{"Gas", "Reverse", "Left", "Right", "Brake"};
constexpr std::array<std::string_view, 5> kAxes{"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel"};

// Quotes and joins the names for error lines: Gas and Brake come out as "Gas", "Brake".
template <size_t N>
std::string listed(const std::array<std::string_view, N>& names) {
    std::string text;
    for (std::string_view n : names) text += (text.empty() ? "\"" : ", \"") + std::string(n) + "\"";
    return text;
}

/// A key name SDL reports for some key (compared without regard to case, as SDL does).
bool isKeyName(const std::string& name) { return SDL_GetKeyFromName(name.c_str()) != SDLK_UNKNOWN; }

// This helper and the two below fill Binding by position, so they depend on the order in which its
// fields are declared.
KeyBindings::Binding button(std::string key, std::string control) {
    return {std::move(key), KeyBindings::Kind::Button, std::move(control), 0, {}};
}
KeyBindings::Binding axis(std::string key, std::string name, float v) {
    return {std::move(key), KeyBindings::Kind::Axis, std::move(name), v, {}};
}
KeyBindings::Binding click(std::string key, std::vector<std::string> targets) {
    return {std::move(key), KeyBindings::Kind::Click, {}, 0, std::move(targets)};
}

} // namespace

// Entries are appended directly instead of through set(), which would first drop every entry of
// the key: the axis entry for W would then remove its "Gas" entry.
KeyBindings KeyBindings::defaults() {
    KeyBindings k;
    // W goes in before Up so that nameKeys() labels "Gas" with W; the pairs below follow the same
    // order.
    for (const char* key : {"W", "Up"}) k.bindings_.push_back(button(key, "Gas"));
    for (const char* key : {"S", "Down"}) k.bindings_.push_back(button(key, "Reverse"));
    for (const char* key : {"A", "Left"}) k.bindings_.push_back(button(key, "Left"));
    for (const char* key : {"D", "Right"}) k.bindings_.push_back(button(key, "Right"));
    k.bindings_.push_back(button("Space", "Brake"));
    k.bindings_.push_back(click("F", {"flyButton", "FlyButton"}));
    k.bindings_.push_back(click("C", {"CarButton", "carButton"}));
    for (const char* key : {"Escape", "P"}) k.bindings_.push_back(click(key, pauseKeyTargets()));
    // The same keys as named axes, which the flight controls read. They live beside the button
    // bindings under a second entry of the same key.
    k.bindings_.push_back(axis("W", "Vertical", 1));
    k.bindings_.push_back(axis("Up", "Vertical", 1));
    k.bindings_.push_back(axis("S", "Vertical", -1));
    k.bindings_.push_back(axis("Down", "Vertical", -1));
    k.bindings_.push_back(axis("A", "Horizontal", -1));
    k.bindings_.push_back(axis("Left", "Horizontal", -1));
    k.bindings_.push_back(axis("D", "Horizontal", 1));
    k.bindings_.push_back(axis("Right", "Horizontal", 1));
    return k;
}

// Walks the table from the front and lets the first entry for a control win. A key rebound by
// set() or loadFile() moves to the back, so rebinding W to "Gas" over the defaults makes Up the
// label. Axis entries name nothing.
void KeyBindings::nameKeys(Input& input) const {
    // These views point into bindings_, which stays unchanged for the length of this const call.
    std::vector<std::string_view> named;
    auto name = [&](const std::string& control, const std::string& key) {
        if (std::find(named.begin(), named.end(), control) != named.end()) return;
        named.push_back(control);
        input.setKeyLabel(control, key);
    };
    for (const Binding& b : bindings_) {
        if (b.kind == Kind::Button) name(b.control, b.key);
        else if (b.kind == Kind::Click)
            for (const std::string& target : b.targets) name(target, b.key);
    }
}

// One shared list, because keyChanged() recognises the pause key by comparing a binding's targets
// with it.
const std::vector<std::string>& KeyBindings::pauseKeyTargets() {
    static const std::vector<std::string> targets{"ControlsDoneButton", "DoneButton",  "ResumeButton",
                                                  "pauseButton",        "PauseButton", "Pause"};
    return targets;
}

// Replaces everything the key did, not just one kind: setting W to "Brake" also takes away its
// "Vertical" entry.
void KeyBindings::set(Binding b) {
    unbind(b.key);
    bindings_.push_back(std::move(b));
}

void KeyBindings::unbind(std::string_view key) {
    // Only the table changes. A key held at this moment keeps its copy in held_, and its release
    // is still handled.
    std::erase_if(bindings_, [&](const Binding& b) { return sameKey(b.key, key); });
}

bool KeyBindings::loadFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // With the error code overload a failed lookup does not throw; it counts as a missing file,
    // and the bindings and `error` stay as they were.
    if (!std::filesystem::exists(file, ec)) return true;
    auto fail = [&](const std::string& why) {
        error = file.string() + ": " + why;
        return false;
    };
    std::string text;
    try {
        text = readFileText(file);
    } catch (const LoadError& e) {
        error = e.what(); // names the file
        return false;
    }
    // Through the same characters as every other file the game reads (engine/core/json_file.cpp), so
    // the program carries one JSON parser, not two.
    const std::string_view chars(text);
    // The final false turns parse exceptions off, so bad text comes back as a discarded value,
    // tested next.
    Json doc = Json::parse(chars.begin(), chars.end(), nullptr, false);
    if (doc.is_discarded()) return fail("not valid JSON");
    if (!doc.is_object() || !doc.contains("keys") || !doc.at("keys").is_object())
        return fail("expected an object with a \"keys\" object");

    // A mistyped entry is skipped with its own line; the others still apply.
    std::vector<std::string> problems;
    // Checked entries wait here until the whole file has been read; an empty optional means unbind
    // only.
    std::vector<std::pair<std::string, std::optional<Binding>>> changes;
    for (const auto& item : doc.at("keys").items()) {
        // Named copies: lambdas below capture them (structured bindings they may not, in clang 13).
        const std::string key = item.key();
        const Json& v = item.value();
        auto skip = [&](const std::string& why) {
            problems.push_back(file.string() + ": key \"" + key + "\": " + why + "; this entry is left out");
        };
        if (key.empty()) {
            skip("an empty key name");
            continue;
        }
        if (!isKeyName(key)) {
            skip("not a key name (SDL's key names, such as \"W\", \"Up\", \"Space\", \"Left Shift\", \"Keypad 8\")");
            continue;
        }
        if (v.is_null()) {
            changes.emplace_back(key, std::nullopt);
            continue;
        }
        auto buttonNamed = [&](const std::string& control) {
            // Control names must match exactly, unlike key names: "w" is accepted as a key, but
            // "gas" is refused as a control.
            if (std::find(kButtons.begin(), kButtons.end(), control) == kButtons.end()) {
                skip("no control named \"" + control + "\" (controls: " + listed(kButtons) + ")");
                return;
            }
            changes.emplace_back(key, button(key, control));
        };
        if (v.is_string()) {
            buttonNamed(v.get<std::string>());
            continue;
        }
        if (!v.is_object()) {
            skip("expected a control name, an object or null");
            continue;
        }
        // The forms are tried in the order button, axis, click, and the first with a value of the
        // right type decides; other members are ignored.
        if (v.contains("button") && v.at("button").is_string()) {
            buttonNamed(v.at("button").get<std::string>());
        } else if (v.contains("axis") && v.at("axis").is_string()) {
            const std::string name = v.at("axis").get<std::string>();
            if (std::find(kAxes.begin(), kAxes.end(), name) == kAxes.end()) {
                skip("no axis named \"" + name + "\" (axes: " + listed(kAxes) + ")");
                continue;
            }
            float value = 1;
            if (v.contains("value")) {
                if (!v.at("value").is_number()) {
                    skip("\"value\" must be a number");
                    continue;
                }
                // A value of 5 becomes 1 and -3 becomes -1; an entry without "value" keeps the 1
                // set above.
                value =
                    static_cast<float>(std::clamp(v.at("value").get<double>(), -1.0, 1.0)); // clamped before narrowing
            }
            changes.emplace_back(key, axis(key, name, value));
        } else if (v.contains("click") && v.at("click").is_array()) {
            std::vector<std::string> targets;
            // Turns false at the first element that is not a string and stays so, which rejects
            // the whole entry. An empty list passes and gives a key that taps nothing.
            bool named = true;
            for (const auto& t : v.at("click")) {
                named = named && t.is_string();
                if (named) targets.push_back(t.get<std::string>());
            }
            if (!named) {
                skip("\"click\" must list object names");
                continue;
            }
            changes.emplace_back(key, click(key, std::move(targets)));
        } else {
            skip("expected \"button\", \"axis\" or \"click\"");
        }
    }
    // Applied in the order read, so if "w" and "W" both appear, the later one replaces the
    // earlier.
    for (auto& [key, b] : changes) {
        unbind(key);
        if (b) bindings_.push_back(std::move(*b));
    }
    error.clear();
    for (const std::string& line : problems) error += (error.empty() ? "" : "\n") + line;
    // False can also mean a partial success: the valid entries are already in the table.
    return problems.empty();
}

// Recomputes the axis from held_, so callers must update that list first. With A (-1) then D (1)
// held it writes 1; once D is removed it writes -1, and once A is gone too, 0.
void KeyBindings::applyAxis(Input& input, const std::string& name) {
    // The key of this axis pressed last decides; none held: 0.
    for (auto it = held_.rbegin(); it != held_.rend(); ++it)
        if (it->binding.kind == Kind::Axis && it->binding.control == name) {
            input.setNamedAxis(name, it->binding.value);
            return;
        }
    input.setNamedAxis(name, 0);
}

bool KeyBindings::keyChanged(std::string_view keyName, bool down, Input& input, World& world) {
    bool used = false;
    if (!down) {
        // All entries of the key leave held_ before any control is recomputed, otherwise the
        // released key would still count as holding its button or axis.
        std::vector<Binding> released;
        for (auto it = held_.begin(); it != held_.end();) {
            if (sameKey(it->binding.key, keyName)) {
                released.push_back(std::move(it->binding));
                it = held_.erase(it);
            } else {
                ++it;
            }
        }
        for (const Binding& b : released) {
            used = true;
            if (b.kind == Kind::Button) {
                // Another held key may drive the same button.
                bool still = std::any_of(held_.begin(), held_.end(), [&](const Held& h) {
                    return h.binding.kind == Kind::Button && h.binding.control == b.control;
                });
                // With W and Up both down, letting go of W writes true again, and "Gas" ends only
                // when Up is released as well.
                input.setButton(b.control, still);
            } else if (b.kind == Kind::Axis) {
                applyAxis(input, b.control);
            }
        }
        return used;
    }
    // There is no early exit, since one key can have several entries: W sets both "Gas" and
    // "Vertical".
    for (const Binding& b : bindings_) {
        if (!sameKey(b.key, keyName)) continue;
        used = true;
        // Kind and control are compared along with the key, so the "Gas" entry just added for W
        // does not block its "Vertical" entry. A repeat still returns true, as `used` is already
        // set.
        bool already = std::any_of(held_.begin(), held_.end(), [&](const Held& h) {
            return sameKey(h.binding.key, keyName) && h.binding.kind == b.kind && h.binding.control == b.control;
        });
        if (already) continue; // key repeat
        if (b.kind == Kind::Click) {
            // Recorded before the overlay check, so a repeat of the key that closed an overlay
            // does not go on to tap a button underneath.
            held_.push_back({b});
            // A full-screen overlay (an ad, the leaderboard) is the topmost thing: the pause key
            // closes it and nothing else, and no other key taps a button hidden under it.
            if (auto* overlays = world.service<PlatformOverlays>(); overlays && overlays->blocksInput()) {
                // Compares the contents of the lists, so a key bound in the settings file closes
                // overlays only if it lists exactly these targets in this order.
                if (b.targets == pauseKeyTargets()) overlays->closeTop();
                continue;
            }
            // A missing object, one without a Button or a click that returns false passes the turn
            // to the next name; the first success ends the search, so one press taps at most one
            // button.
            for (const std::string& name : b.targets) {
                GameObject* obj = world.find(name);
                Button* btn = obj ? obj->GetComponent<Button>() : nullptr;
                if (btn && UiSystem::click(*btn)) break;
            }
            continue;
        }
        // Must come before applyAxis(), which reads held_ from the back and so finds this press
        // first.
        held_.push_back({b});
        if (b.kind == Kind::Button) input.setButton(b.control, true);
        else applyAxis(input, b.control);
    }
    return used;
}

// Writes false or 0 directly, as no other held key is left to take over. The list is emptied
// first, and a key-up arriving later for one of these keys finds nothing and returns false.
void KeyBindings::releaseAll(Input& input) {
    std::vector<Held> was;
    was.swap(held_);
    for (const Held& h : was) {
        if (h.binding.kind == Kind::Button) input.setButton(h.binding.control, false);
        else if (h.binding.kind == Kind::Axis) input.setNamedAxis(h.binding.control, 0);
    }
}

} // namespace engine
