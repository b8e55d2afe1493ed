#pragma once
// What one frame draws, worked out without touching GL: the renderers that pass the camera's
// layer mask, culled against the view (frustum, and whatever would be smaller than a pixel) and
// grouped into instanced batches. Objects that share a mesh and a texture are one draw however
// their colours, tiling, lighting flags and transforms differ: those travel per instance (objects
// that a point light reaches batch apart, since lighting them costs more). So the
// city's blocks of one material draw together, and so do every car body, lamp, tree and person.
//
// It is rebuilt every frame from FxScene's list, so what moves is drawn where it is now and what
// switches on or off (traffic lights, coins, doors) shows or goes the same frame; nothing is
// frozen into a baked buffer. Its vectors are reused, so after the first frames it does not
// allocate.
//
// Shadow casters are batched by mesh alone (depth needs no material), culled against the light's
// box, dropped when smaller than a shadow texel, and drawn with a coarser mesh where a primitive
// has one (Mesh::shadowCaster): the outline in a soft shadow map looks the same. A level flat
// surface seen from above (a lawn, a square) casts nothing when all that reaches lower than it in
// the light's box lies under it, hidden by it: filling the map with such ground is much of its
// cost on a CPU rasteriser.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Camera;
class Mesh;
class MeshRenderer;
class TextureImage;

/// Whether a sphere touches the box from `lo` to `hi`.
bool sphereTouchesBox(const Vec3& center, float radius, const Vec3& lo, const Vec3& hi);

/// One object as a batch draws it, laid out for a GPU instance buffer (five vec4 and a mat4).
struct DrawInstance {
    Mat4 model{1};
    Vec4 color{1};
    Vec4 emission{0}; ///< rgb, w: smoothness
    Vec4 uvST{1, 1, 0, 0};
    Vec4 flags{0}; ///< x: unlit, y: receives shadows
};

struct DrawBatch {
    const Mesh* mesh = nullptr;
    const TextureImage* texture = nullptr; ///< null: plain white
    bool mirrored = false;                 ///< the transforms flip handedness (front faces turn)
    bool pointLit = false;                 ///< a point light of the view reaches its objects
    uint32_t first = 0, count = 0;         ///< the range of instances
};

/// The camera's side of a frame.
struct DrawView {
    Mat4 viewProj{1};
    Vec3 camPos{0}, camForward{0, 0, 1};
    int cullingMask = -1;
    /// Pixels a 1 m radius covers at 1 m in front of the camera (projection y scale x half the
    /// target height); 0 for an orthographic view (no size culling).
    float pixelsPerMetre = 0;
    /// Objects whose radius covers fewer pixels than this are not drawn.
    float minPixels = 0.5f;
    /// Curved primitives whose radius covers fewer pixels than this draw through their coarser
    /// version (Mesh::shadowCaster), which departs from the true outline by under a pixel there.
    float coarsePixels = 24;
    /// The point lights that light the view (xyz position, w range): objects they reach are
    /// batched apart from the rest, so only those pay for point lighting.
    const Vec4* pointLights = nullptr;
    int pointLightCount = 0;

    /// The view of `camera` into a target of `width` x `height` pixels.
    static DrawView of(const Camera& camera, int width, int height);
};

struct DrawListStats {
    int culled = 0;          ///< renderers outside the view or too small to see
    int instances = 0;       ///< objects drawn in the view
    int shadowInstances = 0; ///< objects drawn into the shadow map
    long triangles = 0;      ///< in the view
    long shadowTriangles = 0;
};

class DrawList {
public:
    /// Collects, culls and batches `renderers` for a view; drops what an earlier build held.
    void build(const std::vector<MeshRenderer*>& renderers, const DrawView& view);
    /// Batches the casters among what build() collected (in view or not) for a light whose
    /// view-projection is `lightViewProj`; casters with a radius under `minRadius` metres are
    /// left out, and so are level flat ones the camera looks down on when nothing in the light's
    /// box reaches `groundOffset` metres (the receivers' shadow lookup offset) below one except
    /// under it.
    void buildShadows(const Mat4& lightViewProj, float minRadius, float groundOffset = 0);

    /// Front to back by the nearest object of each batch; objects front to back inside it.
    const std::vector<DrawBatch>& opaque() const { return opaque_; }
    /// Back to front, one batch per run of neighbours that share mesh and texture.
    const std::vector<DrawBatch>& transparent() const { return transparent_; }
    const std::vector<DrawInstance>& instances() const { return instances_; }
    /// Batches of casters (texture null, mesh possibly a coarser caster mesh).
    const std::vector<DrawBatch>& shadow() const { return shadow_; }
    const std::vector<DrawInstance>& shadowInstances() const { return shadowInstances_; }
    const DrawListStats& stats() const { return stats_; }

private:
    struct Item {
        const MeshRenderer* renderer;
        const Mesh* drawn; // the renderer's mesh, or its coarser version when small on screen
        Mat4 model;
        Vec3 center; // world bounds
        float radius;
        float viewDepth;
        Vec3 lo, hi; // world box around the bounds
        bool mirrored;
        bool visible;
        bool pointLit;
    };
    void batch(std::vector<size_t>& order, bool opaque);

    std::vector<Item> items_;
    std::vector<size_t> opaqueOrder_, transparentOrder_, shadowOrder_, inLight_;
    Vec3 camPos_{0};
    std::vector<DrawBatch> opaque_, transparent_, shadow_, runs_;
    std::vector<DrawInstance> instances_, shadowInstances_;
    DrawListStats stats_;
};

/// The six planes of a view-projection matrix (OpenGL clip space), normalised, pointing in.
void frustumPlanes(const Mat4& viewProj, Vec4 out[6]);
/// Whether a sphere lies at least partly inside the planes.
bool sphereVisible(const Vec4 planes[6], const Vec3& center, float radius);

} // namespace engine
