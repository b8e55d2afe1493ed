#include "engine/fx/fx_scene.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/fx/camera.h"
#include "engine/fx/mesh_renderer.h"

namespace engine {

namespace {
template <class T>
void addOnce(std::vector<T>& v, T item) {
    if (std::find(v.begin(), v.end(), item) == v.end()) v.push_back(item);
}
template <class T>
void removeKeepingOrder(std::vector<T>& v, T item) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it != v.end()) v.erase(it);
}
} // namespace

FxScene* FxScene::get() {
    World* w = World::current();
    return w ? w->service<FxScene>() : nullptr;
}

void FxScene::addCamera(Camera* c) { addOnce(cameras_, c); }
void FxScene::removeCamera(Camera* c) { removeKeepingOrder(cameras_, c); }
void FxScene::addLight(Light* l) { addOnce(lights_, l); }
void FxScene::removeLight(Light* l) { removeKeepingOrder(lights_, l); }
void FxScene::addSettings(RenderSettings* s) { addOnce(settings_, s); }
void FxScene::removeSettings(RenderSettings* s) { removeKeepingOrder(settings_, s); }
void FxScene::addBillboards(const BillboardSource* s) { addOnce(billboards_, s); }
void FxScene::removeBillboards(const BillboardSource* s) { removeKeepingOrder(billboards_, s); }

// Renderers can number in the thousands and come and go with whole panels and levels, so they
// leave by swapping with the last entry; each knows its slot.
void FxScene::addRenderer(MeshRenderer* r) {
    if (r->fxSlot_ >= 0) return;
    // Room for a renderer on every object the world holds, taken when the list first fills (as
    // a scene goes live): a renderer switched on in play (a car's brake lights) never allocates.
    if (renderers_.size() == renderers_.capacity())
        renderers_.reserve(std::max(renderers_.capacity() * 2, r->world().objectCount()));
    r->fxSlot_ = static_cast<int>(renderers_.size());
    renderers_.push_back(r);
}

void FxScene::removeRenderer(MeshRenderer* r) {
    int slot = r->fxSlot_;
    // The entry must be this very renderer: a slot handed out by another FxScene could point at a
    // different one here.
    if (slot < 0 || static_cast<size_t>(slot) >= renderers_.size() || renderers_[static_cast<size_t>(slot)] != r)
        return;
    MeshRenderer* last = renderers_.back();
    renderers_[static_cast<size_t>(slot)] = last;
    last->fxSlot_ = slot;
    renderers_.pop_back();
    // Has to come after the slot update above: when r is itself the last entry, that line writes
    // to r as well.
    r->fxSlot_ = -1;
}

Camera* FxScene::activeCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_)
        if (!best || c->depth >= best->depth) best = c;
    return best;
}

void FxScene::addLine(const Vec3& from, const Vec3& to, const Color& color, float duration) {
    // Past the cap new lines are dropped silently until older ones expire.
    if (lines_.size() >= kMaxDebugLines) return;
    // now_ is the time of the last frame end. At 12 s a duration of 2 gives 14, and the line goes
    // at the first frame end at or after that; 0 goes at the next one.
    lines_.push_back({from, to, color, duration > 0 ? now_ + duration : 0});
}

void FxScene::onFrameEnd(World& world) {
    // The clock moves first, so lines are judged against this frame's time.
    now_ = world.time().unscaledTime;
    std::erase_if(lines_, [this](const DebugLine& l) { return l.until <= now_; });
}

void DebugDraw::line(const Vec3& from, const Vec3& to, const Color& color, float duration) {
    if (FxScene* fx = FxScene::get(); fx && fx->debugLinesShown()) fx->addLine(from, to, color, duration);
}

void DebugDraw::ray(const Vec3& origin, const Vec3& dir, const Color& color, float duration) {
    line(origin, origin + dir, color, duration);
}

bool DebugDraw::shown() {
    FxScene* fx = FxScene::get();
    return fx && fx->debugLinesShown();
}

} // namespace engine
