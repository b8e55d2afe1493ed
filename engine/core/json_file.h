#pragma once
// Reading files for the loaders: one clear LoadError for a missing, unreadable or vanishing file,
// a directory, FIFO or device where a file belongs, bad JSON or nesting deeper than the loaders
// accept (copying a deeper tree would recurse too far).

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

inline constexpr int kMaxJsonDepth = 64;
inline constexpr std::size_t kMaxFileBytes = 64u << 20; ///< far beyond any scene, list or recording

/// The whole of a regular file. Never blocks on a FIFO and never throws anything but LoadError.
std::string readFileText(const std::filesystem::path& file, std::size_t maxBytes = kMaxFileBytes);
nlohmann::json readJsonFile(const std::filesystem::path& file);
/// `name` appears in messages.
nlohmann::json parseJson(std::string_view text, const std::string& name);

} // namespace engine
