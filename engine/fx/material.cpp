/*
 * Gives materials three ways in and out: by shader property name, by table name, and as scene
 * JSON. Game code's property calls are mapped to an enum, and a name that doesn't fit the kind of
 * call is logged once and otherwise ignored. Scene loading goes through the slot codec, which
 * either shares a table entry or builds a separate material from an object, and saving reverses
 * that choice. The table holds shared pointers, so a write through one shows up in every slot that
 * holds it.
 */
#include "engine/fx/material.h"

#include <map>
#include <set>

#include "engine/core/json.h"
#include "engine/core/log.h"

namespace engine {

namespace {

enum class Prop { MainTex, Color, Emission, Unknown };

Prop propOf(std::string_view p) {
    if (p == "_MainTex") return Prop::MainTex;
    if (p == "_Color") return Prop::Color;
    if (p == "_EmissionColor") return Prop::Emission;
    return Prop::Unknown;
}

/// One error line per unknown property name and kind of use, then quiet.
void unknownProperty(std::string_view p, const char* what) {
    // The kind of use is part of the key, so "_Color" misused as a texture is stored as
    // "texture:_Color" and doesn't silence a later report of another kind.
    static std::set<std::string, std::less<>> reported;
    std::string key = std::string(what) + ":" + std::string(p);
    if (reported.count(key)) return;
    reported.insert(key);
    Debug::LogError("material has no " + std::string(what) + " property '" + std::string(p) +
                    "' (known: _MainTex, _Color, _EmissionColor)");
}

// Emission, smoothness and unlit keep the class defaults here; entries that need others set them
// before put.
MaterialPtr make(const char* name, Color color, const char* texture = "", Vec2 scale = {1, 1}) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    m->texture = texture;
    m->textureScale = scale;
    return m;
}

// Filled on the first call, so other code can use it during static initialisation. The std::less<>
// comparator lets find() search with a string_view without building a string.
std::map<std::string, MaterialPtr, std::less<>>& table() {
    static std::map<std::string, MaterialPtr, std::less<>> t = [] {
        std::map<std::string, MaterialPtr, std::less<>> m;
        // emplace keeps an existing entry, so of two built-ins with one name the first would stay;
        // add() replaces instead.
        auto put = [&m](MaterialPtr p) { m.emplace(p->name, std::move(p)); };
        put(make("Default", {0.8f, 0.8f, 0.8f, 1}));
        put(make("Asphalt", {1, 1, 1, 1}, "asphalt"));
        put(make("Road", {1, 1, 1, 1}, "road"));
        put(make("Grass", {1, 1, 1, 1}, "grass", {8, 8}));
        put(make("Concrete", {1, 1, 1, 1}, "concrete"));
        put(make("Building", {1, 1, 1, 1}, "windows"));
        put(make("Brick", {1, 1, 1, 1}, "brick"));
        put(make("Water", {1, 1, 1, 1}, "water"));
        put(make("Checker", {1, 1, 1, 1}, "checker"));
        // Alpha 0.45 is below the 0.999 limit in transparent(), so this entry is blended without
        // any texture lookup.
        auto glass = make("Glass", {0.55f, 0.75f, 0.9f, 0.45f});
        glass->smoothness = 0.9f;
        put(glass);
        auto metal = make("Metal", {0.7f, 0.72f, 0.75f, 1});
        metal->smoothness = 0.8f;
        put(metal);
        auto lamp = make("Lamp", {1, 0.95f, 0.8f, 1});
        lamp->emission = {1, 0.9f, 0.6f, 1};
        put(lamp);
        auto marker = make("Marker", {0.2f, 0.9f, 0.3f, 0.5f});
        marker->unlit = true;
        put(marker);
        return m;
    }();
    return t;
}

} // namespace

void Material::SetTextureOffset(std::string_view property, const Vec2& offset) {
    if (propOf(property) == Prop::MainTex) textureOffset = offset;
    else unknownProperty(property, "texture");
}

Vec2 Material::GetTextureOffset(std::string_view property) const {
    if (propOf(property) == Prop::MainTex) return textureOffset;
    unknownProperty(property, "texture");
    return Vec2(0);
}

void Material::SetTextureScale(std::string_view property, const Vec2& scale) {
    if (propOf(property) == Prop::MainTex) textureScale = scale;
    else unknownProperty(property, "texture");
}

Vec2 Material::GetTextureScale(std::string_view property) const {
    if (propOf(property) == Prop::MainTex) return textureScale;
    unknownProperty(property, "texture");
    // The fallback is 1, the default tiling; a scale of 0 would collapse the texture to a single
    // point.
    return Vec2(1);
}

void Material::SetColor(std::string_view property, const Color& c) {
    switch (propOf(property)) {
    case Prop::Color: color = c; break;
    case Prop::Emission: emission = c; break;
    // "_MainTex" lands here too: it is a known name, but not a colour.
    default: unknownProperty(property, "colour");
    }
}

Color Material::GetColor(std::string_view property) const {
    switch (propOf(property)) {
    case Prop::Color: return color;
    case Prop::Emission: return emission;
    default: unknownProperty(property, "colour"); return Color{0, 0, 0, 0};
    }
}

// Whatever the lookup returned, null included, is kept until the texture name differs from the one
// last resolved. Code may therefore assign `texture` directly, with no call to refresh the cache.
const TexturePtr& Material::textureImage() const {
    if (!resolvedOnce_ || resolvedName_ != texture) {
        resolvedOnce_ = true;
        resolvedName_ = texture;
        resolved_ = texture.empty() ? nullptr : TextureImage::find(texture);
    }
    return resolved_;
}

bool Material::transparent() const {
    if (color.a < 0.999f) return true;
    const TexturePtr& t = textureImage();
    return t && t->hasAlpha();
}

MaterialPtr Material::find(std::string_view name) {
    auto& t = table();
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second;
}

void Material::add(MaterialPtr m) {
    // std::move is only a cast, so m->name is still readable here. Slots already holding a
    // replaced material keep the old one.
    if (m) table()[m->name] = std::move(m);
}

MaterialPtr Material::fromJson(const Json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.fail(std::string("expected a material name or object, got ") + jsonTypeName(j));
    auto m = std::make_shared<Material>();
    if (j.contains("base")) {
        // The base is copied before the key loop, so the other keys override it wherever "base"
        // stands in the object.
        const Json& b = j.at("base");
        if (!b.is_string()) ctx.fail("material \"base\" must be a material name");
        MaterialPtr base = find(b.get<std::string>());
        if (!base) ctx.fail("unknown material " + b.dump());
        *m = *base;
    }
    // A copy of "Road" must not keep that name, since it is no longer the table's material.
    m->name.clear();
    std::string field = ctx.field;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        // Extends the path for the key being read, for example "material" to "material.color"; it
        // is built from the saved prefix so that keys don't pile up.
        ctx.field = field + "." + k;
        if (k == "base") continue;
        else if (k == "color") Codec<Color>::read(*it, m->color, ctx);
        else if (k == "texture") {
            // Null removes a texture inherited from the base, which leaving the key out would not
            // do.
            if (it->is_null()) m->texture.clear();
            else {
                Codec<std::string>::read(*it, m->texture, ctx);
                if (!TextureImage::known(m->texture)) ctx.fail("unknown texture " + it->dump());
            }
        } else if (k == "textureScale") Codec<Vec2>::read(*it, m->textureScale, ctx);
        else if (k == "textureOffset") Codec<Vec2>::read(*it, m->textureOffset, ctx);
        else if (k == "emission") Codec<Color>::read(*it, m->emission, ctx);
        else if (k == "smoothness") Codec<float>::read(*it, m->smoothness, ctx);
        else if (k == "unlit") Codec<bool>::read(*it, m->unlit, ctx);
        else
            ctx.fail("unknown material key \"" + k +
                     "\" (known: base, color, texture, textureScale, textureOffset, emission, smoothness, unlit)");
    }
    ctx.field = field;
    return m;
}

Json Material::toJson() const {
    // Every value is written out, with no name or base, so later changes to a table entry don't
    // alter the saved look. The engine:: prefix is needed because this member hides the free
    // function of the same name.
    return Json{{"color", engine::toJson(color)},
                {"texture", texture.empty() ? Json(nullptr) : Json(texture)},
                {"textureScale", engine::toJson(textureScale)},
                {"textureOffset", engine::toJson(textureOffset)},
                {"emission", engine::toJson(emission)},
                {"smoothness", smoothness},
                {"unlit", unlit}};
}

void Codec<MaterialSlot>::read(const Json& j, MaterialSlot& v, LoadContext& ctx) {
    // An old instance would take precedence over the newly read material when the slot is written,
    // so it goes first.
    v.instance.reset();
    if (j.is_null()) {
        v.shared.reset();
        return;
    }
    if (j.is_string()) {
        v.shared = Material::find(j.get<std::string>());
        if (!v.shared) ctx.fail("unknown material " + j.dump());
        return;
    }
    v.shared = Material::fromJson(j, ctx);
}

void Codec<MaterialSlot>::write(const MaterialSlot& v, Json& out) {
    const MaterialPtr& m = v.instance ? v.instance : v.shared;
    // The name is written only if the table still holds this very object. After add() replaces
    // "Road", a slot with the old one fails the pointer test and is saved in full, because its
    // name would load the new material.
    if (!m) out = nullptr;
    else if (!v.instance && !m->name.empty() && Material::find(m->name) == m) out = m->name;
    else out = m->toJson();
}

void Codec<MaterialSlot>::copy(MaterialSlot& dst, const MaterialSlot& src, const CloneMap&) {
    dst.shared = src.shared;
    // Without an instance in src, dst's previous one is cleared, so it can't hide the shared
    // material just assigned.
    dst.instance = src.instance ? std::make_shared<Material>(*src.instance) : nullptr;
}

} // namespace engine
