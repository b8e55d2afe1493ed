#include "app/autoplay/menus.h"
#include "menus/progress_keys.h"

namespace app::autoplay {

std::string playPrimaryMenus(engine::World& world, PlayerHands& hands, Screen& screen, int want) {
    if (engine::Button* b = screen.buttonFor("OnLevelClicked", want))
        return screen.chooseLevel(world, hands, *b, want, keys::unlockBoxSelect);
    if (engine::Button* b = screen.buttonFor("Select"); Screen::tappable(b)) {
        screen.tap(world, hands, b);
        return {};
    }
    if (engine::Button* b = screen.buttonFor("Play"); Screen::tappable(b)) screen.tap(world, hands, b);
    return {};
}

} // namespace app::autoplay
