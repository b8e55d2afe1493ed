#pragma once
// The persistent store as game code reads it: the store of the world whose frame runs.
// Without a store (a bare test world) reads give the default and writes are dropped.

#include <string_view>

namespace engine {

class Prefs {
public:
    static int GetInt(std::string_view key);
    static int GetInt(std::string_view key, int def);
    static void SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);
};

} // namespace engine
