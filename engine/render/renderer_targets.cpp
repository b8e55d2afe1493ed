// The renderer's offscreen targets: the sun's shadow map and the smaller 3D view of a large
// window, and the step that scales that view up to the window.
#include "engine/render/renderer.h"

namespace engine::render {

namespace {

// The bound texture filtered linearly, without mipmaps, clamped at its edges.
void linearClamped() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

} // namespace

bool Renderer::ensureShadowMap(int size) {
    if (size == shadowSize_) return true;
    bool complete = true;
    for (int i = 0; i < shadowMapCount_; ++i) {
        ShadowMap& m = shadowMaps_[i];
        glBindTexture(GL_TEXTURE_2D, m.texture);
        // 16 bits a texel: over the light's 800 m deep box a step is 1.2 cm, far under the depth
        // bias and the 1.5-texel normal offset, and a CPU rasteriser writes and reads half the
        // bytes.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                     nullptr);
        linearClamped();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.texture, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        m.valid = false; // a new map holds nothing yet
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize_ = complete ? size : 0;
    return complete;
}

bool Renderer::ensureViewTarget(int width, int height) {
    if (width == viewTargetWidth_ && height == viewTargetHeight_) return true;
    glBindTexture(GL_TEXTURE_2D, viewColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    linearClamped();
    glBindRenderbuffer(GL_RENDERBUFFER, viewDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, viewFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, viewColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, viewDepth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    viewTargetWidth_ = complete ? width : 0;
    viewTargetHeight_ = complete ? height : 0;
    return complete;
}

void Renderer::presentView(const Target& target) {
    // Scaled up by a textured triangle: the rasteriser's threads share it, where a CPU GL's
    // framebuffer blit runs on one.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    present_.use();
    glUniform1i(presentView_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, viewColor_);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_DEPTH_TEST);
}

} // namespace engine::render
