#pragma once

// What a scene says about drawing: cameras, meshes with their materials, the sun, and small
// particle bursts. These are plain components with fields, so scene JSON can carry them; they
// hold no GPU state and work the same headless (the renderer, when installed, reads them).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/reference_resolution.hpp"
#include "platform/scene/component.hpp"

namespace eng {

class Scene;

// A ray from a camera through a screen point, in world space.
struct ViewRay {
    Vec3 origin{0.f};
    Vec3 direction{0.f, 0.f, 1.f};
    Vec3 pointAt(float distance) const { return origin + direction * distance; }
};

// Looks along its object's forward (+z). Screen points are in the input's reference
// coordinates, the space of Input::pointerPosition() and touches: 1280x720 whatever the
// window's size, origin at the top-left, y down; z of a screen point is the distance in
// front of the camera.
class Camera : public Component {
  public:
    float fieldOfView = 60.f;    // vertical, degrees; wider shows more and feels faster
    float nearClipPlane = 0.1f;  // metres
    float farClipPlane = 600.f;  // metres
    bool orthographic = false;
    float orthographicSize = 5.f;  // half the view height in metres when orthographic
    float depth = 0.f;             // cameras with a lower depth are the main one first
    bool drawSky = true;           // false clears to backgroundColor
    Color backgroundColor{0.1f, 0.1f, 0.12f, 1.f};
    Color skyTopColor{0.23f, 0.45f, 0.80f, 1.f};
    Color skyHorizonColor{0.74f, 0.84f, 0.93f, 1.f};
    Color groundColor{0.42f, 0.44f, 0.46f, 1.f};  // below the horizon
    // Exponential-squared fog toward the horizon colour; 0 turns it off. 0.008 fades blocks
    // out around 200 m.
    float fogDensity = 0.006f;

    void fields(Fields& f) override;

    // The size in pixels of the picture it draws into (for the aspect ratio); the renderer
    // keeps it current, headless it stays at the 1280x720 reference.
    Vec2 pixelSize() const { return m_pixelSize; }
    void setPixelSize(Vec2 size);
    float aspect() const { return m_pixelSize.y > 0.f ? m_pixelSize.x / m_pixelSize.y : 1.f; }

    // OpenGL conventions (right-handed eye space looking down -z, clip z in -1..1).
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;
    Mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

    ViewRay screenPointToRay(Vec3 screenPoint) const;
    Vec3 screenToWorldPoint(Vec3 screenPoint) const;
    Vec3 worldToScreenPoint(Vec3 worldPoint) const;

    // The camera the world is drawn with: the enabled one tagged "MainCamera", else the
    // enabled one with the lowest depth; null when there is none.
    static Camera* main(const Scene& scene);

  private:
    Vec2 m_pixelSize{1280.f, 720.f};
};

// The low_ shapes are the same shapes in few triangles, for the many small parts of a body,
// where a software rasteriser would otherwise spend its time on triangles smaller than pixels.
// The far_ shapes have fewer still, for bodies far enough away that a limb is a few pixels wide,
// and the distant_ shapes are four-sided (a square capsule and cylinder, an octahedron for the
// sphere), for bodies so small that a limb is a pixel or two; they are a little wider than the
// round ones, so their outline is on average as wide.
enum class MeshKind {
    Box,
    Plane,
    Sphere,
    Capsule,
    Cylinder,
    Triangles,
    LowSphere,
    LowCapsule,
    LowCylinder,
    FarSphere,
    FarCapsule,
    FarCylinder,
    DistantSphere,
    DistantCapsule,
    DistantCylinder
};
inline constexpr int kMeshKindCount = 15;

// "box", "plane", "sphere", "capsule", "cylinder", "triangles", "low_sphere", "low_capsule",
// "low_cylinder", "far_sphere", "far_capsule", "far_cylinder", "distant_sphere",
// "distant_capsule", "distant_cylinder"; unknown names read as box.
MeshKind meshKindFromName(std::string_view name, bool* known = nullptr);
// The far_ shape of a low_ one; any other kind is itself.
MeshKind farShapeOf(MeshKind kind);
// The distant_ shape of a low_ or far_ one; any other kind is itself.
MeshKind distantShapeOf(MeshKind kind);
std::string_view meshKindName(MeshKind kind);

// Draws one mesh with one material. Built-in shapes are unit sized around the object's
// origin: box 1x1x1, plane 1x1 facing up, sphere diameter 1, capsule and cylinder 2 high and
// 1 across (scale the object for other sizes).
class MeshRenderer : public Component {
  public:
    std::string mesh = "box";
    Color color{1.f, 1.f, 1.f, 1.f};
    std::string texture;      // a generated texture's name ("concrete", "brick"...); "" is plain
    Vec2 tiling{1.f, 1.f};    // repeats per metre with worldTiling, else per face
    bool worldTiling = true;  // texture density follows the object's size, not its faces
    float emission = 0.f;     // 0..1: glows in its own colour regardless of light
    bool castShadows = true;
    // For mesh "triangles": object-space corners and three indices per triangle.
    std::vector<Vec3> vertices;
    std::vector<int> triangles;

    void fields(Fields& f) override;

    MeshKind kind() const { return meshKindFromName(mesh); }
    // Changes whenever the triangle data is replaced, so a cached GPU copy knows to follow.
    std::uint64_t meshId() const { return m_meshId; }
    void setTriangles(std::vector<Vec3> corners, std::vector<int> indices);

  private:
    std::uint64_t m_meshId = nextMeshId();
    static std::uint64_t nextMeshId();
};

// The sun: lights along its object's forward and casts the one shadow map.
class Light : public Component {
  public:
    Color color{1.f, 0.96f, 0.88f, 1.f};
    float intensity = 1.f;
    bool shadows = true;
    float shadowDistance = 70.f;    // metres from the camera that get shadows
    float ambientIntensity = 0.5f;  // sky and ground fill light
    Color skyAmbient{0.62f, 0.70f, 0.82f, 1.f};
    Color groundAmbient{0.36f, 0.33f, 0.30f, 1.f};

    void fields(Fields& f) override;
    Vec3 direction() const;  // where the light travels, world space

    // The enabled light of the scene (the first one), or null.
    static Light* main(const Scene& scene);
};

// A burst of small glowing particles (pick-ups, landings). Simulated in update with scaled
// time, so a paused game holds them still.
class ParticleBurst : public Component {
  public:
    int count = 24;
    Color color{1.f, 0.85f, 0.3f, 1.f};
    Color endColor{1.f, 0.4f, 0.1f, 0.f};  // fades toward this over a particle's life
    float speed = 4.f;                     // m/s, launch speed
    float lifetime = 0.8f;                 // seconds
    float size = 0.12f;                    // metres across
    float gravity = -6.f;                  // m/s^2 along y
    bool playOnStart = false;

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0.f;
    };

    void fields(Fields& f) override;
    void methods(Methods& m) override;
    void start() override;
    void update() override;

    // Emits `count` particles from the object's position in random directions.
    void Play();
    bool playing() const { return !m_particles.empty(); }
    const std::vector<Particle>& particles() const { return m_particles; }
    Color colorAt(const Particle& p) const;
    // Advances the particles by `dt` seconds (update does this with the frame's delta).
    void simulate(float dt);

  private:
    std::vector<Particle> m_particles;
    std::uint32_t m_seed = 0x9e3779b9u;
};

}  // namespace eng
