#include "platform/physics/capsule_box_sweep.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Distance along the unit direction `d` (from `o`) at which the ray enters the capsule from
// `a` to `b` of radius r, if it does within [0, maxT]. The ray starts outside the capsule.
std::optional<float> rayCapsule(Vec3 o, Vec3 d, Vec3 a, Vec3 b, float r, float maxT) {
    const Vec3 ba = b - a, oa = o - a;
    const float baba = dot(ba, ba), bard = dot(ba, d), baoa = dot(ba, oa), rdoa = dot(d, oa),
                oaoa = dot(oa, oa);
    auto sphere = [&](Vec3 centre) -> std::optional<float> {
        const Vec3 oc = o - centre;
        const float bb = dot(d, oc), c = dot(oc, oc) - r * r;
        const float h = bb * bb - c;
        if (h < 0.f) return std::nullopt;
        const float t = -bb - std::sqrt(h);
        if (t < 0.f || t > maxT) return std::nullopt;
        return t;
    };
    const float qa = baba - bard * bard;
    if (qa > 1e-9f * std::max(baba, 1e-9f)) {
        const float qb = baba * rdoa - baoa * bard;
        const float qc = baba * oaoa - baoa * baoa - r * r * baba;
        const float h = qb * qb - qa * qc;
        if (h < 0.f) return std::nullopt;  // misses the infinite cylinder, so the caps too
        const float t = (-qb - std::sqrt(h)) / qa;
        const float y = baoa + t * bard;
        if (y > 0.f && y < baba) {
            if (t < 0.f || t > maxT) return std::nullopt;
            return t;
        }
        return sphere(y <= 0.f ? a : b);
    }
    // Along the axis: only the end spheres can be met first.
    const auto ta = sphere(a), tb = sphere(b);
    if (ta && tb) return std::min(*ta, *tb);
    return ta ? ta : tb;
}

Vec3 clampToBox(Vec3 p, Vec3 e) {
    return {std::clamp(p.x, -e.x, e.x), std::clamp(p.y, -e.y, e.y), std::clamp(p.z, -e.z, e.z)};
}

}  // namespace

std::optional<CapsuleBoxHit> sweepCapsuleBox(Vec3 start, Vec3 motion, float halfSegment, float radius,
                                             Vec3 half) {
    // The box grown by the segment along y: the capsule's centre meets it rounded by the radius.
    const Vec3 e(half.x, half.y + halfSegment, half.z);
    auto onBox = [&](Vec3 q) { return Vec3(q.x, std::clamp(q.y, -half.y, half.y), q.z); };

    // Touching or overlapping where it starts.
    const Vec3 q0 = clampToBox(start, e);
    const Vec3 off = start - q0;
    const float d2 = dot(off, off);
    if (d2 < radius * radius) {
        CapsuleBoxHit hit;
        if (d2 > 1e-12f) {
            hit.normal = off / std::sqrt(d2);
        } else {
            // The centre inside the grown box: out through the nearest face.
            int axis = 0;
            float least = 1e30f;
            for (int i = 0; i < 3; ++i) {
                const float gap = e[i] - std::fabs(start[i]);
                if (gap < least) {
                    least = gap;
                    axis = i;
                }
            }
            hit.normal = Vec3(0.f);
            hit.normal[axis] = start[axis] < 0.f ? -1.f : 1.f;
        }
        hit.point = onBox(q0);
        return hit;
    }

    // The ray of the centre against the grown box inflated by the radius (slabs).
    const float length = magnitude(motion);
    if (length < 1e-9f) return std::nullopt;
    const Vec3 dir = motion / length;
    float tNear = 0.f, tFar = length;
    for (int i = 0; i < 3; ++i) {
        const float lo = -e[i] - radius, hi = e[i] + radius;
        if (std::fabs(dir[i]) < 1e-9f) {
            if (start[i] < lo || start[i] > hi) return std::nullopt;
            continue;
        }
        float t1 = (lo - start[i]) / dir[i], t2 = (hi - start[i]) / dir[i];
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return std::nullopt;
    }

    // Which of the grown box's faces the entry point lies beyond: one face, an edge (two) or a
    // corner (three). Past one face the inflated box is the rounded one; otherwise the rounded
    // edges decide.
    const Vec3 p = start + dir * tNear;
    int beyond = 0;
    Vec3 side(0.f);
    for (int i = 0; i < 3; ++i) {
        if (p[i] < -e[i]) {
            side[i] = -1.f;
            ++beyond;
        } else if (p[i] > e[i]) {
            side[i] = 1.f;
            ++beyond;
        }
    }
    float t = tNear;
    if (beyond >= 2) {
        const Vec3 corner(side.x != 0.f ? side.x * e.x : 0.f, side.y != 0.f ? side.y * e.y : 0.f,
                          side.z != 0.f ? side.z * e.z : 0.f);
        std::optional<float> best;
        for (int k = 0; k < 3; ++k) {
            // Edges along axis k through the region: all of them in a corner region, the one
            // along the axis not crossed in an edge region.
            if (beyond == 2 && side[k] != 0.f) continue;
            Vec3 a = corner, b = corner;
            if (side[k] != 0.f) {
                b[k] = -side[k] * e[k];
            } else {
                a[k] = -e[k];
                b[k] = e[k];
            }
            const auto hitT = rayCapsule(start, dir, a, b, radius, length);
            if (hitT && (!best || *hitT < *best)) best = hitT;
        }
        if (!best) return std::nullopt;
        t = *best;
    }
    const Vec3 centre = start + dir * t;
    const Vec3 q = clampToBox(centre, e);
    CapsuleBoxHit hit;
    hit.fraction = t / length;
    const Vec3 out = centre - q;
    const float outLength = magnitude(out);
    if (outLength > 1e-9f) {
        hit.normal = out / outLength;
    } else {
        hit.normal = Vec3(0.f);
        for (int i = 0; i < 3; ++i)
            if (side[i] != 0.f) hit.normal[i] = side[i];
        hit.normal = normalized(hit.normal);
    }
    hit.point = onBox(q);
    return hit;
}

}  // namespace eng
