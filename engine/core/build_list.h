#pragma once
// A build list: the ordered scenes of one screen flow. Index = build index.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct BuildList {
    struct Entry {
        std::string name;
        std::filesystem::path file; // relative to the assets root
    };
    std::string flow;
    std::vector<Entry> scenes;

    std::optional<int> indexOf(std::string_view name) const {
        for (size_t i = 0; i < scenes.size(); ++i)
            if (scenes[i].name == name) return static_cast<int>(i);
        return std::nullopt;
    }
    /// Reads assets/<flow>.build.json; throws LoadError with the file named.
    static BuildList load(const std::filesystem::path& assetsRoot, const std::string& flow);
};

} // namespace engine
