#pragma once
// The GL entry points: libepoxy's OpenGL 3.3 core on the desktop, emscripten's OpenGL ES 3.0
// (WebGL 2) in the browser. The renderer's code is the same for both.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// After gl3.h, which defines the types it uses: GL_EXT_texture_filter_anisotropic's names.
#include <GLES2/gl2ext.h>

#include <cstring>

/// Whether the context offers `name` (the one helper of libepoxy's the renderer uses).
inline bool epoxy_has_gl_extension(const char* name) {
    GLint n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (GLint i = 0; i < n; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && std::strcmp(e, name) == 0) return true;
    }
    return false;
}
#else
#include <epoxy/gl.h>
#endif
