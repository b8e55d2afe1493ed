#include "engine/fx/mesh.h"

#include <atomic>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/core/json.h"
#include "engine/core/log.h"

namespace engine {

namespace {

std::atomic<uint64_t> g_nextMeshId{1};

std::map<std::string, MeshPtr, std::less<>>& table() {
    static std::map<std::string, MeshPtr, std::less<>> t;
    return t;
}

struct Builder {
    std::vector<MeshVertex> v;
    std::vector<uint32_t> i;

    uint32_t vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
        v.push_back({p, n, uv});
        return static_cast<uint32_t>(v.size() - 1);
    }
    void tri(uint32_t a, uint32_t b, uint32_t c) {
        i.push_back(a);
        i.push_back(b);
        i.push_back(c);
    }
    /// A rectangle facing `n`, as a viewer in front of it sees it: `right` and `up` are half
    /// extents along the viewer's right and up (so the texture reads the right way round).
    void face(const Vec3& center, const Vec3& right, const Vec3& up, const Vec3& n) {
        uint32_t a = vertex(center - right - up, n, {0, 0});
        uint32_t b = vertex(center + right - up, n, {1, 0});
        uint32_t c = vertex(center + right + up, n, {1, 1});
        uint32_t d = vertex(center - right + up, n, {0, 1});
        // Our axes are left-handed: right x up points away from the viewer, so wind a-c-b.
        tri(a, c, b);
        tri(a, d, c);
    }
    /// Quads between consecutive rows of `cols + 1` vertices each, rows going up.
    void grid(uint32_t first, int rows, int cols) {
        auto at = [&](int r, int c) { return first + static_cast<uint32_t>(r * (cols + 1) + c); };
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                uint32_t a = at(r, c), b = at(r, c + 1), cc = at(r + 1, c + 1), d = at(r + 1, c);
                tri(a, b, cc);
                tri(a, cc, d);
            }
    }
    MeshPtr make(std::string name) { return Mesh::create(std::move(name), std::move(v), std::move(i)); }
};

/// A ring of `segments + 1` vertices (the seam doubled for the texture) at height y.
void ring(Builder& b, float y, float radius, const Vec3& normalTilt, float normalRadial, float vCoord, int segments) {
    for (int s = 0; s <= segments; ++s) {
        float t = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
        Vec3 dir(std::sin(t), 0, std::cos(t));
        Vec3 n = math::normalized(dir * normalRadial + normalTilt);
        b.vertex(Vec3(dir.x * radius, y, dir.z * radius), n,
                 {1.0f - static_cast<float>(s) / static_cast<float>(segments), vCoord});
    }
}

void cap(Builder& b, float y, float radius, bool top, int segments) {
    Vec3 n(0, top ? 1.0f : -1.0f, 0);
    uint32_t center = b.vertex(Vec3(0, y, 0), n, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(b.v.size());
    for (int s = 0; s <= segments; ++s) {
        float t = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
        Vec3 p(std::sin(t) * radius, y, std::cos(t) * radius);
        b.vertex(p, n, {0.5f + p.x / (2 * radius), 0.5f + p.z / (2 * radius)});
    }
    for (int s = 0; s < segments; ++s) {
        uint32_t p0 = first + static_cast<uint32_t>(s), p1 = p0 + 1;
        if (top) b.tri(center, p0, p1);
        else b.tri(center, p1, p0);
    }
}

} // namespace

Mesh::Mesh(Private, std::string name, std::vector<MeshVertex> vertices, std::vector<uint32_t> indices)
    : name_(std::move(name)), id_(g_nextMeshId++), vertices_(std::move(vertices)), indices_(std::move(indices)) {
    if (vertices_.empty()) return;
    Vec3 lo = vertices_[0].position, hi = lo;
    for (const auto& v : vertices_) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    boundsCenter_ = (lo + hi) * 0.5f;
    boundsHalfSize_ = (hi - lo) * 0.5f;
    for (const auto& v : vertices_) boundsRadius_ = std::max(boundsRadius_, glm::length(v.position - boundsCenter_));
}

MeshPtr Mesh::create(std::string name, std::vector<MeshVertex> vertices, std::vector<uint32_t> indices) {
    size_t whole = indices.size() - indices.size() % 3;
    std::vector<uint32_t> kept;
    kept.reserve(whole);
    bool dropped = whole != indices.size();
    for (size_t t = 0; t < whole; t += 3) {
        if (indices[t] >= vertices.size() || indices[t + 1] >= vertices.size() || indices[t + 2] >= vertices.size()) {
            dropped = true;
            continue;
        }
        kept.insert(kept.end(), {indices[t], indices[t + 1], indices[t + 2]});
    }
    if (dropped)
        Debug::LogError("mesh '" + name + "': triangles with indices past its " + std::to_string(vertices.size()) +
                        " vertices were dropped");
    return std::make_shared<const Mesh>(Private{}, std::move(name), std::move(vertices), std::move(kept));
}

namespace {
std::unordered_map<uint64_t, MeshPtr>& casters() {
    static std::unordered_map<uint64_t, MeshPtr> c; // table primitive's id -> its coarse caster
    return c;
}
} // namespace

MeshPtr Mesh::find(std::string_view name) {
    auto& t = table();
    if (t.empty()) {
        for (MeshPtr m : {cube(), sphere(), cylinder(), capsule(), plane(), quad(), tyre()}) t.emplace(m->name(), m);
        auto& c = casters();
        c.emplace(t.at("Sphere")->id(), sphere(12, 8));
        c.emplace(t.at("Cylinder")->id(), cylinder(12));
        c.emplace(t.at("Capsule")->id(), capsule(12, 4));
        c.emplace(t.at("FamilyCarTyre")->id(), tyre(12));
    }
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second;
}

const Mesh& Mesh::shadowCaster(const Mesh& mesh) {
    const auto& c = casters();
    auto it = c.find(mesh.id());
    return it == c.end() ? mesh : *it->second;
}

void Mesh::add(MeshPtr mesh) {
    if (!mesh) return;
    find(""); // make sure the primitives are in before anything can replace one
    table()[mesh->name()] = std::move(mesh);
}

MeshPtr Mesh::cube() {
    Builder b;
    const float h = 0.5f;
    const Vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // Each face as a viewer in front of it sees it (left-handed: right x up = away from them).
    b.face(-Z * h, X * h, Y * h, -Z);  // front, seen from -Z
    b.face(Z * h, -X * h, Y * h, Z);   // back
    b.face(X * h, Z * h, Y * h, X);    // right side
    b.face(-X * h, -Z * h, Y * h, -X); // left side
    b.face(Y * h, X * h, Z * h, Y);    // top, seen from above with +Z as up
    b.face(-Y * h, -X * h, Z * h, -Y); // bottom
    return b.make("Cube");
}

MeshPtr Mesh::sphere(int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    Builder b;
    for (int r = 0; r <= rings; ++r) {
        float phi = math::kPi * static_cast<float>(r) / static_cast<float>(rings);
        float y = -std::cos(phi) * 0.5f, radius = std::sin(phi) * 0.5f;
        ring(b, y, radius, Vec3(0, -std::cos(phi), 0), std::sin(phi), static_cast<float>(r) / static_cast<float>(rings),
             segments);
    }
    b.grid(0, rings, segments);
    return b.make("Sphere");
}

MeshPtr Mesh::cylinder(int segments) {
    segments = std::max(segments, 3);
    Builder b;
    ring(b, -1, 0.5f, Vec3(0), 1, 0, segments);
    ring(b, 1, 0.5f, Vec3(0), 1, 1, segments);
    b.grid(0, 1, segments);
    cap(b, 1, 0.5f, true, segments);
    cap(b, -1, 0.5f, false, segments);
    return b.make("Cylinder");
}

MeshPtr Mesh::capsule(int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 1);
    Builder b;
    // Bottom half-sphere around y = -0.5 up to its equator, then the top one around y = +0.5:
    // the band between the two equators is the straight side.
    int rows = 0;
    for (int half = 0; half < 2; ++half) {
        float cy = half == 0 ? -0.5f : 0.5f;
        for (int r = 0; r <= rings; ++r) {
            float phi =
                math::kPi * 0.5f * (static_cast<float>(r) / static_cast<float>(rings) + static_cast<float>(half));
            float y = cy - std::cos(phi) * 0.5f, radius = std::sin(phi) * 0.5f;
            ring(b, y, radius, Vec3(0, -std::cos(phi), 0), std::sin(phi), (y + 1) * 0.5f, segments);
            ++rows;
        }
    }
    b.grid(0, rows - 1, segments);
    return b.make("Capsule");
}

MeshPtr Mesh::plane() {
    Builder b;
    b.face(Vec3(0), Vec3(5, 0, 0), Vec3(0, 0, 5), Vec3(0, 1, 0));
    return b.make("Plane");
}

MeshPtr Mesh::quad() {
    Builder b;
    b.face(Vec3(0), Vec3(0.5f, 0, 0), Vec3(0, 0.5f, 0), Vec3(0, 0, -1));
    return b.make("Quad");
}

MeshPtr Mesh::tyre(int segments) {
    segments = std::max(segments, 6);
    // A cylinder built upright (tread around Y), then turned so its axis lies along X. The turn
    // (x, y, z) -> (y, -x, z) is a rotation, so the winding stays outward-facing.
    Builder b;
    ring(b, -1, 0.5f, Vec3(0), 1, 0, segments);
    ring(b, 1, 0.5f, Vec3(0), 1, 0, segments);
    b.grid(0, 1, segments);
    cap(b, 1, 0.5f, true, segments);
    cap(b, -1, 0.5f, false, segments);
    const float halfWidth = 0.2f;
    for (size_t k = 0; k < b.v.size(); ++k) {
        MeshVertex& v = b.v[k];
        Vec3 p = v.position, n = v.normal;
        v.position = Vec3(p.y * halfWidth, -p.x, p.z);
        v.normal = math::normalized(Vec3(n.y, -n.x, n.z));
        // Side vertices read the tread, cap vertices the hub (a ring of rim towards the edge).
        bool capVertex = std::abs(n.y) > 0.5f;
        float r = std::sqrt(p.x * p.x + p.z * p.z) * 2; // 0 centre .. 1 edge
        v.uv = capVertex ? Vec2(0.5f, r < 0.62f ? 1.0f : 0.0f) : Vec2(0.5f, 0.0f);
    }
    return b.make("FamilyCarTyre");
}

void Codec<MeshPtr>::read(const Json& j, MeshPtr& v, LoadContext& ctx) {
    v.reset();
    if (j.is_null()) return;
    if (!j.is_string()) ctx.fail(std::string("expected a mesh name or null, got ") + jsonTypeName(j));
    v = Mesh::find(j.get<std::string>());
    if (!v)
        ctx.fail("unknown mesh " + j.dump() +
                 " (primitives: Cube, Sphere, Cylinder, Capsule, Plane, Quad, FamilyCarTyre)");
}

} // namespace engine

namespace engine {
void Codec<MeshPtr>::write(const MeshPtr& v, Json& out) {
    if (v) out = v->name();
    else out = nullptr;
}
} // namespace engine
