/*
 * Turns camera, mesh, light and particle settings into what drawing needs: view and projection
 * matrices, screen-to-world conversions, mesh kinds and ids, a light direction, and moving
 * particles. Each component's fields() names the values it loads and saves. The camera's point
 * conversions share one reference screen, y down, and pass through -1..1 coordinates, so they must
 * agree with the projection's field of view and aspect. A particle burst is filled by Play, moved
 * and thinned by simulate on each update, and coloured by age.
 */
#include "platform/render/components.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/time.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/scene.hpp"

namespace eng {

// --- Camera ------------------------------------------------------------------------------------

void Camera::fields(Fields& f) {
    f("fieldOfView", fieldOfView);
    f("nearClipPlane", nearClipPlane);
    f("farClipPlane", farClipPlane);
    f("orthographic", orthographic);
    f("orthographicSize", orthographicSize);
    f("depth", depth);
    f("drawSky", drawSky);
    f("backgroundColor", backgroundColor);
    f("skyTopColor", skyTopColor);
    f("skyHorizonColor", skyHorizonColor);
    f("groundColor", groundColor);
    f("fogDensity", fogDensity);
}

// Keeps both sides at least 1, so a window of 0 x 0 counts as 1 x 1 and a ratio of the two stays
// finite.
void Camera::setPixelSize(Vec2 size) {
    m_pixelSize = Vec2(std::max(size.x, 1.f), std::max(size.y, 1.f));
}

// Built from position and rotation alone, so a scaled transform does not stretch the view.
Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    Mat4 world = glm::translate(Mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
    // Our forward is +z; GL's eye looks down -z, so mirror z after moving into the eye.
    return glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * glm::inverse(world);
}

Mat4 Camera::projectionMatrix() const {
    // The far plane is kept beyond the near one, since equal planes would divide by zero in the
    // matrix.
    float nearZ = std::max(nearClipPlane, 1e-4f);
    float farZ = std::max(farClipPlane, nearZ + 1e-3f);
    if (orthographic) {
        // orthographicSize is half the view's height: size 5 at aspect 2 shows 10 units by 20.
        float h = orthographicSize, w = orthographicSize * aspect();
        return glm::ortho(-w, w, -h, h, nearZ, farZ);
    }
    float fov = clamp(fieldOfView, 1.f, 179.f);
    return glm::perspective(fov * kDeg2Rad, aspect(), nearZ, farZ);
}

namespace {
// Reference coordinates (y down) to -1..1 (y up) and back.
Vec2 toNdc(Vec3 screen) {
    // The top left corner (0, 0) becomes (-1, 1) and the middle of the reference screen (0, 0);
    // fromNdc is the exact inverse.
    return {2.f * screen.x / kReferenceResolution.x - 1.f, 1.f - 2.f * screen.y / kReferenceResolution.y};
}
Vec2 fromNdc(Vec2 ndc) {
    return {(ndc.x + 1.f) * 0.5f * kReferenceResolution.x, (1.f - ndc.y) * 0.5f * kReferenceResolution.y};
}
}  // namespace

// Both projections start the ray on the near plane. Orthographic rays are parallel and differ only
// in origin; perspective rays fan out from the camera's position.
ViewRay Camera::screenPointToRay(Vec3 screenPoint) const {
    Vec2 ndc = toNdc(screenPoint);
    Quat rot = transform().rotation();
    Vec3 pos = transform().position();
    ViewRay ray;
    if (orthographic) {
        Vec3 local(ndc.x * orthographicSize * aspect(), ndc.y * orthographicSize, nearClipPlane);
        ray.origin = pos + rot * local;
        ray.direction = rot * axis::forward;
    } else {
        // Half the view's height at distance 1: a field of view of 90 gives 1. The clamp matches
        // projectionMatrix, so the ray passes through what is drawn there.
        float t = std::tan(clamp(fieldOfView, 1.f, 179.f) * 0.5f * kDeg2Rad);
        Vec3 local(ndc.x * t * aspect(), ndc.y * t, 1.f);
        ray.origin = pos + rot * (local * nearClipPlane);
        ray.direction = normalized(rot * local);
    }
    return ray;
}

// Takes screenPoint.z as the distance along the camera's forward axis, not along the ray. At z = 0
// a perspective camera gives its own position for every x and y.
Vec3 Camera::screenToWorldPoint(Vec3 screenPoint) const {
    Vec2 ndc = toNdc(screenPoint);
    float z = screenPoint.z;
    Vec3 local;
    if (orthographic) {
        local = Vec3(ndc.x * orthographicSize * aspect(), ndc.y * orthographicSize, z);
    } else {
        float t = std::tan(clamp(fieldOfView, 1.f, 179.f) * 0.5f * kDeg2Rad);
        local = Vec3(ndc.x * t * aspect() * z, ndc.y * t * z, z);
    }
    return transform().position() + transform().rotation() * local;
}

// The z returned is the depth along forward, so the result can go back into screenToWorldPoint. It
// is negative for a point behind the camera, whose perspective x and y come out mirrored; check z
// before using them.
Vec3 Camera::worldToScreenPoint(Vec3 worldPoint) const {
    Vec3 local = inverse(transform().rotation()) * (worldPoint - transform().position());
    Vec2 ndc;
    if (orthographic) {
        ndc = Vec2(local.x / (orthographicSize * aspect()), local.y / orthographicSize);
    } else {
        float t = std::tan(clamp(fieldOfView, 1.f, 179.f) * 0.5f * kDeg2Rad);
        // A point level with the eye would divide by zero, so its depth counts as a tiny positive
        // one here; the z returned stays the real one.
        float z = std::abs(local.z) < 1e-6f ? 1e-6f : local.z;
        ndc = Vec2(local.x / (z * t * aspect()), local.y / (z * t));
    }
    Vec2 screen = fromNdc(ndc);
    return Vec3(screen.x, screen.y, local.z);
}

// Picks among enabled cameras: a MainCamera tag wins first, then the lowest depth, and a tie keeps
// the one found first. A tagged camera at depth 5 beats an untagged one at depth 0. Null when none
// is enabled.
Camera* Camera::main(const Scene& scene) {
    Camera* best = nullptr;
    for (Camera* c : scene.findComponents<Camera>()) {
        if (!c->enabled()) continue;
        bool tagged = c->gameObject().compareTag("MainCamera");
        bool bestTagged = best && best->gameObject().compareTag("MainCamera");
        if (!best || (tagged && !bestTagged) || (tagged == bestTagged && c->depth < best->depth)) best = c;
    }
    return best;
}

// --- MeshRenderer ------------------------------------------------------------------------------

namespace {
// Indexed by MeshKind's value in both directions, so the order must match the enum and a new kind
// needs its name at the same place. Names stay lower case, because only the name looked up is
// lowered.
constexpr std::string_view kMeshNames[] = {
    "box",         "plane",        "sphere",         "capsule",         "cylinder",
    "triangles",   "low_sphere",   "low_capsule",    "low_cylinder",    "far_sphere",
    "far_capsule", "far_cylinder", "distant_sphere", "distant_capsule", "distant_cylinder"};
}

// Ignores case, so "Low_Sphere" finds "low_sphere". An unknown name gives Box, which only `known`
// tells apart from a real "box"; it may be null.
MeshKind meshKindFromName(std::string_view name, bool* known) {
    for (std::size_t i = 0; i < std::size(kMeshNames); ++i) {
        std::string_view n = kMeshNames[i];
        bool same =
            n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            });
        if (same) {
            if (known) *known = true;
            return static_cast<MeshKind>(i);
        }
    }
    if (known) *known = false;
    return MeshKind::Box;
}

// Only the low shapes have a far version; other kinds come back unchanged, so the call is harmless
// on a box or on a shape already swapped.
MeshKind farShapeOf(MeshKind kind) {
    switch (kind) {
        case MeshKind::LowSphere:
            return MeshKind::FarSphere;
        case MeshKind::LowCapsule:
            return MeshKind::FarCapsule;
        case MeshKind::LowCylinder:
            return MeshKind::FarCylinder;
        default:
            return kind;
    }
}

// Takes low and far shapes alike, so a caller need not go through farShapeOf first.
MeshKind distantShapeOf(MeshKind kind) {
    switch (kind) {
        case MeshKind::LowSphere:
        case MeshKind::FarSphere:
            return MeshKind::DistantSphere;
        case MeshKind::LowCapsule:
        case MeshKind::FarCapsule:
            return MeshKind::DistantCapsule;
        case MeshKind::LowCylinder:
        case MeshKind::FarCylinder:
            return MeshKind::DistantCylinder;
        default:
            return kind;
    }
}

std::string_view meshKindName(MeshKind kind) {
    return kMeshNames[static_cast<int>(kind)];
}

// One counter serves all renderers and is atomic, so ids stay unique even when taken from several
// threads. Counting starts at 1.
std::uint64_t MeshRenderer::nextMeshId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

void MeshRenderer::fields(Fields& f) {
    f("mesh", mesh);
    f("color", color);
    f("texture", texture);
    f("tiling", tiling);
    f("worldTiling", worldTiling);
    f("emission", emission);
    f("castShadows", castShadows);
    f("vertices", vertices);
    f("triangles", triangles);
    // Loaded or copied triangle data is new data.
    if (f.reading()) m_meshId = nextMeshId();
}

// The new id marks the triangle data as changed, so anything keyed by the old id no longer
// matches.
void MeshRenderer::setTriangles(std::vector<Vec3> corners, std::vector<int> indices) {
    mesh = "triangles";
    vertices = std::move(corners);
    triangles = std::move(indices);
    m_meshId = nextMeshId();
}

// --- Light -------------------------------------------------------------------------------------

void Light::fields(Fields& f) {
    f("color", color);
    f("intensity", intensity);
    f("shadows", shadows);
    f("shadowDistance", shadowDistance);
    f("ambientIntensity", ambientIntensity);
    f("skyAmbient", skyAmbient);
    f("groundAmbient", groundAmbient);
}

Vec3 Light::direction() const {
    return normalized(transform().forward());
}

// The first enabled light in the scene's order wins, whatever its intensity; null when there is
// none.
Light* Light::main(const Scene& scene) {
    for (Light* l : scene.findComponents<Light>())
        if (l->enabled()) return l;
    return nullptr;
}

// --- ParticleBurst -----------------------------------------------------------------------------

void ParticleBurst::fields(Fields& f) {
    f("count", count);
    f("color", color);
    f("endColor", endColor);
    f("speed", speed);
    f("lifetime", lifetime);
    f("size", size);
    f("gravity", gravity);
    f("playOnStart", playOnStart);
}

void ParticleBurst::methods(Methods& m) {
    m("Play", &ParticleBurst::Play);
}

void ParticleBurst::start() {
    if (playOnStart) Play();
}

void ParticleBurst::update() {
    simulate(time().deltaTime());
}

// Adds to the particles still alive rather than replacing them, so bursts can overlap.
void ParticleBurst::Play() {
    // A small xorshift keeps bursts varied but the same from run to run.
    auto next = [this] {
        m_seed ^= m_seed << 13;
        m_seed ^= m_seed >> 17;
        m_seed ^= m_seed << 5;
        // The low 24 bits over 2^24 give a value from 0 up to but not including 1, which a float
        // holds exactly.
        return float(m_seed & 0xffffff) / float(0x1000000);
    };
    Vec3 origin = transform().position();
    int n = std::clamp(count, 0, 4096);
    for (int i = 0; i < n; ++i) {
        float yaw = next() * 6.2831853f;
        float up = 0.15f + 0.85f * next();  // mostly upward, like a fountain
        // Makes the direction unit length: up = 0.6 leaves 0.8 for the flat part. Speed then
        // varies from half to the full setting.
        float flat = std::sqrt(std::max(0.f, 1.f - up * up));
        Vec3 dir(std::cos(yaw) * flat, up, std::sin(yaw) * flat);
        m_particles.push_back({origin, dir * speed * (0.5f + 0.5f * next()), 0.f});
    }
}

// Velocity changes before position, so gravity already acts in a particle's first step. Gravity is
// added to y, so a negative value pulls down. A zero or negative step changes nothing.
void ParticleBurst::simulate(float dt) {
    if (dt <= 0.f || m_particles.empty()) return;
    for (Particle& p : m_particles) {
        p.velocity.y += gravity * dt;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    // The same floor as in colorAt, where it also prevents division by zero. Particles that
    // survive here have a colour fraction below 1: age 0.5 of lifetime 2 is a quarter of the way
    // to endColor.
    float life = std::max(lifetime, 1e-3f);
    std::erase_if(m_particles, [life](const Particle& p) { return p.age >= life; });
}

Color ParticleBurst::colorAt(const Particle& p) const {
    return eng::lerp(color, endColor, p.age / std::max(lifetime, 1e-3f));
}

}  // namespace eng
