/*
 * Checks the mesh builders by the geometry they return, not against stored vertices. One
 * parameterised test sends each shape of a table through makeMesh and tests its bounds, normals
 * and winding. The plain tests cover what that table leaves out: exact counts, the vertices at the
 * poles, triangle lists with bad indices, and the lookup between kinds and names.
 */
#include "platform/render/mesh.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/log.hpp"

namespace {

using namespace eng;

struct ShapeCase {
    MeshKind kind;
    Vec3 halfExtent;  // the bounding box the shape must fill
    bool closed;      // every triangle faces away from the centre
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, WindsOutwardFillsItsBoxAndHasUnitNormals) {
    const ShapeCase c = GetParam();
    MeshData m = makeMesh(c.kind);
    ASSERT_GT(m.triangleCount(), 0u);
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // The box starts inside out, so the first vertex sets both corners whatever its position.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : m.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-4f);
        EXPECT_GE(v.uv.x, -1e-5f);
        EXPECT_LE(v.uv.x, 1.f + 1e-5f);
    }
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(lo[a], -c.halfExtent[a], 1e-4f) << "axis " << a;
        EXPECT_NEAR(hi[a], c.halfExtent[a], 1e-4f) << "axis " << a;
    }
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        ASSERT_LT(m.indices[i + 2], m.vertices.size());
        const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                         &d = m.vertices[m.indices[i + 2]];
        // The cross product points to the side from which a, b, d run counter-clockwise, and its
        // length is twice the triangle's area, so zero means a collapsed triangle.
        Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
        ASSERT_GT(glm::length(face), 0.f) << "degenerate triangle " << i / 3;
        // The winding agrees with the normals the shading uses.
        EXPECT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0.f) << "triangle " << i / 3;
        // The shapes are centred on the origin, so the centroid serves as the outward direction.
        // The plane has to be left out: its centroids lie at y 0 and its face vectors along y,
        // which makes the dot product 0 and not greater.
        if (c.closed) {
            Vec3 centroid = (a.position + b.position + d.position) / 3.f;
            EXPECT_GT(glm::dot(face, centroid), 0.f) << "triangle " << i / 3 << " faces inward";
        }
    }
}

// Half extents, so a capsule with y 1 is 2 high. The six-sided shapes have corners on x (0.5) and
// flats on z. For four sides, a square's mean width is its perimeter over pi: with corners at
// 0.5553604 that is 4 * 0.7854 / 3.1416 = 1, the width of the round shape.
INSTANTIATE_TEST_SUITE_P(
    BuiltIn, ShapeTest,
    ::testing::Values(ShapeCase{MeshKind::Box, Vec3(0.5f), true},
                      ShapeCase{MeshKind::Plane, Vec3(0.5f, 0.f, 0.5f), false},
                      ShapeCase{MeshKind::Sphere, Vec3(0.5f), true},
                      ShapeCase{MeshKind::Capsule, Vec3(0.5f, 1.f, 0.5f), true},
                      ShapeCase{MeshKind::Cylinder, Vec3(0.5f, 1.f, 0.5f), true},
                      // Six sides: across the flats is 0.5 cos 30 deg.
                      ShapeCase{MeshKind::FarSphere, Vec3(0.5f, 0.5f, 0.4330127f), true},
                      ShapeCase{MeshKind::FarCapsule, Vec3(0.5f, 1.f, 0.4330127f), true},
                      ShapeCase{MeshKind::FarCylinder, Vec3(0.5f, 1.f, 0.4330127f), true},
                      // Four sides, widened so the outline is on average as wide.
                      ShapeCase{MeshKind::DistantSphere, Vec3(0.6015526f), true},
                      ShapeCase{MeshKind::DistantCapsule, Vec3(0.5553604f, 1.f, 0.5553604f), true},
                      ShapeCase{MeshKind::DistantCylinder, Vec3(0.5553604f, 1.f, 0.5553604f), true}));

TEST(Mesh, BoxHasSixFlatFacesAndThePlaneFacesUp) {
    MeshData box = makeBox();
    EXPECT_EQ(box.triangleCount(), 12u);
    // Four corners for each of the six faces: a corner shared between faces could hold only one
    // normal, and the edges would shade round.
    EXPECT_EQ(box.vertices.size(), 24u);
    MeshData plane = makePlane();
    EXPECT_EQ(plane.triangleCount(), 2u);
    for (const MeshVertex& v : plane.vertices)
        EXPECT_EQ(v.normal, axis::up);
    // Triangles has no built-in shape, as its corners come from the caller, so makeMesh returns an
    // empty mesh.
    EXPECT_TRUE(makeMesh(MeshKind::Triangles).vertices.empty());
}

TEST(Mesh, FarRoundShapesHaveOneCornerAtEachPoleNearOnesOnePerColumn) {
    // Finds the highest y first, then counts the vertices within 1e-5 of it, each comparison
    // adding 0 or 1. Vertices at the same place count one by one, so a pole built from several
    // copies shows up as more than 1.
    auto cornersAtTop = [](MeshKind kind) {
        const MeshData m = makeMesh(kind);
        float top = -1e9f;
        for (const MeshVertex& v : m.vertices)
            top = std::max(top, v.position.y);
        int n = 0;
        for (const MeshVertex& v : m.vertices)
            n += v.position.y > top - 1e-5f;
        return n;
    };
    for (MeshKind k :
         {MeshKind::FarSphere, MeshKind::FarCapsule, MeshKind::DistantSphere, MeshKind::DistantCapsule})
        EXPECT_EQ(cornersAtTop(k), 1) << meshKindName(k);
    // Near shapes keep a column of pole corners, so a texture wraps cleanly over the top.
    EXPECT_EQ(cornersAtTop(MeshKind::LowSphere), 9);
    EXPECT_EQ(cornersAtTop(MeshKind::LowCapsule), 9);
}

TEST(Mesh, TrianglesAreFlatShadedAndBadIndicesAreDroppedWithALogLine) {
    LogCapture log;
    // In the order 0, 1, 2 the edges are +z and +x, and z cross x is +y, so the triangle faces up.
    std::vector<Vec3> corners{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    MeshData good = makeTriangles(corners, {0, 1, 2}, "Ramp");
    ASSERT_EQ(good.triangleCount(), 1u);
    for (const MeshVertex& v : good.vertices)
        EXPECT_NEAR(v.normal.y, 1.f, 1e-5f);
    EXPECT_EQ(log.count(LogLevel::Warning), 0);

    // Ten indices: 0 1 2 is good, 0 5 1 goes past the three corners, -1 0 1 is negative, and the
    // last 2 is left over. The leftover makes no triangle and is not counted in the message.
    MeshData bad = makeTriangles(corners, {0, 1, 2, 0, 5, 1, -1, 0, 1, 2}, "Ramp");
    EXPECT_EQ(bad.triangleCount(), 1u);
    EXPECT_TRUE(log.contains("Ramp"));
    EXPECT_TRUE(log.contains("2 triangle(s)"));
}

TEST(Mesh, KindNamesReadBackAndUnknownNamesReadAsBox) {
    for (MeshKind k : {MeshKind::Box, MeshKind::Plane, MeshKind::Sphere, MeshKind::Capsule,
                       MeshKind::Cylinder, MeshKind::Triangles}) {
        bool known = false;
        EXPECT_EQ(meshKindFromName(meshKindName(k), &known), k);
        EXPECT_TRUE(known);
    }
    // The flag starts at the opposite of what "teapot" must give, so the lookup has to write it on
    // failure too. The loop above does the same for success, starting from false.
    bool known = true;
    EXPECT_EQ(meshKindFromName("Sphere", &known), MeshKind::Sphere);
    EXPECT_EQ(meshKindFromName("teapot", &known), MeshKind::Box);
    EXPECT_FALSE(known);
}

}  // namespace
