#pragma once
// Materials: how a mesh's surface looks. Renderers share a material until code writes to one
// renderer's material (MeshRenderer::material()), which first gives that renderer its own copy,
// so other objects sharing the original do not change.
//
// Scene form of a material field: a name from the material table ("Road"), or an object
//   {"base": "Road", "color": [r, g, b, a], "texture": "road", "textureScale": [1, 20],
//    "textureOffset": [0, 0], "emission": [r, g, b, a], "smoothness": 0.2, "unlit": false}
// where every key is optional ("base" starts from a copy of a named material).
//
// Shader properties by name, for game code: "_MainTex" (texture offset and scale), "_Color"
// and "_EmissionColor".

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/codec.h"
#include "engine/core/math.h"
#include "engine/fx/texture.h"

namespace engine {

class Material {
public:
    std::string name;
    Color color{1, 1, 1, 1};    ///< multiplies the texture; alpha below 1 draws it see-through
    std::string texture;        ///< texture name (see texture.h); empty for a plain colour
    Vec2 textureScale{1, 1};    ///< tiling of "_MainTex"
    Vec2 textureOffset{0, 0};   ///< offset of "_MainTex", in texture widths
    Color emission{0, 0, 0, 1}; ///< added light, unaffected by shadows (lamps, lit signs)
    float smoothness = 0.2f;    ///< 0 matte .. 1 glossy highlight
    bool unlit = false;         ///< drawn in its colour, no lighting or shadows (markers, sky props)

    void SetTextureOffset(std::string_view property, const Vec2& offset);
    Vec2 GetTextureOffset(std::string_view property) const;
    void SetTextureScale(std::string_view property, const Vec2& scale);
    Vec2 GetTextureScale(std::string_view property) const;
    void SetColor(std::string_view property, const Color& c);
    Color GetColor(std::string_view property) const;
    Vec2 mainTextureOffset() const { return textureOffset; }
    void setMainTextureOffset(const Vec2& v) { textureOffset = v; }

    /// The texture to draw (resolved by name, cached until the name changes); null for none.
    const TexturePtr& textureImage() const;
    /// Drawn with blending: colour alpha below 1 or a texture with transparent pixels.
    bool transparent() const;

    // --- the table of shared materials by name ----------------------------------------------------
    /// The shared material of that name, or null. Built in: "Default", "Asphalt", "Road",
    /// "Grass", "Concrete", "Building", "Brick", "Water", "Checker", "Glass", "Metal",
    /// "Lamp" (emissive), "Marker" (unlit, see-through).
    static std::shared_ptr<Material> find(std::string_view name);
    /// Puts a shared material in the table under its name (replacing one of the same name).
    static void add(std::shared_ptr<Material> m);
    /// A material from the object form above; throws LoadError (through ctx) on bad keys.
    static std::shared_ptr<Material> fromJson(const Json& j, LoadContext& ctx);
    Json toJson() const;

private:
    mutable std::string resolvedName_;
    mutable TexturePtr resolved_;
    mutable bool resolvedOnce_ = false;
};

using MaterialPtr = std::shared_ptr<Material>;

/// The material slot of a renderer: the shared material and, once code wrote to it, the
/// renderer's own copy. Spawning a copy of an object gives the copy its own copy of an
/// instance (so the two never write into each other) and shares the shared material.
struct MaterialSlot {
    MaterialPtr shared;
    MaterialPtr instance;
};

template <>
struct Codec<MaterialSlot> {
    static void read(const Json& j, MaterialSlot& v, LoadContext& ctx);
    static void write(const MaterialSlot& v, Json& out);
    static void copy(MaterialSlot& dst, const MaterialSlot& src, const CloneMap&);
    static bool isEmpty(const MaterialSlot& v) { return !v.shared && !v.instance; }
};

} // namespace engine
