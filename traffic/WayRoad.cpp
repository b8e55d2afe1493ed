/*
 * Builds a road's point list from its child objects and tags them, once at start, and draws the
 * road while the debug overlay is shown. The list holds direct children only, whereas the drawing
 * walks the whole subtree afresh each frame, so the two can differ when points have children of
 * their own.
 */
#include "traffic/WayRoad.h"

#include "engine/core/game_object.h"
#include "engine/fx/fx_scene.h"

namespace {

void wireCube(const engine::Vec3& c, const engine::Color& color) {
    using engine::Vec3;
    const float h = 0.5f; // 1 x 1 x 1
    Vec3 p[8];
    // The bits of i choose the side on x, y and z: corner 5 (binary 101) lies at +x, -y, +z.
    for (int i = 0; i < 8; ++i) p[i] = c + Vec3(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h);
    // The corners of an edge differ in one bit: the first four edges run along x, the next four
    // along y, the last four along z.
    static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : kEdges) engine::DebugDraw::line(p[e[0]], p[e[1]], color);
}

void collectDepthFirst(engine::Transform& t, std::vector<engine::Transform*>& out) {
    out.push_back(&t);
    for (engine::Transform* child : t.children()) collectDepthFirst(*child, out);
}

} // namespace

void WayRoad::Start() {
    InstanceWayPoint = this; // the last road to start wins
    engine::Transform& self = transform();
    // Replaces whatever the list held before, so a stored list never mixes with the current
    // children.
    waypoints.assign(static_cast<size_t>(self.childCount()), {});
    for (int i = 0; i < self.childCount() && i < static_cast<int>(waypoints.size()); ++i)
        waypoints[static_cast<size_t>(i)] = self.GetChild(i);
    Next();
}

void WayRoad::Next() {
    for (engine::Transform* child : transform().children()) child->gameObject().setTag("Way");
}

void WayRoad::LateUpdate() {
    if (!engine::DebugDraw::shown()) return;
    // The road object and all its descendants, the road first; lines join element i+1 to i+2,
    // which with plain points is point 0 to 1, 1 to 2, ... and never closes the loop.
    drawScratch_.clear();
    collectDepthFirst(transform(), drawScratch_);
    const size_t n = drawScratch_.size();
    for (size_t i = 0; i < n; ++i) {
        wireCube(drawScratch_[i]->position(), colorRoad);
        // Element 0 is the road itself, hence the offset. With three plain points n is 4, and i =
        // 0 and 1 draw the two segments.
        if (ShowLines && i + 2 < n)
            engine::DebugDraw::line(drawScratch_[i + 1]->position(), drawScratch_[i + 2]->position(), colorRoad);
    }
    // Drops the raw pointers so none outlives this call; the vector keeps its capacity for the
    // next frame.
    drawScratch_.clear();
}

void WayRoad::reflect(engine::TypeBuilder<WayRoad>& t) {
    t.field("colorRoad", &WayRoad::colorRoad);
    t.field("ShowLabels", &WayRoad::ShowLabels);
    t.field("ShowLines", &WayRoad::ShowLines);
    t.field("waypoints", &WayRoad::waypoints);
    t.method("Next", &WayRoad::Next);
    t.staticField("InstanceWayPoint", &WayRoad::InstanceWayPoint);
}
