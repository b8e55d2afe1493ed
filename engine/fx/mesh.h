#pragma once
// Triangle meshes the renderer draws: the primitives every scene is built from, and any mesh
// code adds under a name. Meshes never change once made, so a renderer may upload one once and
// keep it for as long as the process lives (keyed by id()).
//
// Primitives, in the object's own axes (+X right, +Y up, +Z forward), all centred on the origin:
//   "Cube"      1 x 1 x 1
//   "Sphere"    diameter 1
//   "Cylinder"  diameter 1, height 2 (y from -1 to 1), capped
//   "Capsule"   diameter 1, height 2 including the two half-sphere ends
//   "Plane"     10 x 10 in the XZ plane, facing +Y (a floor), texture once across it
//   "Quad"      1 x 1 in the XY plane, facing -Z (towards a camera that looks along +Z)
//   "FamilyCarTyre"  a wheel: diameter 1, 0.4 wide along X (the axle), a dark tread band with a
//                    lighter hub on both faces (vertex uv.y: 0 tread, 1 hub, for a two-tone texture)
// Triangles wind so that, seen from outside, cross(b - a, c - a) points along the outward normal.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/codec.h"
#include "engine/core/math.h"

namespace engine {

struct MeshVertex {
    Vec3 position{0};
    Vec3 normal{0, 1, 0};
    Vec2 uv{0};
};

class Mesh {
    struct Private {};

public:
    Mesh(Private, std::string name, std::vector<MeshVertex> vertices, std::vector<uint32_t> indices);

    const std::string& name() const { return name_; }
    /// Unique for the process; a renderer's upload cache keys on it.
    uint64_t id() const { return id_; }
    const std::vector<MeshVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; } ///< three per triangle
    /// A sphere holding every vertex, in the mesh's own units (for culling).
    const Vec3& boundsCenter() const { return boundsCenter_; }
    float boundsRadius() const { return boundsRadius_; }
    /// Half the size of the box around every vertex (centred on boundsCenter).
    const Vec3& boundsHalfSize() const { return boundsHalfSize_; }

    /// A mesh from vertices and triangle indices. Indices that point past the vertices, and a
    /// trailing partial triangle, are dropped (with one error line) so a renderer never reads
    /// outside the vertex array.
    static std::shared_ptr<const Mesh> create(std::string name, std::vector<MeshVertex> vertices,
                                              std::vector<uint32_t> indices);

    // --- the table of meshes by name --------------------------------------------------------------
    /// The mesh of that name (a primitive or one added), or null.
    static std::shared_ptr<const Mesh> find(std::string_view name);
    /// Puts a mesh in the table under its name, replacing one of the same name.
    static void add(std::shared_ptr<const Mesh> mesh);
    /// The mesh to draw into a shadow map for `mesh`: for the curved primitives of the table a
    /// version with fewer segments (the same outline at shadow-map resolution), else `mesh`.
    static const Mesh& shadowCaster(const Mesh& mesh);

    // --- primitive builders (also reachable by name through find) ----------------------------------
    static std::shared_ptr<const Mesh> cube();
    static std::shared_ptr<const Mesh> sphere(int segments = 24, int rings = 16);
    static std::shared_ptr<const Mesh> cylinder(int segments = 24);
    static std::shared_ptr<const Mesh> capsule(int segments = 24, int rings = 8);
    static std::shared_ptr<const Mesh> plane();
    static std::shared_ptr<const Mesh> quad();
    static std::shared_ptr<const Mesh> tyre(int segments = 24);

private:
    std::string name_;
    uint64_t id_;
    std::vector<MeshVertex> vertices_;
    std::vector<uint32_t> indices_;
    Vec3 boundsCenter_{0};
    Vec3 boundsHalfSize_{0};
    float boundsRadius_ = 0;
};

using MeshPtr = std::shared_ptr<const Mesh>;

/// Scene fields of mesh type hold a mesh name ("Cube") or null; an unknown name stops the load.
template <>
struct Codec<MeshPtr> {
    static void read(const Json& j, MeshPtr& v, LoadContext& ctx);
    static void write(const MeshPtr& v, Json& out);
    static void copy(MeshPtr& dst, const MeshPtr& src, const CloneMap&) { dst = src; }
    static bool isEmpty(const MeshPtr& v) { return !v; }
};

} // namespace engine
