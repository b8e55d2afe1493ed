#pragma once
// Textures as pixels, generated in code (the game's art is procedural) or added by code under a
// name. Like meshes they never change once made, so a renderer uploads each once (keyed by id()).
//
// Generated names: "white", "checker", "asphalt", "road" (asphalt with edge lines and a dashed
// centre line running along v), "grass", "windows" (a facade of 4 x 4 windows per tile, some
// lit), "concrete", "brick", "water", "particle" (a soft round spot, alpha falling to the edge),
// "circle" (a hard-edged disc with smooth rim, for round UI), "rounded" (a rounded rectangle).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TextureImage {
    struct Private {};

public:
    TextureImage(Private, std::string name, int width, int height, std::vector<uint8_t> rgba);

    const std::string& name() const { return name_; }
    uint64_t id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& rgba() const { return rgba_; } ///< rows bottom first, 4 bytes a pixel
    /// Whether any pixel is not fully opaque (the renderer blends such sprites).
    bool hasAlpha() const { return hasAlpha_; }

    /// Width x height pixels (each 1..4096) of RGBA; null when the sizes do not match.
    static std::shared_ptr<const TextureImage> create(std::string name, int width, int height,
                                                      std::vector<uint8_t> rgba);

    /// A table entry, else the generated texture of that name (then kept in the table); null,
    /// with one error line per name, when there is neither.
    static std::shared_ptr<const TextureImage> find(std::string_view name);
    /// Puts a texture in the table under its name (replacing one of the same name).
    static void add(std::shared_ptr<const TextureImage> tex);
    /// Whether find() would give a texture (in the table or a generated name), without making it.
    static bool known(std::string_view name);
    /// The generated texture of that name, or null (no table, no files).
    static std::shared_ptr<const TextureImage> generate(std::string_view name);

private:
    std::string name_;
    uint64_t id_;
    int width_, height_;
    std::vector<uint8_t> rgba_;
    bool hasAlpha_ = false;
};

using TexturePtr = std::shared_ptr<const TextureImage>;

} // namespace engine
