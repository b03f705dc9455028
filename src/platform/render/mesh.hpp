#pragma once

// The built-in shapes as triangle lists, made on the CPU (the renderer uploads them once).
// Triangles wind so that (b - a) x (c - a) points out of the surface.

#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/components.hpp"

namespace eng {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::size_t triangleCount() const { return indices.size() / 3; }
};

MeshData makeBox();    // 1x1x1 around the origin
MeshData makePlane();  // 1x1 in x-z, facing +y
// `onePole`: each pole one corner (the far shapes: fewer corners to shade), not one per column
// (texture coordinates that wrap cleanly over the top).
MeshData makeSphere(int segments = 24, int rings = 16, bool onePole = false);     // diameter 1
MeshData makeCylinder(int segments = 24);                                         // height 2, diameter 1
MeshData makeCapsule(int segments = 24, int capRings = 8, bool onePole = false);  // height 2, diameter 1

// How much wider than the round shape the four-sided distant_ shapes are made, so that their
// outline, averaged over the directions it is seen from, is as wide as the round one's: a
// square of the circle's perimeter (pi / (2 sqrt 2)) across the capsule and cylinder, and an
// octahedron of the sphere's mean width (2 pi / (3 sqrt 2 acos(1/3))) for the sphere.
inline constexpr float kDistantRoundWidening = 1.1107207f;
inline constexpr float kDistantSphereWidening = 1.2031051f;
// A built-in shape by kind (Triangles gives an empty mesh).
MeshData makeMesh(MeshKind kind);
// Flat-shaded triangles from corners and indices; indices out of range drop their triangle
// (with a log line naming `owner`).
MeshData makeTriangles(const std::vector<Vec3>& corners, const std::vector<int>& indices,
                       std::string_view owner = {});

}  // namespace eng
