/*
 * Draws a world's active camera view with OpenGL in two halves. prepare collects camera, settings
 * and lights into a Frame, builds the draw lists and brings the shadow map up to date;
 * drawPrepared then draws opaque meshes, sky, transparent meshes, sprites and debug lines from
 * that Frame. The order matters, because the later passes test against the depth or blend over the
 * colours left by the earlier ones. render joins both halves and calls prepare itself if the
 * caller has not. init must have succeeded first, otherwise a frame is only a clear.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/game_object.h"
#include "engine/fx/camera.h"
#include "engine/fx/light.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/fx/render_settings.h"
#include "engine/fx/view_size.h"
#include "engine/render/shaders.h"

namespace engine::render {

namespace {

Vec3 rgb(const Color& c) { return Vec3(c.r, c.g, c.b); }

const RenderSettings& defaultSettings() {
    static const RenderSettings d; // constructed after the handle table, so it goes before it
    return d;
}

} // namespace

// What prepare finds out and the passes read. fx and env are borrowed pointers, so what they point
// to must live until drawPrepared has run.
struct Renderer::Frame {
    FxScene* fx = nullptr; // null: nothing to draw (no camera, or the GL lacks something)
    Target outer;          // what the caller draws into
    Target target;         // the 3D view: outer, or a smaller offscreen target scaled up to it
    Mat4 view{1}, proj{1}, viewProj{1};
    Vec3 camPos{0}, camRight{1, 0, 0}, camUp{0, 1, 0}, camForward{0, 0, 1};
    Vec4 planes[6];
    int cullingMask = -1;
    const RenderSettings* env = nullptr;
    bool sky = true;
    Color background; // the camera's, where it shows no sky
    // the sun
    bool hasSun = false;
    Vec3 sunDir{0, -1, 0};
    Vec3 sunColor{0};
    bool shadowOn = false;
    int shadowSize = 0; // texels a side of the shadow map
    Mat4 lightViewProj{1};
    // World units one shadow texel covers; it sets the caster size limit in shadowPass and goes to
    // the lit shaders.
    float shadowWorldTexel = 0;
    // point lights
    int pointCount = 0;
    // Position in xyz, range in w. Only the first pointCount entries are filled, here and in
    // pointColor.
    Vec4 pointPos[kMaxPointLights];
    Vec3 pointColor[kMaxPointLights];
};

Renderer::Renderer() : frame_(std::make_unique<Frame>()) {}

Renderer::~Renderer() {
    // ready_ is set as init's last step, so without a finished init no GL call is made here. The
    // programs and the cache delete their own objects in their destructors.
    if (!ready_) return;
    for (ShadowMap& m : shadowMaps_) {
        glDeleteFramebuffers(1, &m.fbo);
        glDeleteTextures(1, &m.texture);
    }
    glDeleteFramebuffers(1, &viewFbo_);
    glDeleteTextures(1, &viewColor_);
    glDeleteRenderbuffers(1, &viewDepth_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteVertexArrays(1, &spriteVao_);
    glDeleteBuffers(1, &spriteVbo_);
    glDeleteBuffers(1, &spriteIbo_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteBuffers(1, &lineVbo_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &shadowInstanceVbo_);
}

// Needs a current GL context. The first failure returns false with a message and leaves ready_
// false, which makes prepare set up an empty frame.
bool Renderer::init(std::string& error) {
    using namespace shaders;
    // The index v is the bit pattern litVariant computes: 1 for point lights, 2 for shadows.
    // kLitVariantDefines has to keep that order. The defines go ahead of the fragment source, and
    // compile puts the #version line ahead of both.
    for (int v = 0; v < kLitVariants; ++v)
        if (!lit_[v].build("lit", kLitVertex, std::string(kLitVariantDefines[v]) + kLitFragment, error)) return false;
    if (!depth_.build("shadow", kDepthVertex, kDepthFragment, error) ||
        !sky_.build("sky", kSkyVertex, kSkyFragment, error) ||
        !sprite_.build("sprite", kSpriteVertex, kSpriteFragment, error) ||
        !line_.build("line", kLineVertex, kLineFragment, error) ||
        !present_.build("present", kPresentVertex, kPresentFragment, error))
        return false;

    // Locations belong to one linked program, so each variant has its own set. The values are
    // matched to the fields of LitLocs by position. A uniform a variant does not use gives -1,
    // which GL silently ignores when it is set.
    for (int v = 0; v < kLitVariants; ++v) {
        const Program& p = lit_[v];
        litLoc_[v] = {p.loc("uViewProj"),  p.loc("uLightViewProj"), p.loc("uTex"),         p.loc("uSunDir"),
                      p.loc("uSunColor"),  p.loc("uShadowMap"),     p.loc("uShadowTexel"), p.loc("uAmbSky"),
                      p.loc("uAmbGround"), p.loc("uCamPos"),        p.loc("uFogColor"),    p.loc("uFog"),
                      p.loc("uExposure"),  p.loc("uPointCount"),    p.loc("uPointPos"),    p.loc("uPointColor")};
    }
    depthViewProj_ = depth_.loc("uViewProj");
    skyLoc_ = {sky_.loc("uInvViewProj"), sky_.loc("uCamPos"), sky_.loc("uSky"),      sky_.loc("uHorizon"),
               sky_.loc("uGround"),      sky_.loc("uSunDir"), sky_.loc("uSunColor"), sky_.loc("uSunDisk")};
    spriteViewProj_ = sprite_.loc("uViewProj");
    spriteTex_ = sprite_.loc("uTex");
    spriteCamPos_ = sprite_.loc("uCamPos");
    spriteFogColor_ = sprite_.loc("uFogColor");
    spriteFog_ = sprite_.loc("uFog");
    lineViewProj_ = line_.loc("uViewProj");
    presentView_ = present_.loc("uView");

    // Anisotropic filtering is nearly free on a GPU and sharpens the roads at a glancing angle;
    // a CPU rasteriser pays several texture taps a pixel for it (40 % of a main-menu frame).
    // Likewise every pixel of a large view: on a CPU the 3D view is drawn at no more than
    // kSoftwareViewPixels and scaled up; and a sprite's pixel reads one texel, not eight.
    software_ = isSoftwareRasteriser(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // Must come before the first texture upload, because the cache fixes its anisotropy there.
    if (software_) {
        cache_.limitAnisotropy(1);
        cache_.filterSprites(false);
        maxViewPixels = kSoftwareViewPixels;
    }

    // With two maps a redraw goes into the one the frame before does not read, so a CPU rasteriser
    // still working on that frame is not held up.
    shadowMapCount_ = software_ ? 2 : 1;
    for (int i = 0; i < shadowMapCount_; ++i) {
        glGenTextures(1, &shadowMaps_[i].texture);
        glGenFramebuffers(1, &shadowMaps_[i].fbo);
    }
    // The size is only a first guess, as pickLights asks again for the real view. Doing it here
    // lets an unusable framebuffer fail init and not the first frame.
    if (!ensureShadowMap(shadowMapSizeFor(1280, 720))) {
        error = "the shadow map framebuffer is incomplete";
        return false;
    }
    glGenFramebuffers(1, &viewFbo_);
    glGenTextures(1, &viewColor_);
    glGenRenderbuffers(1, &viewDepth_);

    // The sky has no vertex data, but a core profile draws nothing without a vertex array bound.
    glGenVertexArrays(1, &skyVao_);

    glGenVertexArrays(1, &spriteVao_);
    glBindVertexArray(spriteVao_);
    glGenBuffers(1, &spriteVbo_);
    glGenBuffers(1, &spriteIbo_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    // Recorded in spriteVao_, so billboardPass gets its indices by binding the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteIbo_);
    const auto ss = static_cast<GLsizei>(sizeof(SpriteVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(offsetof(SpriteVertex, pos)));
    // Locations follow the names bound in Program::build: 2 is aUv and 3 is aColor. Location 1,
    // the normal, stays off for sprites and lines.
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(offsetof(SpriteVertex, color)));

    glGenVertexArrays(1, &lineVao_);
    glBindVertexArray(lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    const auto ls = static_cast<GLsizei>(sizeof(LineVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ls, reinterpret_cast<void*>(offsetof(LineVertex, pos)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, ls, reinterpret_cast<void*>(offsetof(LineVertex, color)));
    glBindVertexArray(0);

    // No attributes are set up for these two: drawBatch points the vertex array of each mesh at
    // them when it draws.
    glGenBuffers(1, &instanceVbo_);
    glGenBuffers(1, &shadowInstanceVbo_);
    ready_ = true;
    return true;
}

// Sets prepared_ even when there is nothing to draw, so that render does not do the work a second
// time.
void Renderer::prepare(World& world, const Target& target) {
    stats_ = {};
    prepared_ = true;
    FxScene* fx = world.service<FxScene>();
    Camera* cam = fx ? fx->activeCamera() : nullptr;
    // With no camera or no finished init the frame is reset, and its null fx tells drawPrepared to
    // clear the outer target and stop.
    if (!ready_ || !cam) {
        *frame_ = {};
        frame_->outer = target;
        return;
    }
    fx->setDebugLinesShown(showDebugLines);

    // A target larger than the view may be gets the view drawn smaller and scaled up to it.
    const ViewSize vs = scaledView(target.width, target.height, maxViewPixels);
    Target view = target;
    // If the offscreen target cannot be made, `view` stays the caller's target and the scene is
    // drawn at full size.
    if ((vs.width != target.width || vs.height != target.height) && ensureViewTarget(vs.width, vs.height))
        view = {viewFbo_, vs.width, vs.height};
    stats_.viewWidth = view.width;
    stats_.viewHeight = view.height;

    Frame& f = *frame_;
    f = {};
    f.fx = fx;
    f.outer = target;
    f.target = view;
    f.env = fx->settings() ? fx->settings() : &defaultSettings();
    f.view = cam->viewMatrix();
    // The aspect ratio comes from the view actually drawn. The lower bound of 1 avoids a division
    // by zero for a target without height, such as a minimised window.
    f.proj = cam->projectionMatrix(static_cast<float>(view.width) / static_cast<float>(std::max(view.height, 1)));
    f.viewProj = f.proj * f.view;
    const Transform& ct = cam->transform();
    f.camPos = ct.position();
    f.camRight = ct.right();
    f.camUp = ct.up();
    f.camForward = ct.forward();
    f.cullingMask = cam->cullingMask;
    f.sky = cam->clearFlags == CameraClear::Skybox;
    f.background = cam->backgroundColor;
    // Must precede pickLights, which tests the lights' spheres against these planes.
    frustumPlanes(f.viewProj, f.planes);

    pickLights(*fx, f);
    DrawView dv = DrawView::of(*cam, view.width, view.height);
    // The list is built after the lights are picked because it is given them here. The pointer
    // leads into the Frame's own array, which is not changed again before the build.
    dv.pointLights = f.pointPos;
    dv.pointLightCount = f.pointCount;
    const auto listStart = std::chrono::steady_clock::now();
    list_.build(fx->renderers(), dv);
    stats_.listSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - listStart).count();
    stats_.culled = list_.stats().culled;
    stats_.objects = list_.stats().instances;
    stats_.triangles = list_.stats().triangles;
    shadowPass(f);
    // A redraw in shadowPass leaves the shadow map's framebuffer bound, so the caller's is bound
    // again.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    if (software_) glFlush(); // the rasteriser's threads start on the shadow map now
}

// If prepare was called earlier, the target given to it is the one drawn into, and the one given
// here is not looked at. Clearing prepared_ makes the next frame prepare afresh.
void Renderer::render(World& world, const Target& target) {
    if (!prepared_) prepare(world, target);
    prepared_ = false;
    drawPrepared();
}

void Renderer::drawPrepared() {
    const Frame& f = *frame_;
    glBindFramebuffer(GL_FRAMEBUFFER, f.outer.framebuffer);
    glViewport(0, 0, f.outer.width, f.outer.height);
    // glClear obeys the scissor box and the write masks, so leftovers from other drawing, such as
    // a UI, would leave parts of the target uncleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (!f.fx) {
        glClearColor(0.05f, 0.06f, 0.08f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const Target& view = f.target;
    glBindFramebuffer(GL_FRAMEBUFFER, view.framebuffer);
    glViewport(0, 0, view.width, view.height);
    Color bg = f.sky ? f.env->horizonColor : f.background;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    opaquePass(f);
    // After the opaque meshes, so the depth test skips sky pixels they cover; before the
    // transparent ones, so these blend over the sky.
    if (f.sky) skyPass(f);
    transparentPass(f);
    billboardPass(*f.fx, f);
    if (showDebugLines) linePass(*f.fx, f);

    // The framebuffers differ only when prepare chose the smaller offscreen view, which now has to
    // reach the caller's target.
    if (view.framebuffer != f.outer.framebuffer) presentView(f.outer);

    // Puts back what the passes changed, so drawing that follows does not inherit them. Depth
    // writes matter to the next shadowPass too, whose clear needs them, and the front face returns
    // to GL's default.
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
}

// Chooses one sun and at most kMaxPointLights point lights, then fits the shadow box. Reads the
// planes, camera and target from `f`, so prepare fills those first.
void Renderer::pickLights(FxScene& fx, Frame& f) {
    const Light* sun = nullptr;
    float sunPower = 0;
    // Nearest point lights first; a fixed array, so no allocation.
    const Light* points[kMaxPointLights];
    float pointScore[kMaxPointLights];
    int n = 0;
    for (const Light* l : fx.lights()) {
        if (l->type == LightType::Directional) {
            // The strongest directional light becomes the sun: white at intensity 1 gives 3 and
            // beats colour (1, 0.2, 0.2) at intensity 2, which gives 2.8. On a tie the first one
            // stays.
            float p = l->intensity * (l->color.r + l->color.g + l->color.b);
            if (!sun || p > sunPower) {
                sun = l;
                sunPower = p;
            }
            continue;
        }
        if (l->range <= 0 || l->intensity <= 0) continue;
        Vec3 pos = l->transform().position();
        if (!sphereVisible(f.planes, pos, l->range)) continue;
        // Distance from the camera to the edge of the light's reach, negative inside it. A light
        // 12 away with range 9 scores 3 and goes before one 10 away with range 4, which scores 6.
        float score = glm::length(pos - f.camPos) - l->range;
        // The array stays sorted by score. While there is room a light starts in the next free
        // slot; once full, it must beat the last entry and takes its place.
        int at = n < kMaxPointLights ? n++ : kMaxPointLights;
        if (at == kMaxPointLights) {
            if (score >= pointScore[kMaxPointLights - 1]) continue;
            at = kMaxPointLights - 1;
        }
        // Moves larger scores one slot up until the new one fits. With 3 and 6 stored, a 4 starts
        // in slot 2, pushes the 6 there and lands in slot 1. Equal scores keep the scene's order.
        while (at > 0 && pointScore[at - 1] > score) {
            points[at] = points[at - 1];
            pointScore[at] = pointScore[at - 1];
            --at;
        }
        points[at] = l;
        pointScore[at] = score;
    }
    f.pointCount = n;
    for (int i = 0; i < n; ++i) {
        f.pointPos[i] = Vec4(points[i]->transform().position(), points[i]->range);
        f.pointColor[i] = rgb(points[i]->color) * points[i]->intensity;
    }
    // Without a sun the Frame's defaults hold: no shadows, and a direction straight down for the
    // shaders.
    if (!sun) return;
    f.hasSun = true;
    f.sunDir = math::normalized(sun->transform().forward());
    // A direction with almost no length falls back to straight down, since lookAt below needs a
    // usable one.
    if (glm::length(f.sunDir) < 0.5f) f.sunDir = Vec3(0, -1, 0);
    f.sunColor = rgb(sun->color) * sun->intensity;
    // The map is sized only when the sun casts shadows. If it cannot be made, the frame is drawn
    // unshadowed.
    f.shadowOn = sun->castsShadows() && ensureShadowMap(shadowMapSizeFor(f.target.width, f.target.height));
    if (!f.shadowOn) return;
    f.shadowSize = shadowSize_;

    // An orthographic box around the part of the view nearest the camera, moved in whole
    // texels so the shadow edges do not crawl as the camera moves.
    const float r = kShadowDistance;
    // The centre lies ahead of the camera, so little of the map is spent behind it. With r at 100
    // and light from square overhead on a level view, the box reaches 145 ahead and 55 behind.
    Vec3 focus = f.camPos + f.camForward * (r * 0.45f);
    // lookAt breaks down when the up vector is parallel to the view direction, so a nearly
    // vertical sun uses the z axis.
    Vec3 up = std::abs(f.sunDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // Rotation only, with the eye at the origin. The texel grid therefore stays fixed to the world
    // while the camera moves, which the rounding below depends on.
    Mat4 rot = glm::lookAt(Vec3(0), f.sunDir, up);
    Vec3 c = Vec3(rot * Vec4(focus, 1));
    // The box is 2r wide: with r at 100 and 2000 texels a side, a texel covers 0.1 units.
    float texel = 2 * r / static_cast<float>(f.shadowSize);
    // Rounds down to a whole texel: with texels of 0.1, a centre at 3.27 becomes 3.2 and stays
    // there until the camera has moved on to 3.3.
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    const float depthRange = 400;
    // The light looks down its negative z axis while ortho takes distances, hence -c.z. The box
    // runs 400 units to either side of the centre, so casters well outside the view towards the
    // sun still count.
    Mat4 proj = glm::ortho(c.x - r, c.x + r, c.y - r, c.y + r, -c.z - depthRange, -c.z + depthRange);
    f.lightViewProj = proj * rot;
    f.shadowWorldTexel = texel;
}

void Renderer::uploadInstances(GLuint vbo, size_t& capacity, const std::vector<DrawInstance>& instances) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Capacity counts instances, not bytes, and at least doubles when it grows: from 100, a need
    // of 130 gives 200 and a need of 250 gives 250.
    if (instances.size() > capacity) capacity = std::max(instances.size(), capacity * 2);
    // A fresh store each frame, so the driver need not wait for last frame's draws to end.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(DrawInstance)), nullptr, GL_STREAM_DRAW);
    if (!instances.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size() * sizeof(DrawInstance)),
                        instances.data());
}

// Draws one batch from the instances already in `vbo`, passing the first `attributes` Vec4s of
// each to the shader. The program, texture and other state are the caller's job.
void Renderer::drawBatch(const DrawBatch& b, GLuint vbo, int attributes) {
    // Fetched before the bind below, because a first upload ends with no vertex array bound.
    const GpuMesh& g = cache_.mesh(*b.mesh);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const auto stride = static_cast<GLsizei>(sizeof(DrawInstance));
    // OpenGL ES 3.0 has no draw call with a first instance, so the batch's start goes into the
    // attribute offsets. If an instance took 128 bytes, first = 3 would start at byte 384 and its
    // second Vec4 at 400.
    const size_t base = static_cast<size_t>(b.first) * sizeof(DrawInstance);
    for (int i = 0; i < attributes; ++i) {
        // Locations 0 to 3 belong to the vertex attributes, so instance data starts at 4. These
        // settings are stored in the mesh's own vertex array and are therefore written again for
        // each batch.
        const GLuint loc = 4 + static_cast<GLuint>(i);
        glEnableVertexAttribArray(loc);
        // A divisor of 1 advances the attribute once per instance, not per vertex.
        glVertexAttribDivisor(loc, 1);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + static_cast<size_t>(i) * sizeof(Vec4)));
    }
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.count));
}

namespace {

// FNV-1a over the bytes of what decides the shadow map's content.
uint64_t hashBytes(uint64_t h, const void* data, size_t size) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

} // namespace

// Two frames with the same key share one shadow map, so whatever changes what kDepthVertex draws
// must go in here.
uint64_t Renderer::shadowKey(const Mat4& lightViewProj, const std::vector<DrawBatch>& batches,
                             const std::vector<DrawInstance>& instances) {
    uint64_t h = 14695981039346656037ull;
    h = hashBytes(h, glm::value_ptr(lightViewProj), sizeof(Mat4));
    for (const DrawBatch& b : batches) {
        const Mesh* mesh = b.mesh;
        // Hashes the pointer, not the vertices: a mesh does not change once made, so its address
        // stands for its content.
        h = hashBytes(h, &mesh, sizeof(mesh));
        h = hashBytes(h, &b.first, sizeof(b.first));
        h = hashBytes(h, &b.count, sizeof(b.count));
    }
    // Only the transforms reach the shadow map (kDepthVertex).
    for (const DrawInstance& i : instances) h = hashBytes(h, &i, 4 * sizeof(Vec4));
    return h;
}

// Brings the current shadow map up to date, or keeps it when the key is unchanged. The list is
// rebuilt even then, because the key is computed from it.
void Renderer::shadowPass(Frame& f) {
    if (!f.shadowOn) return;
    // A caster narrower than a shadow texel leaves no mark a player could see.
    // The lit shader looks shadows up 1.5 texels off each surface (kLitVertex).
    const auto listStart = std::chrono::steady_clock::now();
    list_.buildShadows(f.lightViewProj, f.shadowWorldTexel * 0.5f, f.shadowWorldTexel * 1.5f);
    stats_.listSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - listStart).count();
    stats_.shadowTriangles = list_.stats().shadowTriangles;
    // The map only changes when the light's box or a caster does: a still scene (a menu, a
    // paused level) draws it once and reuses it.
    const uint64_t key = shadowKey(f.lightViewProj, list_.shadow(), list_.shadowInstances());
    stats_.shadowMapSize = f.shadowSize;
    // A map not marked valid is drawn whatever its key says.
    stats_.shadowReused = shadowMaps_[shadowCurrent_].valid && key == shadowMaps_[shadowCurrent_].key;
    if (stats_.shadowReused) return;
    // With two maps this alternates 0, 1, 0; with one it stays 0. A reused map returns above, so
    // the index moves only on a redraw.
    shadowCurrent_ = (shadowCurrent_ + 1) % shadowMapCount_; // not the one the frame before reads
    ShadowMap& map = shadowMaps_[shadowCurrent_];
    map.key = key;
    map.valid = true;
    uploadInstances(shadowInstanceVbo_, shadowInstanceCapacity_, list_.shadowInstances());
    glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
    glViewport(0, 0, f.shadowSize, f.shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE); // thin and open meshes (quads, planes) must cast too
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light, more on steep slopes, so that lit surfaces do
    // not shadow themselves in stripes.
    glPolygonOffset(1.5f, 2.0f);
    depth_.use();
    glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, glm::value_ptr(f.lightViewProj));
    for (const DrawBatch& b : list_.shadow()) {
        // Four Vec4s are the transform, the same bytes shadowKey hashes. Sending more would let
        // the map depend on data the key does not cover.
        drawBatch(b, shadowInstanceVbo_, 4);
        ++stats_.shadowDraws;
    }
    // Left on, it would shift the depths of the meshes drawn afterwards too.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Uniforms belong to a program, so every variant gets the full set and drawBatches can switch
// between them freely. The last variant is left in use.
void Renderer::setFrameUniforms(const Frame& f) {
    const Vec3 sunColor = f.hasSun ? f.sunColor : Vec3(0);
    const Vec3 ambSky = rgb(f.env->ambientSky), ambGround = rgb(f.env->ambientGround), fog = rgb(f.env->horizonColor);
    for (int v = 0; v < kLitVariants; ++v) {
        const LitLocs& L = litLoc_[v];
        lit_[v].use();
        glUniformMatrix4fv(L.viewProj, 1, GL_FALSE, glm::value_ptr(f.viewProj));
        glUniformMatrix4fv(L.lightViewProj, 1, GL_FALSE, glm::value_ptr(f.lightViewProj));
        glUniform3fv(L.sunDir, 1, glm::value_ptr(f.sunDir));
        glUniform3fv(L.sunColor, 1, glm::value_ptr(sunColor));
        // The texel's size in world units, then in texture coordinates: 2048 texels give about
        // 0.00049. Without shadows the size is 0, and the lower bound of 1 prevents a division by
        // zero.
        glUniform2f(L.shadowTexel, f.shadowWorldTexel, 1.0f / static_cast<float>(std::max(f.shadowSize, 1)));
        glUniform3fv(L.ambSky, 1, glm::value_ptr(ambSky));
        glUniform3fv(L.ambGround, 1, glm::value_ptr(ambGround));
        glUniform3fv(L.camPos, 1, glm::value_ptr(f.camPos));
        glUniform3fv(L.fogColor, 1, glm::value_ptr(fog));
        glUniform3f(L.fog, f.env->fogStart, f.env->fogEnd, f.env->fog ? 1.0f : 0.0f);
        glUniform1f(L.exposure, std::max(f.env->exposure, 0.0f));
        glUniform1i(L.pointCount, f.pointCount);
        if (f.pointCount > 0) {
            glUniform4fv(L.pointPos, f.pointCount, glm::value_ptr(f.pointPos[0]));
            glUniform3fv(L.pointColor, f.pointCount, glm::value_ptr(f.pointColor[0]));
        }
        // Unit 0 holds the material's texture and unit 1 the shadow map, which is bound once below
        // for all variants.
        glUniform1i(L.tex, 0);
        glUniform1i(L.shadowMap, 1);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMaps_[shadowCurrent_].texture);
    // drawBatches and the cache bind to whichever unit is active. Left on unit 1, the first
    // material would replace the shadow map.
    glActiveTexture(GL_TEXTURE0);
}

// Bit 0 asks for point lights and bit 1 for shadows: a point-lit batch in a shadowed frame gives
// 3, the same batch without shadows 1. A batch marked point-lit takes the cheaper variant when no
// point light was picked.
int Renderer::litVariant(const DrawBatch& b, const Frame& f) const {
    return (b.pointLit && f.pointCount > 0 ? 1 : 0) | (f.shadowOn ? 2 : 0);
}

// Draws in list order, which transparent batches rely on for blending. setFrameUniforms and the
// upload into instanceVbo_ must have come before.
void Renderer::drawBatches(const std::vector<DrawBatch>& batches, const Frame& f) {
    // No variant has this number, so the first batch always selects its program.
    int current = -1;
    for (const DrawBatch& b : batches) {
        const int variant = litVariant(b, f);
        if (variant != current) lit_[current = variant].use();
        glBindTexture(GL_TEXTURE_2D, b.texture ? cache_.texture(*b.texture) : cache_.white());
        // The view flips our left-handed axes into OpenGL's, so front faces wind clockwise on
        // screen; a mirrored object flips them back.
        glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        drawBatch(b, instanceVbo_, 8);
        ++stats_.draws;
    }
}

void Renderer::opaquePass(const Frame& f) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    setFrameUniforms(f);
    // Opaque and transparent batches index into the same instances, so this one upload also serves
    // transparentPass.
    uploadInstances(instanceVbo_, instanceCapacity_, list_.instances());
    drawBatches(list_.opaque(), f);
}

void Renderer::skyPass(const Frame& f) {
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    // The depth buffer was cleared to 1, so a sky at the far plane passes with GL_LEQUAL but would
    // fail with GL_LESS. It writes no depth itself.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    sky_.use();
    Mat4 inv = glm::inverse(f.viewProj);
    glUniformMatrix4fv(skyLoc_.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(skyLoc_.camPos, 1, glm::value_ptr(f.camPos));
    Vec3 s = rgb(f.env->skyColor), h = rgb(f.env->horizonColor), g = rgb(f.env->groundColor);
    glUniform3fv(skyLoc_.sky, 1, glm::value_ptr(s));
    glUniform3fv(skyLoc_.horizon, 1, glm::value_ptr(h));
    glUniform3fv(skyLoc_.ground, 1, glm::value_ptr(g));
    glUniform3fv(skyLoc_.sunDir, 1, glm::value_ptr(f.sunDir));
    Vec3 sunColor = f.hasSun ? f.sunColor : Vec3(0);
    glUniform3fv(skyLoc_.sunColor, 1, glm::value_ptr(sunColor));
    glUniform1i(skyLoc_.sunDisk, f.env->sunDisk && f.hasSun ? 1 : 0);
    glBindVertexArray(skyVao_);
    // One triangle, with no attribute enabled in skyVao_, so the vertex number is all that tells
    // the shader its corners apart.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// Uses the instances opaquePass uploaded, so it cannot run before it in a frame.
void Renderer::transparentPass(const Frame& f) {
    if (list_.transparent().empty()) return;
    glEnable(GL_DEPTH_TEST);
    // Still tested against the opaque depth, but not written, so one transparent surface does not
    // cut away another drawn after it.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // skyPass turned culling off, if it ran; the culled side is still the one opaquePass set.
    glEnable(GL_CULL_FACE);
    setFrameUniforms(f);
    drawBatches(list_.transparent(), f);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Builds camera-facing quads on the CPU and draws them in runs that share an image and blending.
// Depth is tested but not written, so sprites disappear behind solid meshes without cutting into
// each other.
void Renderer::billboardPass(FxScene& fx, const Frame& f) {
    if (fx.billboardSources().empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    sprite_.use();
    glUniformMatrix4fv(spriteViewProj_, 1, GL_FALSE, glm::value_ptr(f.viewProj));
    glUniform1i(spriteTex_, 0);
    glUniform3fv(spriteCamPos_, 1, glm::value_ptr(f.camPos));
    Vec3 fog = rgb(f.env->horizonColor);
    glUniform3fv(spriteFogColor_, 1, glm::value_ptr(fog));
    glUniform3f(spriteFog_, f.env->fogStart, f.env->fogEnd, f.env->fog ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(spriteVao_);
    // Static, because the lambda below returns a reference that has to outlive the call.
    static const std::string kDefaultSprite = "particle";
    auto imageOf = [](const BillboardSource& s) -> const std::string& {
        return s.billboardTexture().empty() ? kDefaultSprite : s.billboardTexture();
    };
    const std::vector<const BillboardSource*>& sources = fx.billboardSources();
    // The inner loop moves `next` on, and by at least one, since the first source always matches
    // itself. Images A, A, B, A with equal blending make three draws; the last A is not joined to
    // the first two.
    for (size_t next = 0; next < sources.size();) {
        // A run of sources with the same image and blending is one draw (a fire is a dozen
        // copies of one system), drawn where the first of them comes, so the order stays.
        const std::string& texName = imageOf(*sources[next]);
        const bool additive = sources[next]->billboardAdditive();
        billboards_.clear();
        for (; next < sources.size() && sources[next]->billboardAdditive() == additive &&
               imageOf(*sources[next]) == texName;
             ++next)
            sources[next]->collectBillboards(billboards_);
        if (billboards_.empty()) continue;
        spriteVerts_.clear();
        for (const Billboard& b : billboards_) {
            float a = b.rotation * math::kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
            // Turns the camera's axes by the sprite's angle and scales them to half its size. At
            // 90 degrees `right` becomes the camera's up and `up` the camera's left.
            Vec3 right = (f.camRight * cs + f.camUp * sn) * (b.size * 0.5f);
            Vec3 up = (f.camUp * cs - f.camRight * sn) * (b.size * 0.5f);
            Vec4 c(b.color.r, b.color.g, b.color.b, b.color.a);
            // Corners run around the quad from the one at uv (0, 0). The index pattern below
            // depends on this order.
            spriteVerts_.push_back({b.position - right - up, {0, 0}, c});
            spriteVerts_.push_back({b.position + right - up, {1, 0}, c});
            spriteVerts_.push_back({b.position + right + up, {1, 1}, c});
            spriteVerts_.push_back({b.position - right + up, {0, 1}, c});
        }
        size_t quads = billboards_.size();
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
        // Capacity counts quads. The indices are the same for any sprites, so they are written for
        // the full capacity and a smaller run just uses the front of them.
        if (quads > spriteCapacity_) {
            spriteCapacity_ = std::max(quads, spriteCapacity_ * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteCapacity_ * 4 * sizeof(SpriteVertex)), nullptr,
                         GL_STREAM_DRAW);
            std::vector<uint32_t> idx(spriteCapacity_ * 6); // only when the buffer grows
            for (uint32_t q = 0; q < spriteCapacity_; ++q) {
                uint32_t v = q * 4;
                uint32_t* o = &idx[q * 6];
                // Two triangles share the diagonal from the first corner to the third: quad 2
                // starts at vertex 8 and gives 8, 9, 10 and 8, 10, 11.
                o[0] = v, o[1] = v + 1, o[2] = v + 2, o[3] = v, o[4] = v + 2, o[5] = v + 3;
            }
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteIbo_);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                         GL_STATIC_DRAW);
        }
        // Each run overwrites the same buffer. GL carries out commands in order, so a draw issued
        // earlier still sees its own vertices.
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(spriteVerts_.size() * sizeof(SpriteVertex)),
                        spriteVerts_.data());
        TexturePtr tex = TextureImage::find(texName);
        // An image that is not found draws as plain quads in the sprites' own colours.
        glBindTexture(GL_TEXTURE_2D, tex ? cache_.texture(*tex, GpuCache::Use::Sprite) : cache_.white());
        // Additive sprites only brighten what is behind them; the others cover it by their alpha.
        if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
        stats_.billboards += static_cast<int>(quads);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Draws the scene's debug lines last, each as two vertices of one colour, all in a single call.
void Renderer::linePass(FxScene& fx, const Frame& f) {
    const auto& lines = fx.debugLines();
    if (lines.empty()) return;
    lineVerts_.clear();
    for (const DebugLine& l : lines) {
        Vec4 c(l.color.r, l.color.g, l.color.b, l.color.a);
        lineVerts_.push_back({l.from, c});
        lineVerts_.push_back({l.to, c});
    }
    glDisable(GL_DEPTH_TEST); // an overlay: roads and rays show through what hides them
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    line_.use();
    glUniformMatrix4fv(lineViewProj_, 1, GL_FALSE, glm::value_ptr(f.viewProj));
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    // Counts vertices, two to a line: 300 lines need room for 600. The store is kept between
    // frames and replaced only when it is too small.
    if (lineVerts_.size() > lineCapacity_) {
        lineCapacity_ = std::max(lineVerts_.size(), lineCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineCapacity_ * sizeof(LineVertex)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(lineVerts_.size() * sizeof(LineVertex)),
                    lineVerts_.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lineVerts_.size()));
    stats_.lines = static_cast<int>(lines.size());
    // Only the overlay goes without the depth test, so it is switched on again here.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

} // namespace engine::render
