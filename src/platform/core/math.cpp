/*
 * Implements the scalar, vector, rotation and colour helpers as stateless functions, mostly thin
 * layers over GLM. Degrees are turned into radians just before GLM or the standard library needs
 * them, and back on return. Degenerate input, such as a zero vector or opposite directions, is
 * mostly caught before a division or normalisation, and a defined fallback is returned. The
 * rotation builders rest on angleAxis and fromToRotation, while eulerAngles undoes the order that
 * euler composes.
 */
#include "platform/core/math.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/constants.hpp>
#include <glm/gtx/quaternion.hpp>

namespace eng {

float clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
float clamp01(float v) {
    return clamp(v, 0.f, 1.f);
}
float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
float lerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

float inverseLerp(float a, float b, float v) {
    if (a == b) return 0.f;
    return clamp01((v - a) / (b - a));
}

float moveTowards(float current, float target, float maxDelta) {
    // Returning the target once it is within reach prevents overshoot: with a step of 3, 0 moves
    // to 3 on the way to 10, and 9 lands on 10. A negative step moves away from the target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + sign(target - current) * maxDelta;
}

float repeat(float t, float length) {
    // floor, unlike fmod, wraps negative values upward: -30 with length 360 gives -30 + 360 = 330.
    // The clamp absorbs rounding error at the ends.
    return clamp(t - std::floor(t / length) * length, 0.f, length);
}

float deltaAngle(float current, float target) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20.
    // An exact half turn stays +180.
    float d = repeat(target - current, 360.f);
    if (d > 180.f) d -= 360.f;
    return d;
}

float lerpAngle(float a, float b, float t) {
    return a + deltaAngle(a, b) * clamp01(t);
}

float sign(float v) {
    return v >= 0.f ? 1.f : -1.f;
}

double roundHalfEven(double v) {
    double r = std::round(v);  // half away from zero
    // Only exact ties are redone, by rounding half the value and doubling it: 2.5 gives 1.25, then
    // 1, then 2; 3.5 gives 1.75, then 2, then 4.
    if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);
    return r;
}

float roundHalfEven(float v) {
    return float(roundHalfEven(double(v)));
}
int roundToIntHalfEven(float v) {
    return int(roundHalfEven(double(v)));
}

bool approximately(float a, float b) {
    // The relative tolerance shrinks to nothing near zero, so a fixed floor of eight epsilons
    // takes over there.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                       std::numeric_limits<float>::epsilon() * 8.f);
}

float magnitude(Vec3 v) {
    return std::sqrt(glm::dot(v, v));
}
float sqrMagnitude(Vec3 v) {
    return glm::dot(v, v);
}
float magnitude(Vec2 v) {
    return std::sqrt(glm::dot(v, v));
}

Vec3 normalized(Vec3 v) {
    float m = magnitude(v);
    return m > 1e-5f ? v / m : Vec3(0.f);
}

Vec2 normalized(Vec2 v) {
    float m = magnitude(v);
    return m > 1e-5f ? v / m : Vec2(0.f);
}

float distance(Vec3 a, Vec3 b) {
    return magnitude(a - b);
}
float dot(Vec3 a, Vec3 b) {
    return glm::dot(a, b);
}
Vec3 cross(Vec3 a, Vec3 b) {
    return glm::cross(a, b);
}
Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * clamp01(t);
}
Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * clamp01(t);
}
Color lerp(Color a, Color b, float t) {
    return a + (b - a) * clamp01(t);
}
Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

Vec3 slerp(Vec3 a, Vec3 b, float t) {
    t = clamp01(t);
    float la = magnitude(a), lb = magnitude(b);
    float length = lerpUnclamped(la, lb, t);
    // A vector of almost no length has no direction to turn, so the blend is a straight line.
    if (la < 1e-6f || lb < 1e-6f) return lerpUnclamped(a, b, t);
    Vec3 da = a / la, db = b / lb;
    // Rounding can push the dot product of unit vectors slightly past 1, where acos returns NaN.
    float c = clamp(glm::dot(da, db), -1.f, 1.f);
    float theta = std::acos(c);
    if (theta < 1e-5f) return da * length;
    Vec3 axisOfTurn;
    // The cross product of opposite vectors is close to zero and cannot give an axis. Crossing
    // with right, or with up when da lies near the x axis, always leaves something to normalise.
    if (c < -0.99999f) {
        // Opposite directions: any perpendicular axis is a shortest arc.
        axisOfTurn = std::fabs(da.x) < 0.9f ? glm::cross(da, axis::right) : glm::cross(da, axis::up);
        axisOfTurn = glm::normalize(axisOfTurn);
    } else {
        axisOfTurn = glm::normalize(glm::cross(da, db));
    }
    Quat turn = glm::angleAxis(theta * t, axisOfTurn);
    return (turn * da) * length;
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDistance) {
    Vec3 d = target - current;
    float m = magnitude(d);
    if (m <= maxDistance || m == 0.f) return target;
    return current + d / m * maxDistance;
}

Vec3 projectOnPlane(Vec3 v, Vec3 n) {
    float s = glm::dot(n, n);
    // Dividing by the squared length means n need not be a unit vector. For a near-zero n this
    // returns v and project returns zero, so the two parts still add up to v.
    if (s < std::numeric_limits<float>::epsilon()) return v;
    return v - n * (glm::dot(v, n) / s);
}

Vec3 project(Vec3 v, Vec3 n) {
    float s = glm::dot(n, n);
    if (s < std::numeric_limits<float>::epsilon()) return Vec3(0.f);
    return n * (glm::dot(v, n) / s);
}

// n must have unit length; there is no division by its squared length here as there is in project.
Vec3 reflect(Vec3 d, Vec3 n) {
    return d - 2.f * glm::dot(d, n) * n;
}

Vec3 clampMagnitude(Vec3 v, float maxLength) {
    float s = sqrMagnitude(v);
    if (s > maxLength * maxLength) return v / std::sqrt(s) * maxLength;
    return v;
}

float angle(Vec3 from, Vec3 to) {
    float denom = std::sqrt(sqrMagnitude(from) * sqrMagnitude(to));
    if (denom < 1e-15f) return 0.f;
    return std::acos(clamp(glm::dot(from, to) / denom, -1.f, 1.f)) * kRad2Deg;
}

float signedAngle(Vec3 from, Vec3 to, Vec3 ax) {
    float a = angle(from, to);
    // sign(0) is 1, so parallel and opposite vectors give a positive angle.
    float s = sign(glm::dot(ax, glm::cross(from, to)));
    return a * s;
}

float angle(Vec2 from, Vec2 to) {
    return angle(Vec3(from, 0.f), Vec3(to, 0.f));
}

bool sameVector(Vec3 a, Vec3 b) {
    return sqrMagnitude(a - b) < 1e-10f;
}
bool sameVector(Vec2 a, Vec2 b) {
    return glm::dot(a - b, a - b) < 1e-10f;
}
bool nearlyEqual(Vec3 a, Vec3 b, float eps) {
    return sqrMagnitude(a - b) < eps;
}
bool nearlyEqual(Vec2 a, Vec2 b, float eps) {
    return glm::dot(a - b, a - b) < eps;
}

Quat angleAxis(float degrees, Vec3 ax) {
    Vec3 n = normalized(ax);
    if (n == Vec3(0.f)) return kIdentity;
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat euler(Vec3 d) {
    return euler(d.x, d.y, d.z);
}

Quat euler(float pitch, float yaw, float roll) {
    // A quaternion product applies its rightmost factor first: roll, then pitch, then yaw.
    // eulerAngles depends on this order.
    return angleAxis(yaw, axis::up) * angleAxis(pitch, axis::right) * angleAxis(roll, axis::forward);
}

namespace {
float wrap360(float degrees) {
    float r = std::fmod(degrees, 360.f);
    if (r < 0.f) r += 360.f;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which must read as 0.
    if (r >= 360.f) r -= 360.f;
    return r;
}
}  // namespace

Vec3 eulerAngles(Quat q) {
    // Inverse of yaw * pitch * roll: read the rotated basis.
    q = glm::normalize(q);
    Vec3 f = q * axis::forward;
    Vec3 u = q * axis::up;
    Vec3 r = q * axis::right;
    // In this rotation order f.y is -sin(pitch), f.x and f.z carry the yaw, and r.y and u.y are
    // the sine and cosine of roll, both scaled by cos(pitch). Near vertical that scale vanishes,
    // hence the separate branch below.
    float pitch = std::asin(clamp(-f.y, -1.f, 1.f));
    float yaw, roll;
    if (std::fabs(f.y) < 0.99999f) {
        yaw = std::atan2(f.x, f.z);
        roll = std::atan2(r.y, u.y);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; keep roll 0.
        yaw = std::atan2(-u.x * f.y, -u.z * f.y);
        roll = 0.f;
    }
    return {wrap360(pitch * kRad2Deg), wrap360(yaw * kRad2Deg), wrap360(roll * kRad2Deg)};
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = normalized(forward);
    if (f == Vec3(0.f)) return kIdentity;
    Vec3 r = glm::cross(up, f);
    // With up parallel to forward, or zero, there is no sideways axis to build the basis from.
    if (sqrMagnitude(r) < 1e-12f) return fromToRotation(axis::forward, f);
    r = glm::normalize(r);
    // Up is rebuilt from f and r because the given one may lean; quat_cast needs perpendicular
    // unit columns.
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: the rotated x, y and z axes
    return glm::normalize(glm::quat_cast(m));
}

Quat fromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = normalized(from), b = normalized(to);
    if (a == Vec3(0.f) || b == Vec3(0.f)) return kIdentity;
    float c = glm::dot(a, b);
    if (c > 0.999999f) return kIdentity;
    if (c < -0.999999f) {
        // A half turn about any perpendicular axis works. Crossing with right vanishes when a lies
        // along x, so up replaces it then.
        Vec3 ax = glm::cross(axis::right, a);
        if (sqrMagnitude(ax) < 1e-6f) ax = glm::cross(axis::up, a);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(ax));
    }
    return glm::rotation(a, b);
}

Quat slerp(Quat a, Quat b, float t) {
    return glm::slerp(a, b, clamp01(t));
}
Quat inverse(Quat q) {
    return glm::inverse(q);
}
Quat normalize(Quat q) {
    return glm::normalize(q);
}

float angle(Quat a, Quat b) {
    // q and -q are the same rotation, so the sign is dropped. The dot product is the cosine of
    // half the angle, hence the doubling. Differences below roughly 0.16 degrees read as 0.
    float d = std::fabs(glm::dot(a, b));
    return d > 0.999999f ? 0.f : std::acos(std::min(d, 1.f)) * 2.f * kRad2Deg;
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
    float a = angle(from, to);
    // Besides finishing on the exact target, this avoids dividing by zero. For rotations 90
    // degrees apart and a limit of 30, the blend factor is 1/3.
    if (a == 0.f) return to;
    return glm::slerp(from, to, std::min(1.f, maxDegrees / a));
}

bool sameRotation(Quat a, Quat b) {
    return std::fabs(glm::dot(a, b)) > 1.f - 1e-6f;
}

// out is written only on success. "#ff8000" gives 1, 128/255 (about 0.502) and 0, with alpha left
// at 1.
bool colorFromHex(std::string_view text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    float channels[4] = {1.f, 1.f, 1.f, 1.f};
    for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i) {
        const int hi = digit(text[1 + 2 * i]), lo = digit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) return false;
        channels[i] = float(hi * 16 + lo) / 255.f;
    }
    out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

}  // namespace eng
