/*
 * Hands addresses to the platform layer, given directly or picked from a list by a checked index.
 */
#include "menus/page_links.h"

#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace menus {

void openPage(std::string_view url) { engine::Platform::openURL(url); }

void openListedPage(const std::vector<std::string>& urls, int index, std::string_view screen) {
    // Valid indexes run from 0 to size - 1, so an empty list refuses every index.
    if (index < 0 || static_cast<size_t>(index) >= urls.size()) {
        engine::Debug::LogError(std::string(screen) + ": no page " + std::to_string(index) +
                                " in otherGamesUrls, which holds " + std::to_string(urls.size()));
        return;
    }
    openPage(urls[static_cast<size_t>(index)]);
}

} // namespace menus
