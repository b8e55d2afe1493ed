/*
 * Turns a list of renderers and a view into instanced draw batches, first for the camera and then
 * for a shadow-casting light. build() works out world bounds and visibility for each renderer that
 * has a mesh and passes the layer mask, keeps the results in items_, and hands the visible indices
 * to batch(), which sorts them, merges runs and writes the instance data. buildShadows() reads
 * items_ and camPos_ as the last build() left them, so it has to come after it. A batch names its
 * instances by a range, so it means something only together with the matching instance vector.
 */
#include "engine/fx/draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/fx/camera.h"
#include "engine/fx/mesh.h"
#include "engine/fx/mesh_renderer.h"

namespace engine {

// A clip-space point is inside when x, y and z each lie between -w and w, so each plane is the
// fourth matrix row plus or minus another row. glm indexes by column first, hence m[column][row]
// in the lambda.
void frustumPlanes(const Mat4& m, Vec4 out[6]) {
    auto row = [&m](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    out[0] = r3 + r0;
    out[1] = r3 - r0;
    out[2] = r3 + r1;
    out[3] = r3 - r1;
    out[4] = r3 + r2;
    out[5] = r3 - r2;
    // Unit normals make the plane equation a distance in world units, which sphereVisible()
    // compares with a radius. The floor of 1e-6 avoids dividing by zero when a plane has no
    // normal.
    for (int i = 0; i < 6; ++i) out[i] /= std::max(glm::length(Vec3(out[i])), 1e-6f);
}

// Rejects a sphere only when it lies wholly behind a single plane. One just outside a corner of
// the frustum can still pass, so the test errs towards drawing.
bool sphereVisible(const Vec4 planes[6], const Vec3& c, float r) {
    for (int i = 0; i < 6; ++i)
        if (glm::dot(Vec3(planes[i]), c) + planes[i].w < -r) return false;
    return true;
}

bool sphereTouchesBox(const Vec3& center, float radius, const Vec3& lo, const Vec3& hi) {
    // The clamp gives the box point nearest the centre, or the centre itself when it is inside.
    // For a box from 0 to 1 and a centre at (3, 0.5, 0.5), d is (2, 0, 0): a radius of 2 fails the
    // strict comparison, 2.1 passes.
    const Vec3 d = center - glm::clamp(center, lo, hi);
    return glm::dot(d, d) < radius * radius;
}

DrawView DrawView::of(const Camera& camera, int width, int height) {
    DrawView v;
    const Mat4 proj =
        camera.projectionMatrix(static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1)));
    v.viewProj = proj * camera.viewMatrix();
    v.camPos = camera.transform().position();
    v.camForward = camera.transform().forward();
    v.cullingMask = camera.cullingMask;
    // With a 90 degree vertical field of view proj[1][1] is 1, so a target 1080 high gives 540: a
    // 1 m radius seen from 10 m covers 54 pixels. The minimum of 1 here and in the aspect ratio
    // keeps a zero-sized target from dividing by zero.
    v.pixelsPerMetre = camera.orthographic ? 0.0f : proj[1][1] * static_cast<float>(std::max(height, 1)) * 0.5f;
    return v;
}

namespace {

// The column lengths are the scales along the object's axes. Bounding spheres grow by the largest,
// so a scale of (1, 3, 1) triples the radius.
float maxScale(const Mat4& m) {
    return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

const TextureImage* textureOf(const MeshRenderer& r) { return r.drawnMaterial().textureImage().get(); }

DrawInstance instanceOf(const MeshRenderer& r, const Mat4& model) {
    const Material& m = r.drawnMaterial();
    DrawInstance d;
    d.model = model;
    d.color = Vec4(m.color.r, m.color.g, m.color.b, m.color.a);
    // Smoothness travels in the fourth component; the emission colour's own alpha is not passed
    // on.
    d.emission = Vec4(m.emission.r, m.emission.g, m.emission.b, math::clamp01(m.smoothness));
    d.uvST = Vec4(m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y);
    d.flags = Vec4(m.unlit ? 1.0f : 0.0f, r.receiveShadows ? 1.0f : 0.0f, 0, 0);
    return d;
}

long trianglesOf(const Mesh& m, uint32_t count) { return static_cast<long>(m.indices().size() / 3) * count; }

} // namespace

void DrawList::build(const std::vector<MeshRenderer*>& renderers, const DrawView& view) {
    items_.clear();
    opaqueOrder_.clear();
    transparentOrder_.clear();
    opaque_.clear();
    transparent_.clear();
    instances_.clear();
    // The shadow lists go too, since they were made from the items dropped above.
    shadow_.clear();
    shadowInstances_.clear();
    stats_ = {};
    camPos_ = view.camPos;
    Vec4 planes[6];
    frustumPlanes(view.viewProj, planes);
    for (const MeshRenderer* r : renderers) {
        if (!r->mesh) continue;
        // Layer n is bit n of the mask: layer 3 needs bit value 8. The default mask of -1 has all
        // bits set.
        if (!(view.cullingMask & (1 << r->gameObject().layer()))) continue;
        Item it;
        it.renderer = r;
        it.model = r->transform().localToWorld();
        it.center = Vec3(it.model * Vec4(r->mesh->boundsCenter(), 1));
        it.radius = r->mesh->boundsRadius() * maxScale(it.model);
        it.viewDepth = glm::dot(it.center - view.camPos, view.camForward);
        const Vec3& half = r->mesh->boundsHalfSize();
        // Summing the absolute matrix columns, each times its half size, gives the world-aligned
        // box around the rotated one. Half sizes (1, 0, 2) turned 90 degrees about y become (2, 0,
        // 1).
        const Vec3 extent = glm::abs(Vec3(it.model[0])) * half.x + glm::abs(Vec3(it.model[1])) * half.y +
                            glm::abs(Vec3(it.model[2])) * half.z;
        it.lo = it.center - extent;
        it.hi = it.center + extent;
        // An odd number of flipped axes makes the determinant negative: a scale of (-1, 1, 1)
        // mirrors, (-1, -1, 1) is only a rotation.
        it.mirrored = glm::determinant(glm::mat3(it.model)) < 0;
        it.visible = sphereVisible(planes, it.center, it.radius);
        // Too small to cover a pixel: nothing a player could see is lost.
        if (it.visible && view.pixelsPerMetre > 0 && it.viewDepth > it.radius &&
            it.radius * view.pixelsPerMetre < view.minPixels * it.viewDepth)
            it.visible = false;
        // Stops at the first light that reaches the box, and stays false for culled items, which
        // are never batched for the view.
        it.pointLit = false;
        for (int l = 0; l < view.pointLightCount && it.visible && !it.pointLit; ++l)
            it.pointLit = sphereTouchesBox(Vec3(view.pointLights[l]), view.pointLights[l].w, it.lo, it.hi);
        // Small on screen, a curved primitive draws through its coarser version (the shadow
        // caster's): the outline differs by under a pixel, the vertex work is a quarter.
        it.drawn = r->mesh.get();
        // With 540 pixels per metre and the default 24 pixels, a 1 m radius switches to the
        // coarser mesh beyond 22.5 m, and the default 0.5 pixel cull above starts beyond 1080 m.
        // Requiring the depth to exceed the radius keeps objects around or behind the camera out
        // of the size test.
        if (it.visible && view.pixelsPerMetre > 0 && it.viewDepth > it.radius &&
            it.radius * view.pixelsPerMetre < view.coarsePixels * it.viewDepth)
            it.drawn = &Mesh::shadowCaster(*r->mesh);
        // Culled items are stored as well, because an object outside the view can still throw its
        // shadow into it.
        const size_t index = items_.size();
        items_.push_back(it);
        if (!it.visible) {
            ++stats_.culled;
            continue;
        }
        if (r->drawnMaterial().transparent()) transparentOrder_.push_back(index);
        else opaqueOrder_.push_back(index);
    }
    batch(opaqueOrder_, true);
    batch(transparentOrder_, false);
}

void DrawList::batch(std::vector<size_t>& order, bool opaque) {
    // Tests the same four keys as the opaque sort below. A key added to one must be added to the
    // other, or groups split needlessly or unlike objects merge.
    auto sameKind = [](const Item& a, const Item& b) {
        return a.drawn == b.drawn && textureOf(*a.renderer) == textureOf(*b.renderer) && a.mirrored == b.mirrored &&
               a.pointLit == b.pointLit;
    };
    if (opaque) {
        // Group by mesh, texture, handedness and point lighting, nearest first inside each group.
        std::sort(order.begin(), order.end(), [this](size_t ia, size_t ib) {
            const Item &a = items_[ia], &b = items_[ib];
            const uint64_t ma = a.drawn->id(), mb = b.drawn->id();
            if (ma != mb) return ma < mb;
            const TextureImage *ta = textureOf(*a.renderer), *tb = textureOf(*b.renderer);
            // std::less gives a total order even for unrelated pointers, which a plain < does not
            // promise.
            if (ta != tb) return std::less<const TextureImage*>()(ta, tb);
            if (a.mirrored != b.mirrored) return b.mirrored;
            if (a.pointLit != b.pointLit) return b.pointLit;
            return a.viewDepth < b.viewDepth;
        });
    } else {
        // Blending needs the farthest first, so kinds are not gathered here and only neighbours
        // merge: kinds A, A, B, A make three batches.
        std::sort(order.begin(), order.end(),
                  [this](size_t a, size_t b) { return items_[a].viewDepth > items_[b].viewDepth; });
    }
    // Runs of the same kind, as positions in `order`.
    runs_.clear();
    for (size_t i = 0; i < order.size(); ++i) {
        const Item& it = items_[order[i]];
        if (!runs_.empty() && sameKind(items_[order[runs_.back().first]], it)) {
            ++runs_.back().count;
            continue;
        }
        DrawBatch b;
        b.mesh = it.drawn;
        b.texture = textureOf(*it.renderer);
        b.mirrored = it.mirrored;
        b.pointLit = it.pointLit;
        // Until the last loop `first` is a position in `order`; there it becomes a position in
        // instances_.
        b.first = static_cast<uint32_t>(i);
        b.count = 1;
        runs_.push_back(b);
    }
    // The groups front to back by their nearest object, so the near ones hide what lies behind.
    if (opaque)
        std::stable_sort(runs_.begin(), runs_.end(), [this, &order](const DrawBatch& a, const DrawBatch& b) {
            // The sort left each run's nearest item at its start, so comparing the first items is
            // enough. Only the runs move; `order` must stay as it is, since they still index it.
            return items_[order[a.first]].viewDepth < items_[order[b.first]].viewDepth;
        });
    std::vector<DrawBatch>& out = opaque ? opaque_ : transparent_;
    for (DrawBatch b : runs_) {
        // Opaque and transparent batches share instances_, so the start is its current size. A run
        // at position 3 with count 2, met when instances_ holds 10, reads order[3] and order[4]
        // and ends up with `first` 10.
        const uint32_t from = b.first;
        b.first = static_cast<uint32_t>(instances_.size());
        for (uint32_t k = 0; k < b.count; ++k) {
            const Item& it = items_[order[from + k]];
            instances_.push_back(instanceOf(*it.renderer, it.model));
        }
        out.push_back(b);
        stats_.instances += static_cast<int>(b.count);
        stats_.triangles += trianglesOf(*b.mesh, b.count);
    }
}

// Resets only the shadow lists and counters, so it can be repeated for another light after one
// build(). The items hold raw pointers, so the renderers and their meshes must still be there.
void DrawList::buildShadows(const Mat4& lightViewProj, float minRadius, float groundOffset) {
    shadow_.clear();
    shadowInstances_.clear();
    shadowOrder_.clear();
    stats_.shadowInstances = 0;
    stats_.shadowTriangles = 0;
    Vec4 planes[6];
    frustumPlanes(lightViewProj, planes);
    inLight_.clear();
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (!sphereVisible(planes, it.center, it.radius)) continue;
        // Non-casters are recorded too: the flat-surface test below needs whatever could receive a
        // shadow.
        inLight_.push_back(i);
        const MeshRenderer& r = *it.renderer;
        if (!r.castShadows || it.radius < minRadius) continue;
        const Material& m = r.drawnMaterial();
        if (m.unlit || m.transparent()) continue;
        shadowOrder_.push_back(i);
    }
    // A level flat surface seen from above hides what lies under it; its shadow falls only on
    // what lies lower. So it casts nothing a player could see when everything in the light's box
    // reaching lower than the shadow lookup's offset below it is also under it.
    constexpr float kLevel = 0.01f; // m of height: a flat surface lying level
    std::erase_if(shadowOrder_, [&](size_t i) {
        const Item& flat = items_[i];
        if (flat.hi.y - flat.lo.y > kLevel || camPos_.y <= flat.hi.y) return false;
        for (size_t j : inLight_) {
            const Item& o = items_[j];
            // With flat.lo.y at 0 and an offset of 0.05, an object reaching down to -0.02 is
            // ignored, while one reaching -1 and sticking out past the surface's edge keeps the
            // caster. The surface never blocks its own removal, as its box fits within itself.
            if (o.lo.y >= flat.lo.y - groundOffset) continue;
            if (o.lo.x < flat.lo.x || o.hi.x > flat.hi.x || o.lo.z < flat.lo.z || o.hi.z > flat.hi.z) return false;
        }
        return true;
    });
    // Orders by the renderer's own mesh, not `drawn`, which depends on the size in the camera's
    // view. The loop below opens a batch whenever the mesh changes, so it needs equal meshes side
    // by side.
    std::sort(shadowOrder_.begin(), shadowOrder_.end(),
              [this](size_t a, size_t b) { return items_[a].renderer->mesh->id() < items_[b].renderer->mesh->id(); });
    const Mesh* source = nullptr;
    for (size_t i : shadowOrder_) {
        const Item& it = items_[i];
        if (it.renderer->mesh.get() != source) {
            source = it.renderer->mesh.get();
            DrawBatch b;
            b.mesh = &Mesh::shadowCaster(*source);
            b.first = static_cast<uint32_t>(shadowInstances_.size());
            shadow_.push_back(b);
        }
        DrawInstance d;
        d.model = it.model;
        shadowInstances_.push_back(d);
        // The count starts at 0 in a new batch. back() exists here because `source` starts null
        // and build() kept no item without a mesh.
        ++shadow_.back().count;
    }
    for (const DrawBatch& b : shadow_) stats_.shadowTriangles += trianglesOf(*b.mesh, b.count);
    stats_.shadowInstances = static_cast<int>(shadowInstances_.size());
}

} // namespace engine
