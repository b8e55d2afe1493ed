#pragma once
// Opening outside pages (privacy policy, store pages) from menu buttons. The addresses are
// settings of each screen; the platform layer accepts only http://, https:// and market://
// addresses, never goes through a shell, and refuses anything else with one error line.

#include <string>
#include <string_view>
#include <vector>

namespace menus {

/// Opens `url` through the platform's open-URL service; a refused or empty address writes one
/// error line and opens nothing.
void openPage(std::string_view url);

/// Opens entry `index` of `urls` (a screen's list of other games' store pages). An index
/// outside the list writes one error line naming `screen` and opens nothing.
void openListedPage(const std::vector<std::string>& urls, int index, std::string_view screen);

} // namespace menus
