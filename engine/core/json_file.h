#pragma once
// Reading JSON files for the loaders: one clear LoadError for a missing file, bad JSON or
// nesting deeper than the loaders accept (copying a deeper tree would recurse too far).

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

inline constexpr int kMaxJsonDepth = 64;

nlohmann::json readJsonFile(const std::filesystem::path& file);
/// `name` appears in messages.
nlohmann::json parseJson(std::string_view text, const std::string& name);

} // namespace engine
