#pragma once
// The 3D renderer: draws the active camera's view of a world (forward shading). The sun (the
// brightest enabled directional light) lights the scene and casts a shadow map; up to
// kMaxPointLights point lights nearest the view add to it; ambient light comes from the sky
// and the ground (RenderSettings). The sky is a gradient with a sun disk; fog fades distant
// surfaces into the horizon colour. See docs/rendering.md.
//
// It reads only what FxScene lists (no scan of the world's objects) and reuses its buffers, so
// after the first frames it does not allocate. Call from the thread that owns the GL context.
//
// Shadows follow the sun's own switch and the player's setting (Light::castsShadows): with
// either off there is no shadow pass and no shadow lookup in the lit shader.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/fx/draw_list.h"
#include "engine/fx/fx_scene.h"
#include "engine/render/gl_util.h"

namespace engine {
class Light;
class MeshRenderer;
} // namespace engine

namespace engine::render {

struct Target {
    GLuint framebuffer = 0;    ///< 0: the window
    int width = 1, height = 1; ///< pixels
};

struct FrameStats {
    int draws = 0;       ///< mesh draw calls in the view (each an instanced batch)
    int shadowDraws = 0; ///< mesh draw calls into the shadow map
    int culled = 0;      ///< renderers outside the view or smaller than a pixel
    int objects = 0;     ///< renderers drawn in the view
    long triangles = 0;  ///< triangles drawn in the view
    long shadowTriangles = 0;
    bool shadowReused = false;         ///< nothing casting moved: last frame's shadow map was kept
    int shadowMapSize = 0;             ///< texels a side of the shadow map drawn from (0: no shadows)
    int viewWidth = 0, viewHeight = 0; ///< pixels the 3D view was drawn at (then scaled to the target)
    int billboards = 0;
    int lines = 0;
    double listSeconds = 0; ///< CPU time of building the frame's draw and shadow lists
};

class Renderer {
public:
    static constexpr int kMaxPointLights = 8;
    static constexpr float kShadowDistance = 70; ///< m around the view that gets shadows

    /// The most pixels the 3D view is drawn at; a larger target gets the view drawn smaller and
    /// scaled up to it (the UI, drawn after, stays sharp). init() sets it for the GL at hand.
    long maxViewPixels = kGpuViewPixels;
    static constexpr long kGpuViewPixels = 2560L * 1440;
    /// On a CPU rasteriser, where every pixel's shading is paid on the CPU: as many as a
    /// 1280 x 720 view (a wide phone's 2400 x 1080 is drawn at 1431 x 643).
    static constexpr long kSoftwareViewPixels = 1280L * 720;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Compiles the shaders and makes the shadow map. False with a message when GL lacks
    /// something (the caller then runs without a picture).
    bool init(std::string& error);
    /// The first half of a frame: the camera's view culled and batched and the sun's shadow map
    /// drawn. Nothing reaches `target` yet, so a caller may show the frame before in between,
    /// while the GL draws the map; on a CPU rasteriser the map is one the frame before does not
    /// read, so the GL need not finish that frame first.
    void prepare(World& world, const Target& target);
    /// Draws the world's active camera view into `target` (prepared first unless prepare() was
    /// called for this frame); without a camera clears it dark.
    void render(World& world, const Target& target);

    bool showDebugLines = false; ///< draws FxScene's debug lines over the view
    /// The GL rasterises on the CPU (known once init() has run): its swap waits for the whole
    /// picture, where a GPU's driver queues the frame and returns.
    bool softwareRasteriser() const { return software_; }
    const FrameStats& stats() const { return stats_; }
    GpuCache& cache() { return cache_; }

private:
    struct Frame; // per-frame values shared by the passes
    /// The second half of a frame: the view drawn from what prepare() left in frame_.
    void drawPrepared();

    void pickLights(FxScene& fx, Frame& f);
    void shadowPass(Frame& f);
    void opaquePass(const Frame& f);
    void skyPass(const Frame& f);
    void transparentPass(const Frame& f);
    void billboardPass(FxScene& fx, const Frame& f);
    void linePass(FxScene& fx, const Frame& f);
    /// Uploads a pass's instances into `vbo` (growing it when they do not fit).
    void uploadInstances(GLuint vbo, size_t& capacity, const std::vector<DrawInstance>& instances);
    /// One instanced draw of a batch whose instances are in `vbo`; `attributes` instance vec4s
    /// (4: the transform only, 8: everything the lit shader reads).
    void drawBatch(const DrawBatch& b, GLuint vbo, int attributes);
    void drawBatches(const std::vector<DrawBatch>& batches, const Frame& f); ///< lit, from the view's instances
    void setFrameUniforms(const Frame& f);
    /// Makes the shadow map `size` texels a side (when it is not already).
    bool ensureShadowMap(int size);
    /// Makes the offscreen view target `width` x `height` (when it is not already).
    bool ensureViewTarget(int width, int height);
    /// Draws the offscreen view (viewColor_) scaled up over the whole of `target`.
    void presentView(const Target& target);
    /// The lit variant for a batch (point lights where they reach it, the sun's shadow if on).
    int litVariant(const DrawBatch& b, const Frame& f) const;
    /// What the shadow map's content depends on: the light's box and every caster's mesh and
    /// transform.
    static uint64_t shadowKey(const Mat4& lightViewProj, const std::vector<DrawBatch>& batches,
                              const std::vector<DrawInstance>& instances);

    GpuCache cache_;
    static constexpr int kLitVariants = 4; // shaders::kLitVariantDefines
    Program lit_[kLitVariants], depth_, sky_, sprite_, line_, present_;
    struct LitLocs {
        GLint viewProj, lightViewProj, tex, sunDir, sunColor, shadowMap, shadowTexel, ambSky, ambGround, camPos,
            fogColor, fog, exposure, pointCount, pointPos, pointColor;
    } litLoc_[kLitVariants]{};
    GLint depthViewProj_ = -1;
    struct SkyLocs {
        GLint invViewProj, camPos, sky, horizon, ground, sunDir, sunColor, sunDisk;
    } skyLoc_{};
    GLint spriteViewProj_ = -1, spriteTex_ = -1, spriteCamPos_ = -1, spriteFogColor_ = -1, spriteFog_ = -1;
    GLint lineViewProj_ = -1;

    // The sun's shadow maps: one on a GPU; on a CPU rasteriser two in turn, so a frame's map is
    // drawn while the GL still draws the frame before from the other.
    static constexpr int kMaxShadowMaps = 2;
    struct ShadowMap {
        GLuint fbo = 0, texture = 0;
        uint64_t key = 0;   // shadowKey of what the map holds
        bool valid = false; // the map holds a drawn frame
    } shadowMaps_[kMaxShadowMaps];
    int shadowMapCount_ = 1;
    int shadowCurrent_ = 0;                              // the map the view reads
    int shadowSize_ = 0;                                 // texels a side of every map
    GLuint viewFbo_ = 0, viewColor_ = 0, viewDepth_ = 0; // colour: a texture, depth: a renderbuffer
    GLint presentView_ = -1;
    int viewTargetWidth_ = 0, viewTargetHeight_ = 0;
    GLuint skyVao_ = 0;
    GLuint spriteVao_ = 0, spriteVbo_ = 0, spriteIbo_ = 0;
    size_t spriteCapacity_ = 0; // quads the sprite buffers hold
    GLuint lineVao_ = 0, lineVbo_ = 0;
    size_t lineCapacity_ = 0;

    GLuint instanceVbo_ = 0, shadowInstanceVbo_ = 0;
    size_t instanceCapacity_ = 0, shadowInstanceCapacity_ = 0; // instances the buffers hold
    DrawList list_;                                            // this frame's batches
    std::vector<Billboard> billboards_;
    struct SpriteVertex {
        Vec3 pos;
        Vec2 uv;
        Vec4 color;
    };
    std::vector<SpriteVertex> spriteVerts_;
    struct LineVertex {
        Vec3 pos;
        Vec4 color;
    };
    std::vector<LineVertex> lineVerts_;
    FrameStats stats_;
    std::unique_ptr<Frame> frame_; // what prepare() left for drawPrepared()
    bool prepared_ = false;        // frame_ holds a frame not drawn yet
    bool ready_ = false;
    bool software_ = false;
};

} // namespace engine::render
