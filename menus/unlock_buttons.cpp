#include "menus/unlock_buttons.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"

namespace menus {

// GCC 12 at -O3 reports impossible sizes in the inlined string concatenations below once the
// translation unit starts from the precompiled JSON header; the sizes are the strings' own.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
void unlockButtons(const std::vector<engine::Ref<engine::GameObject>>& buttons, int count, std::string_view screen,
                   std::string_view field) {
    for (size_t i = 0; i < buttons.size() && static_cast<int64_t>(i) < count; ++i) {
        engine::GameObject* obj = buttons[i].get();
        engine::Button* button = obj ? obj->GetComponent<engine::Button>() : nullptr;
        if (!button) {
            engine::Debug::LogError(std::string(screen) + ": " + std::string(field) + "[" + std::to_string(i) +
                                    "] is " + (obj ? "'" + obj->path() + "', which has no Button" : "empty") +
                                    "; that level stays locked");
            continue;
        }
        button->interactable = true;
    }
    // A locked button shows what opens it: its child "Lock", shown while it is not pressable.
    for (const auto& ref : buttons) {
        engine::GameObject* obj = ref.get();
        engine::Button* button = obj ? obj->GetComponent<engine::Button>() : nullptr;
        if (!button) continue;
        for (engine::Transform* child : obj->transform().children())
            if (child->gameObject().name() == "Lock") child->gameObject().SetActive(!button->interactable);
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace menus
