#pragma once

// The world's math. Left-handed display convention: x right, y up, z forward. A positive
// rotation about up turns forward toward right; about forward it turns +x toward +y; about
// right it turns forward toward down. Those are exactly the rotations of the ordinary
// quaternion formulas, so GLM's algebra is used unchanged and only the names follow the game.
// Angles are in degrees at this interface, distances in metres.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;  // r, g, b, a in 0..1

namespace axis {
inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 down{0, -1, 0};
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 left{-1, 0, 0};
inline constexpr Vec3 forward{0, 0, 1};
inline constexpr Vec3 back{0, 0, -1};
}  // namespace axis

inline const Quat kIdentity{1, 0, 0, 0};  // w, x, y, z

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

// --- scalars -------------------------------------------------------------------------------
float clamp(float v, float lo, float hi);
float clamp01(float v);
float lerp(float a, float b, float t);  // t clamped to 0..1
float lerpUnclamped(float a, float b, float t);
float inverseLerp(float a, float b, float v);  // clamped to 0..1; 0 when a == b
float moveTowards(float current, float target, float maxDelta);
float repeat(float t, float length);            // t mod length, always in [0, length)
float deltaAngle(float current, float target);  // shortest signed difference in degrees, -180..180
float lerpAngle(float a, float b, float t);
float sign(float v);           // 1 for v >= 0, -1 otherwise
float roundHalfEven(float v);  // 2.5 -> 2, 3.5 -> 4, -2.5 -> -2
double roundHalfEven(double v);
int roundToIntHalfEven(float v);
bool approximately(float a, float b);  // within a small relative epsilon

// "#rrggbb" or "#rrggbbaa" (hex digits, either case) as a colour; false for anything else.
bool colorFromHex(std::string_view text, Color& out);

// --- vectors -------------------------------------------------------------------------------
float magnitude(Vec3 v);
float sqrMagnitude(Vec3 v);
float magnitude(Vec2 v);
Vec3 normalized(Vec3 v);  // zero for a vector too short to normalise
Vec2 normalized(Vec2 v);
float distance(Vec3 a, Vec3 b);
float dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
Vec3 lerp(Vec3 a, Vec3 b, float t);  // t clamped
Vec2 lerp(Vec2 a, Vec2 b, float t);
Color lerp(Color a, Color b, float t);
Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t);
// Turns the direction of a toward b along the shortest arc while the length goes linearly.
Vec3 slerp(Vec3 a, Vec3 b, float t);
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDistance);
Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal);
Vec3 project(Vec3 v, Vec3 onNormal);
Vec3 reflect(Vec3 direction, Vec3 normal);
Vec3 clampMagnitude(Vec3 v, float maxLength);
float angle(Vec3 from, Vec3 to);  // unsigned, degrees, 0..180
float signedAngle(Vec3 from, Vec3 to, Vec3 axis);
float angle(Vec2 from, Vec2 to);

// Vector equality used across the game: squared length of the difference below 1e-10.
bool sameVector(Vec3 a, Vec3 b);
bool sameVector(Vec2 a, Vec2 b);
// The looser equality some rules use: squared length of the difference below eps (0.00001).
bool nearlyEqual(Vec3 a, Vec3 b, float eps = 0.00001f);
bool nearlyEqual(Vec2 a, Vec2 b, float eps = 0.00001f);

// --- rotations -----------------------------------------------------------------------------
// Rotation from Euler angles in degrees: z (roll) first, then x (pitch), then y (yaw).
Quat euler(Vec3 degrees);
Quat euler(float pitch, float yaw, float roll);
// Euler angles in degrees, each read in 0..360.
Vec3 eulerAngles(Quat q);
Quat angleAxis(float degrees, Vec3 axis);
// Forward axis along `forward`, up axis as close to `up` as possible. A zero forward gives
// the identity; a forward parallel to up keeps the shortest turn from the z axis.
Quat lookRotation(Vec3 forward, Vec3 up = axis::up);
Quat fromToRotation(Vec3 from, Vec3 to);
Quat slerp(Quat a, Quat b, float t);  // t clamped
Quat inverse(Quat q);
float angle(Quat a, Quat b);  // degrees, 0..180
Quat rotateTowards(Quat from, Quat to, float maxDegrees);
Quat normalize(Quat q);
bool sameRotation(Quat a, Quat b);  // equal up to float error (and sign)

}  // namespace eng
