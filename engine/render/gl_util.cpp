/*
 * Compiles and links shader programs, and uploads meshes and textures to the GL the first time
 * they are asked for. GpuCache finds them again by id, textures also by use, and keeps them until
 * release(). All GL work here, including the deletes in the destructors, needs the owning context
 * to be current. An upload changes GL bindings while a cache hit changes none, so callers must
 * bind what they draw with and not rely on what a lookup left bound.
 */
#include "engine/render/gl_util.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace engine::render {

#ifdef __EMSCRIPTEN__
const char* glslVersionLine() { return "#version 300 es"; }
// GLSL ES gives fragment shaders no default precision for float, nor for sampler2DShadow, so
// shaders using them would not compile without these lines. The #version line must come first in a
// shader, which is why the bodies are given without one.
const char* shaderHeader() {
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
}
#else
const char* glslVersionLine() { return "#version 330 core"; }
const char* shaderHeader() { return "#version 330 core\n"; }
#endif

namespace {

// Returns 0 on failure with `error` filled; the GL never uses 0 as a shader's name. On success the
// caller owns the shader and must delete it.
GLuint compile(GLenum kind, const std::string& src, const char* name, std::string& error) {
    GLuint s = glCreateShader(kind);
    std::string full = std::string(shaderHeader()) + src;
    const char* text = full.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The GL reports length 0 when it has no log; the string still gets one character, so the
        // buffer is never empty.
        std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string(name) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                " shader does not compile: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

bool Program::build(const char* name, const std::string& vertex, const std::string& fragment, std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, name, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, name, error);
    if (!fs) {
        // The vertex shader already exists at this point and would leak on this early return.
        glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Attribute locations take effect only at the next link, so they are bound before it. They
    // must match the indexes in GpuCache::mesh: 0 position, 1 normal, 2 uv. mesh() supplies
    // nothing for 3.
    glBindAttribLocation(p, 0, "aPos");
    glBindAttribLocation(p, 1, "aNormal");
    glBindAttribLocation(p, 2, "aUv");
    glBindAttribLocation(p, 3, "aColor");
    glLinkProgram(p);
    // Detached, the shader objects (their source and the compiler's tree of them) go with the
    // delete; still attached, the GL would keep them as long as the program.
    glDetachShader(p, vs);
    glDetachShader(p, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetProgramInfoLog(p, len, nullptr, log.data());
        error = std::string(name) + " program does not link: " + log;
        glDeleteProgram(p);
        return false;
    }
    // The old program is replaced only after the new one has linked, so a failed rebuild leaves
    // the previous one in use.
    if (id_) glDeleteProgram(id_);
    id_ = p;
    return true;
}

GpuCache::~GpuCache() { release(); }

// Leaves the cache empty but usable: later lookups upload again, and a second call, such as the
// destructor's, finds nothing to delete. References returned by mesh() and texture names handed
// out earlier are invalid afterwards.
void GpuCache::release() {
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes_.clear();
    for (auto& table : textures_) {
        for (auto& [id, t] : table) glDeleteTextures(1, &t);
        table.clear();
    }
    if (white_) glDeleteTextures(1, &white_);
    white_ = 0;
}

// The returned reference stays valid while other meshes are added, because unordered_map does not
// move its elements when it grows; release() ends it.
const GpuMesh& GpuCache::mesh(const Mesh& m) {
    auto it = meshes_.find(m.id());
    if (it != meshes_.end()) return it->second;
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices().size() * sizeof(MeshVertex)),
                 m.vertices().data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    // The vertex array records the index buffer binding, so this must happen while g.vao is bound,
    // and the buffer must not be unbound before the vertex array is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices().size() * sizeof(uint32_t)),
                 m.indices().data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    // The last argument is a byte offset into the buffer bound to GL_ARRAY_BUFFER, which the
    // vertex array remembers for this attribute.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    // Unbound so that later index buffer binds cannot change this mesh's vertex array.
    glBindVertexArray(0);
    // The indices are uploaded as uint32_t, so draws must use GL_UNSIGNED_INT.
    g.indexCount = static_cast<GLsizei>(m.indices().size());
    return meshes_.emplace(m.id(), g).first->second;
}

// Looks for the names anywhere in the string, since drivers add details around them; case matters.
// A null name, which glGetString returns on an error, counts as not software.
bool isSoftwareRasteriser(const char* name) {
    if (!name) return false;
    const std::string_view n(name);
    for (std::string_view cpu : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (n.find(cpu) != std::string_view::npos) return true;
    return false;
}

GLuint GpuCache::texture(const TextureImage& t, Use use) {
    // Wrapping and filtering belong to the texture object, so an image used both as Surface and as
    // Image is uploaded twice, once in each table.
    auto& table = textures_[static_cast<int>(use)];
    auto it = table.find(t.id());
    if (it != table.end()) return it->second;
    // The driver is asked once, at the first upload, when a context is sure to be needed anyway. A
    // driver maximum of 16 with the limit at 8 gives 8; without the extension the value stays 0
    // and the parameter below is never set.
    if (anisotropy_ < 0) {
        anisotropy_ = 0;
        if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
            GLfloat maxA = 0;
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxA);
            anisotropy_ = std::min(maxA, anisotropyLimit_);
        }
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba().data());
    // Builds the smaller levels from the one just uploaded, so it must follow glTexImage2D; 64 x
    // 64 gives 7 levels. The minifying filters below read these levels, and without them the
    // texture would be incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    const bool oneTexel = use == Use::Sprite && !filterSprites_;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    oneTexel ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint wrap = use == Use::Surface ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (anisotropy_ > 1) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy_);
    table.emplace(t.id(), id);
    return id;
}

GLuint GpuCache::white() {
    if (white_) return white_;
    // Each channel reads as 1, so a shader that multiplies by its texture keeps its colour. With a
    // single texel, every coordinate gives the same value, whatever the wrapping.
    const uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return white_;
}

} // namespace engine::render
