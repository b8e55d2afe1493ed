#pragma once
// Small OpenGL helpers: shader programs, and the uploads of meshes and textures. Everything
// stays within what OpenGL ES 3.0 also offers (no geometry shaders, no GL 4 calls), so a phone
// build changes the shader header line and the window layer, not this code.

#include "engine/render/gl_api.h"

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/fx/mesh.h"
#include "engine/fx/texture.h"

namespace engine::render {

/// A linked vertex + fragment program. Sources are given without the #version line.
class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// False with the compiler's message in `error` (naming `name`).
    bool build(const char* name, const std::string& vertex, const std::string& fragment, std::string& error);
    void use() const { glUseProgram(id_); }
    GLint loc(const char* uniform) const { return glGetUniformLocation(id_, uniform); }
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
};

/// What every shader starts with: its #version line (GLSL 3.30 core on the desktop, GLSL ES 3.00
/// in the browser, with the precisions ES needs). The shaders' bodies are the same for both.
const char* shaderHeader();
/// The #version line alone, for ImGui's backend.
const char* glslVersionLine();

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

/// Meshes and textures uploaded once, by id (both are immutable once made).
class GpuCache {
public:
    GpuCache() = default;
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    const GpuMesh& mesh(const Mesh& m);
    /// What a texture is drawn as, which decides its wrapping and filtering.
    enum class Use {
        Surface, ///< a mesh's material: repeats, mipmapped
        Image,   ///< a UI image: clamped at its edges, mipmapped
        Sprite,  ///< a billboard: clamped, mipmapped (see filterSprites); the last, see textures_
    };
    /// A texture object for `use`; each use of an image is a texture object of its own.
    GLuint texture(const TextureImage& t, Use use = Use::Surface);
    /// A 1 x 1 white texture, bound where a material has none.
    GLuint white();
    /// Caps the anisotropic filtering of textures uploaded from now on (1: none).
    void limitAnisotropy(float most) { anisotropyLimit_ = most; }
    /// Off: sprites uploaded from now on read one texel of the mip level nearest each pixel's
    /// size where they are drawn smaller than their image (still bilinear where larger), instead
    /// of a bilinear blend of the two levels around it: one texture read a pixel instead of
    /// eight. For a CPU rasteriser: a fire is hundreds of blended sprites, and their reads were
    /// most of what its pixels cost. The sprites are soft spots, so it shows nowhere (at most
    /// 48 of 255 on a few dozen pixels of specks one or two pixels wide).
    void filterSprites(bool on) { filterSprites_ = on; }
    void release();

private:
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GLuint> textures_[static_cast<int>(Use::Sprite) + 1]; // by Use
    GLuint white_ = 0;
    float anisotropy_ = -1; // -1: not asked yet
    float anisotropyLimit_ = 8;
    bool filterSprites_ = true;
};

/// Whether the GL renderer named `name` (GL_RENDERER) rasterises on the CPU.
bool isSoftwareRasteriser(const char* name);

} // namespace engine::render
