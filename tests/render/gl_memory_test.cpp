// What the UI and the shaders leave behind once they are in the GL: the font atlas's glyphs live
// in the GL's texture only (ImGui's CPU copies and the font files are freed), and a linked
// program keeps no shader objects. Run in this process on a GL 3.3 context of SDL's offscreen
// driver (Mesa's software GL); without one the tests skip.

#include <gtest/gtest.h>

#include <SDL.h>
#include <imgui.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl_api.h"
#include "engine/render/gl_util.h"
#include "engine/render/ui_painter.h"

namespace {

class GlMemory : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window_ = SDL_CreateWindow("gl memory", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        gl_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
        if (!gl_) GTEST_SKIP() << "no GL 3.3 context: " << SDL_GetError();
        ImGui::CreateContext();
    }
    void TearDown() override {
        if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
        if (gl_) SDL_GL_DeleteContext(gl_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
};

TEST_F(GlMemory, TheFontAtlasLivesInTheGlAloneWithEveryGlyphDrawn) {
    auto painter = std::make_unique<engine::render::UiPainter>();
    painter->loadFonts();
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;

    // Nothing of the atlas's pixels or of the fonts it was built from stays on the CPU side.
    EXPECT_EQ(atlas.TexPixelsAlpha8, nullptr);
    EXPECT_EQ(atlas.TexPixelsRGBA32, nullptr);
    EXPECT_TRUE(atlas.ConfigData.empty());
    ASSERT_TRUE(atlas.IsBuilt()) << "ImGui would refuse to start a frame";
    ASSERT_NE(painter->fontTexture(), 0u);
    EXPECT_EQ(reinterpret_cast<intptr_t>(atlas.TexID), static_cast<intptr_t>(painter->fontTexture()));

    // The texture reads as ImGui's own RGBA atlas would: white, the glyph's coverage in alpha.
    // Read through a shader, as the UI reads it (a texture's own read-back shows no swizzle).
    const int w = atlas.TexWidth, h = atlas.TexHeight;
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    {
        engine::render::Program copy;
        std::string error;
        ASSERT_TRUE(copy.build("copy",
                               "void main() { gl_Position = vec4(vec2(gl_VertexID & 1, gl_VertexID >> 1) * 4.0 - 1.0, "
                               "0, 1); }",
                               "uniform sampler2D uTex;\nout vec4 o;\n"
                               "void main() { o = texelFetch(uTex, ivec2(gl_FragCoord.xy), 0); }",
                               error))
            << error;
        GLuint target = 0, fbo = 0, vao = 0;
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, w, h);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        copy.use();
        glUniform1i(copy.loc("uTex"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, painter->fontTexture());
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteVertexArrays(1, &vao);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &target);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    size_t notWhite = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] != 255 || rgba[i + 1] != 255 || rgba[i + 2] != 255) ++notWhite;
    EXPECT_EQ(notWhite, 0u);

    // Every font's glyphs, the UI's texts' letters among them, are inked where the atlas says.
    ASSERT_GE(atlas.Fonts.Size, 6) << "regular and bold at three sizes";
    for (ImFont* font : atlas.Fonts)
        for (const char32_t* text : {U"SELECT MISSION", U"0123456789", U"éü…–"}) {
            for (const char32_t* c = text; *c; ++c) {
                const unsigned cp = static_cast<unsigned>(*c);
                const ImFontGlyph* g = font->FindGlyphNoFallback(static_cast<ImWchar>(cp));
                ASSERT_NE(g, nullptr) << "U+" << std::hex << cp << " at " << font->FontSize << " px";
                if (cp == ' ') continue;
                const int x0 = static_cast<int>(g->U0 * w), x1 = static_cast<int>(g->U1 * w);
                const int y0 = static_cast<int>(g->V0 * h), y1 = static_cast<int>(g->V1 * h);
                int inked = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) inked += rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] > 128;
                EXPECT_GT(inked, 0) << "U+" << std::hex << cp << " at " << font->FontSize << " px is blank";
            }
        }
    painter.reset();
}

TEST_F(GlMemory, ALinkedProgramKeepsNoShaderObjects) {
    engine::render::Program program;
    std::string error;
    ASSERT_TRUE(program.build("test",
                              "layout(location = 0) in vec3 aPos;\nvoid main() { gl_Position = vec4(aPos, 1); }",
                              "out vec4 o;\nvoid main() { o = vec4(1); }", error))
        << error;
    GLint attached = -1;
    glGetProgramiv(program.id(), GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 0) << "the deleted shaders stay alive, with their source and tree, as long as the program";
}

} // namespace
