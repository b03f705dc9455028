/*
 * Builds the corners and indices of the drawable shapes on the CPU. makeMesh picks a builder and
 * its level of detail by kind: spheres and capsules are lists of rings handed to revolve,
 * cylinders add flat caps of their own, and the distant shapes are stretched afterwards.
 * makeTriangles stands apart and turns a caller's corner list into flat-shaded triangles. The
 * built-in shapes wind counter-clockwise seen from outside, which any new face must keep to match
 * its normal.
 */
#include "platform/render/mesh.hpp"

#include <cmath>
#include <string>

#include "platform/core/log.hpp"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

// Each face appends four corners of its own, since neighbouring faces meet at an edge with
// different normals. With u x v = n, the order 0, 1, 2 and 0, 2, 3 winds counter-clockwise seen
// from the side n points to.
void addQuadFace(MeshData& m, Vec3 centre, Vec3 n, Vec3 u, Vec3 v) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    const Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (Vec2 c : corners)
        m.vertices.push_back({centre + u * (c.x - 0.5f) + v * (c.y - 0.5f), n, c});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// u x v = n, with v up the face where that makes sense (so texture rows run level).
void faceAxes(Vec3 n, Vec3& u, Vec3& v) {
    // On a face pointing up or down, the up axis would be parallel to n and the cross product
    // zero, so forward takes its place.
    v = std::abs(n.y) > 0.5f ? axis::forward : axis::up;
    u = glm::cross(v, n);
}

// Rings of a surface of revolution around y, joined into triangles. Each ring: (angle from the
// top, y offset); vertices repeat the first column at the end so texture coordinates wrap. With
// `onePole` a ring collapsed to a point (a pole) is one corner instead of a column of them, which
// the far shapes want: there a corner shaded costs more than a texture's pole looks.
MeshData revolve(const std::vector<std::pair<float, float>>& rings, int segments, float radius, float height,
                 bool onePole = false) {
    MeshData m;
    int cols = segments + 1;
    // Index of each ring's first corner. It can't be computed as r * cols, because a pole may hold
    // a single corner: 6 segments and 5 rings with single poles start at 0, 1, 8, 15 and 22.
    std::vector<std::uint32_t> first(rings.size());
    std::vector<bool> pole(rings.size());
    for (std::size_t r = 0; r < rings.size(); ++r) {
        auto [phi, yOffset] = rings[r];
        first[r] = std::uint32_t(m.vertices.size());
        // The sine of a float pi is not exactly zero but a hair below it, hence a tolerance rather
        // than a test for equality.
        pole[r] = onePole && std::sin(phi) <= 1e-5f;
        for (int s = 0; s < (pole[r] ? 1 : cols); ++s) {
            float theta = 2.f * kPi * float(s) / float(segments);
            Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            Vec3 p = n * radius + Vec3(0, yOffset, 0);
            // A lone pole corner serves all columns, so it takes the middle of the texture. The
            // vertical coordinate runs from 0 at the bottom to 1 at the top, as long as height is
            // the shape's full height.
            const float u = pole[r] ? 0.5f : float(s) / float(segments);
            m.vertices.push_back({p, n, Vec2(u, 0.5f + p.y / height)});
        }
    }
    // At a pole the column is ignored, so s and s + 1 both name the single corner there.
    auto at = [&](std::size_t r, int s) { return first[r] + (pole[r] ? 0u : std::uint32_t(s)); };
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        for (int s = 0; s < segments; ++s) {
            // a and d lie on the upper ring, b and c on the lower one. At a top pole a and d
            // coincide and the first triangle has no area; at a bottom pole b and c coincide and
            // the second has none.
            auto a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
            // Skip the slivers at the poles, where a ring has collapsed to a point.
            if (std::sin(rings[r].first) > 1e-5f) m.indices.insert(m.indices.end(), {a, d, c});
            if (std::sin(rings[r + 1].first) > 1e-5f) m.indices.insert(m.indices.end(), {a, c, b});
        }
    }
    return m;
}

// The shape stretched by `scale` (the normals stay those of the round shape it stands for).
MeshData widened(MeshData m, Vec3 scale) {
    for (auto& v : m.vertices)
        v.position *= scale;
    return m;
}

}  // namespace

MeshData makeBox() {
    MeshData m;
    const Vec3 normals[6] = {axis::right, axis::left, axis::up, axis::down, axis::forward, axis::back};
    for (Vec3 n : normals) {
        Vec3 u, v;
        faceAxes(n, u, v);
        addQuadFace(m, n * 0.5f, n, u, v);
    }
    return m;
}

MeshData makePlane() {
    MeshData m;
    Vec3 u, v;
    faceAxes(axis::up, u, v);
    addQuadFace(m, axis::zero, axis::up, u, v);
    return m;
}

// rings counts the bands from pole to pole, so there is one more entry than that. At least two are
// needed to get a ring between the poles. The triangles come to 2 * segments * (rings - 1): 4
// segments and 2 rings make the 8 of an octahedron.
MeshData makeSphere(int segments, int rings, bool onePole) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    std::vector<std::pair<float, float>> r;
    for (int i = 0; i <= rings; ++i)
        r.push_back({kPi * float(i) / float(rings), 0.f});
    return revolve(r, segments, 0.5f, 1.f, onePole);
}

// Two quarter arcs, the upper one raised by 0.5 and the lower one dropped by 0.5. Both include the
// ring at 90 degrees, and the band between those two rings is the straight side. With the radius
// of 0.5 the ends reach y = 1 and y = -1.
MeshData makeCapsule(int segments, int capRings, bool onePole) {
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    std::vector<std::pair<float, float>> r;
    for (int i = 0; i <= capRings; ++i)
        r.push_back({0.5f * kPi * float(i) / float(capRings), 0.5f});
    for (int i = 0; i <= capRings; ++i)
        r.push_back({0.5f * kPi * (1.f + float(i) / float(capRings)), -0.5f});
    return revolve(r, segments, 0.5f, 2.f, onePole);
}

MeshData makeCylinder(int segments) {
    segments = std::max(segments, 3);
    MeshData m;
    int cols = segments + 1;
    for (int s = 0; s < cols; ++s) {
        float theta = 2.f * kPi * float(s) / float(segments);
        Vec3 n(std::cos(theta), 0, std::sin(theta));
        float u = float(s) / float(segments);
        m.vertices.push_back({n * 0.5f + Vec3(0, -1, 0), n, {u, 0}});
        m.vertices.push_back({n * 0.5f + Vec3(0, 1, 0), n, {u, 1}});
    }
    for (int s = 0; s < segments; ++s) {
        // Side corners come in pairs, bottom at 2 * s and top at 2 * s + 1, so the first quad is
        // 0, 1, 3, 2. The extra last column keeps s + 1 in range and lets the texture end at u =
        // 1.
        auto a = std::uint32_t(2 * s), b = a + 1, c = a + 3, d = a + 2;
        m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
    }
    // The caps repeat the rim corners because their normals point along y, not outward. Seen from
    // above, the angle runs the opposite way from seen below, so the two caps list their rim
    // corners in opposite order.
    for (float y : {1.f, -1.f}) {
        Vec3 n(0, y, 0);
        auto centre = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({Vec3(0, y, 0), n, {0.5f, 0.5f}});
        for (int s = 0; s < cols; ++s) {
            float theta = 2.f * kPi * float(s) / float(segments);
            Vec3 p(0.5f * std::cos(theta), y, 0.5f * std::sin(theta));
            m.vertices.push_back({p, n, {0.5f + p.x, 0.5f + p.z}});
        }
        for (int s = 0; s < segments; ++s) {
            std::uint32_t p0 = centre + 1 + s, p1 = p0 + 1;
            if (y > 0)
                m.indices.insert(m.indices.end(), {centre, p1, p0});
            else
                m.indices.insert(m.indices.end(), {centre, p0, p1});
        }
    }
    return m;
}

MeshData makeMesh(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box:
            return makeBox();
        case MeshKind::Plane:
            return makePlane();
        case MeshKind::Sphere:
            return makeSphere();
        case MeshKind::Capsule:
            return makeCapsule();
        case MeshKind::Cylinder:
            return makeCylinder();
        // Empty because the corners belong to the renderer; makeTriangles builds that kind.
        case MeshKind::Triangles:
            return {};
        case MeshKind::LowSphere:
            return makeSphere(8, 5);
        case MeshKind::LowCapsule:
            return makeCapsule(8, 2);
        case MeshKind::LowCylinder:
            return makeCylinder(8);
        case MeshKind::FarSphere:
            return makeSphere(6, 4, true);
        case MeshKind::FarCapsule:
            return makeCapsule(6, 1, true);
        case MeshKind::FarCylinder:
            return makeCylinder(6);
        case MeshKind::DistantSphere:
            return widened(makeSphere(4, 2, true), Vec3(kDistantSphereWidening));
        case MeshKind::DistantCapsule:
            return widened(makeCapsule(4, 1, true), Vec3(kDistantRoundWidening, 1.f, kDistantRoundWidening));
        case MeshKind::DistantCylinder:
            return widened(makeCylinder(4), Vec3(kDistantRoundWidening, 1.f, kDistantRoundWidening));
    }
    return {};
}

MeshData makeTriangles(const std::vector<Vec3>& corners, const std::vector<int>& indices,
                       std::string_view owner) {
    MeshData m;
    int dropped = 0;
    // Written as i + 2 so an empty list can't wrap the unsigned size below zero. Seven indices
    // give two triangles, and the leftover one is only reported.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        int ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
        auto bad = [&](int k) { return k < 0 || std::size_t(k) >= corners.size(); };
        if (bad(ia) || bad(ib) || bad(ic)) {
            ++dropped;
            continue;
        }
        Vec3 a = corners[ia], b = corners[ib], c = corners[ic];
        Vec3 n = normalized(glm::cross(b - a, c - a));
        Vec3 an = glm::abs(n);
        // Projects along the normal's largest axis, so the texture is never seen edge-on. A floor
        // with normal (0, 1, 0) takes x and z, which makes one texture repeat one object unit.
        // Ties go to x, then y.
        auto uvOf = [&](Vec3 p) {
            if (an.x >= an.y && an.x >= an.z) return Vec2(p.z, p.y);
            if (an.y >= an.z) return Vec2(p.x, p.z);
            return Vec2(p.x, p.y);
        };
        // Corners are not shared between triangles, since each carries its own triangle's normal
        // and projection.
        auto base = static_cast<std::uint32_t>(m.vertices.size());
        for (Vec3 p : {a, b, c})
            m.vertices.push_back({p, n, uvOf(p)});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
    }
    // One line for the whole mesh, however many triangles were dropped.
    if (dropped > 0 || indices.size() % 3 != 0)
        Log::warn("render", std::string(owner.empty() ? "mesh" : owner) + ": " + std::to_string(dropped) +
                                " triangle(s) with indices out of range dropped" +
                                (indices.size() % 3 ? ", and a trailing partial triangle" : ""));
    return m;
}

}  // namespace eng
