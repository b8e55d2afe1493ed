#pragma once
// Draws the engine's UI (canvases, images, texts, buttons, sliders, touch controls) into an
// ImGui draw list, at the rectangles the engine's layout computes. Hit-testing stays in the
// engine (UiSystem); this only paints, in the same order UiSystem hit-tests.
//
// Looks: an Image is its colour times its sprite; a Button tints its own Image darker while
// pressed and grey while not interactable; a TouchControl without an Image of its own gets a
// translucent default face (a rounded pad, or a ring with a knob that follows the finger).

#include <imgui.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/gl_util.h"

namespace engine::render {

class UiPainter {
public:
    UiPainter() = default;
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    /// Fills the current ImGui font atlas with DejaVu Sans (regular and bold, at a few sizes;
    /// the 16 px regular is the default), builds it and hands it to the GL as the UI's font
    /// texture, then frees what ImGui kept on the CPU side: the atlas's pixels and the font
    /// files it was built from (about 6 MB, which nothing reads again). Whatever the atlas held
    /// before is dropped. Call with a current GL context, after the ImGui backend has made its
    /// device objects and given its own font texture back (see app/window.cpp), before the
    /// first frame. Without the font files it keeps ImGui's built-in font (one error line).
    void loadFonts();
    /// The UI's font texture (0 before loadFonts); the atlas's TexID names it.
    GLuint fontTexture() const { return fontTexture_; }

    /// Paints every visible UI object of the world into `dl`, for a screen of `screenHeight`
    /// pixels (the UI's rectangles have their origin at the bottom left, ImGui's at the top).
    void paint(World& world, ImDrawList& dl, float screenHeight, GpuCache& cache);

private:
    void addFonts(std::vector<std::string>& files);
    void uploadFontAtlas();
    ImFont* pickFont(const std::string& name, float pixels) const;
    ImFont* regular_[3] = {nullptr, nullptr, nullptr}; // 16, 28, 56 px
    ImFont* bold_[3] = {nullptr, nullptr, nullptr};
    GLuint fontTexture_ = 0;
};

} // namespace engine::render
