#pragma once
// How much of the game's data is here to be read. A desktop build has all of it with the program.
// The browser starts the game on a small first part (the loading screens and what they draw), so
// a phone shows the loading screen within seconds; the rest arrives while it shows. Scenes other
// than the loading screens are entered only once everything has arrived: the loading screens wait
// for it (menus/LoadingScript, menus/Loadingscript_alt) and their bar never runs ahead of it.

#include <functional>

namespace engine {

class Content {
public:
    /// The share of the game's data that has arrived, from 0 to 1. 1 means every file can be read.
    static float arrived();
    static bool complete() { return arrived() >= 1; }
    /// Where the share comes from (the browser page's download). None (the default): all is here.
    static void setSource(std::function<float()> source);
};

} // namespace engine
