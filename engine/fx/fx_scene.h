#pragma once
// What a renderer draws, kept up to date by the components themselves: each camera, light,
// mesh renderer, render-settings and billboard source adds itself when it becomes enabled on an
// active object (OnEnable) and leaves when it stops (OnDisable). A renderer walks these lists
// and never scans the world's objects.
//
// Billboards are the hook for particle effects: a particle component implements
// BillboardSource and calls addBillboards(this) / removeBillboards(this) from OnEnable /
// OnDisable; each frame the renderer asks every source for its sprites.
//
// Debug lines (roads, rays) are collected here too, for the renderer's overlay toggle; they
// are dropped at the end of each frame unless given a duration, so a headless run never piles
// them up.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class RenderSettings;

struct Billboard {
    Vec3 position{0};   ///< world centre
    float size = 1;     ///< world width and height
    float rotation = 0; ///< degrees about the view axis
    Color color{1, 1, 1, 1};
};

class BillboardSource {
public:
    virtual ~BillboardSource() = default;
    /// Appends this frame's sprites to `out` (do not clear it; do not allocate per sprite).
    virtual void collectBillboards(std::vector<Billboard>& out) const = 0;
    /// Texture name of the sprites ("particle" when empty).
    virtual const std::string& billboardTexture() const = 0;
    /// Added to what lies behind (fire, sparks) rather than blended over it (smoke, dust).
    virtual bool billboardAdditive() const { return false; }
};

struct DebugLine {
    Vec3 from{0}, to{0};
    Color color{1, 1, 1, 1};
    double until = 0; ///< unscaled time after which it goes (0: this frame only)
};

class FxScene : public WorldService {
public:
    /// The FX lists of the current world (null without one).
    static FxScene* get();

    void addCamera(Camera* c);
    void removeCamera(Camera* c);
    void addLight(Light* l);
    void removeLight(Light* l);
    void addRenderer(MeshRenderer* r);
    void removeRenderer(MeshRenderer* r);
    void addSettings(RenderSettings* s);
    void removeSettings(RenderSettings* s);
    void addBillboards(const BillboardSource* s);
    void removeBillboards(const BillboardSource* s);

    /// In the order they became enabled (cameras and settings matter: see activeCamera).
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
    const std::vector<const BillboardSource*>& billboardSources() const { return billboards_; }

    /// The camera that shows the view: the enabled camera on an active object with the highest
    /// depth; among equal depths the one enabled last (switching a camera on takes the view).
    Camera* activeCamera() const;
    /// The settings enabled last, or null (then the renderer's defaults apply).
    RenderSettings* settings() const { return settings_.empty() ? nullptr : settings_.back(); }

    // --- debug lines ----------------------------------------------------------------------------
    static constexpr size_t kMaxDebugLines = 20000;
    void addLine(const Vec3& from, const Vec3& to, const Color& color, float duration);
    const std::vector<DebugLine>& debugLines() const { return lines_; }
    /// Whether someone looks at debug lines (the overlay is on); code may skip drawing otherwise.
    bool debugLinesShown() const { return showLines_; }
    void setDebugLinesShown(bool on) { showLines_ = on; }

    void onFrameEnd(World& world) override;

private:
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<RenderSettings*> settings_;
    std::vector<const BillboardSource*> billboards_;
    std::vector<DebugLine> lines_;
    bool showLines_ = false;
    double now_ = 0;
};

/// Lines for the debug overlay, from anywhere in game or engine code (no effect without an FX
/// service or while nobody shows them).
class DebugDraw {
public:
    static void line(const Vec3& from, const Vec3& to, const Color& color = {1, 1, 1, 1}, float duration = 0);
    static void ray(const Vec3& origin, const Vec3& dir, const Color& color = {1, 1, 1, 1}, float duration = 0);
    static bool shown();
};

} // namespace engine
