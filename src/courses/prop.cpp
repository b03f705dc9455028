/*
 * Turns a prop's kind and settings into child objects of its scene object. The kind picks a recipe
 * from a table built on first use; the recipe calls Kit methods that append parts to a list, and
 * awake() makes a child for each part that must be seen or touched, then removes the component.
 * Random choices come from the kit's own state, so the order in which a recipe draws numbers and
 * adds nested recipes affects the result.
 */
#include "courses/prop.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "courses/prop_kit.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/components.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

namespace courses {

using eng::Vec3;

// --- the kit recipes are written with ----------------------------------------------------------

namespace {

PropPart part(const char* mesh, Vec3 position, Vec3 scale, const Look& look, Vec3 rotation) {
    PropPart p;
    p.mesh = mesh;
    p.position = position;
    p.scale = scale;
    p.rotation = rotation;
    p.texture = look.texture;
    p.color = look.color;
    p.emission = look.emission;
    p.tiling = look.tiling;
    // Glowing parts are lamps and screens: they throw no shadow of their own.
    p.shadows = look.emission <= 0.f;
    return p;
}

}  // namespace

// The returned reference lets a recipe adjust the part just added. It points into the parts
// vector, so use it before adding another part, which may move the storage.
PropPart& Kit::box(Vec3 centre, Vec3 size, const Look& look, Vec3 rotation) {
    parts.push_back(part("box", centre, size, look, rotation));
    return parts.back();
}

// Takes the centre of the bottom face, while the mesh is centred on its origin and 2 high. A
// height of 3 therefore gives a y scale of 1.5 and a centre 1.5 above the base.
PropPart& Kit::cylinder(Vec3 base, float radius, float height, const Look& look) {
    parts.push_back(part("cylinder", base + Vec3(0.f, height * 0.5f, 0.f),
                         Vec3(radius * 2.f, height * 0.5f, radius * 2.f), look, Vec3(0.f)));
    return parts.back();
}

PropPart& Kit::rod(Vec3 from, Vec3 to, float radius, const Look& look) {
    const Vec3 d = to - from;
    // The minimum length keeps the division below finite when both ends coincide.
    const float len = std::max(eng::magnitude(d), 0.001f);
    // The cylinder stands along +y: tip it over toward the direction, then turn it.
    const float yaw = std::atan2(d.x, d.z) * eng::kRad2Deg;
    // Rounding can push the ratio just past 1, where acos would give NaN, hence the clamp. A rod
    // from the origin to (3, 0, 0) gets yaw 90, pitch 90 and a y scale of 1.5.
    const float pitch = std::acos(std::clamp(d.y / len, -1.f, 1.f)) * eng::kRad2Deg;
    parts.push_back(part("cylinder", (from + to) * 0.5f, Vec3(radius * 2.f, len * 0.5f, radius * 2.f), look,
                         Vec3(pitch, yaw, 0.f)));
    return parts.back();
}

PropPart& Kit::sphere(Vec3 centre, Vec3 size, const Look& look) {
    parts.push_back(part("sphere", centre, size, look, Vec3(0.f)));
    return parts.back();
}

// An invisible box that exists only to collide, so its paint is never seen. awake() drops it when
// the prop's own solid field is off.
void Kit::solid(Vec3 centre, Vec3 size) {
    PropPart p = part("box", centre, size, looks::paint(eng::Color(1.f)), Vec3(0.f));
    p.visible = false;
    p.collider = true;
    parts.push_back(p);
}

void Kit::add(Recipe recipe, Vec3 at, float yaw) {
    PropRequest inner = request;
    // The nested recipe gets its own seed, from 0 to 999999, drawn from this kit. Each add() thus
    // advances the state and shifts the numbers drawn after it.
    inner.seed = int(random() * 1e6f);
    Kit k(inner);
    recipe(k);
    const float s = std::sin(yaw * eng::kDeg2Rad), c = std::cos(yaw * eng::kDeg2Rad);
    for (PropPart p : k.parts) {
        // Turns the part about the nested recipe's origin before moving it. With yaw 90, a part at
        // (0, 0, 1) lands at (1, 0, 0) from `at`, the same sense of yaw as the layout cursor's.
        p.position = at + Vec3(p.position.x * c + p.position.z * s, p.position.y,
                               -p.position.x * s + p.position.z * c);
        p.rotation.y += yaw;
        parts.push_back(p);
    }
}

float Kit::random() {
    // PCG-style step: small, fast and the same everywhere.
    m_state = m_state * 747796405u + 2891336453u;
    std::uint32_t w = ((m_state >> ((m_state >> 28u) + 4u)) ^ m_state) * 277803737u;
    w = (w >> 22u) ^ w;
    // Keeps the low 24 bits and divides by 2^24. A float holds 24 bits exactly, so the result can
    // be 0 but never rounds up to 1.
    return float(w & 0xffffffu) / float(0x1000000);
}

// Each axis falls back on its own when it is zero or negative: a request of (4, 0, 0) with
// fallback (1, 2, 3) gives (4, 2, 3).
Vec3 Kit::sized(Vec3 fallback) const {
    return Vec3(request.size.x > 0 ? request.size.x : fallback.x,
                request.size.y > 0 ? request.size.y : fallback.y,
                request.size.z > 0 ? request.size.z : fallback.z);
}

// --- the recipes, by kind ----------------------------------------------------------------------

namespace {

const std::map<std::string, Recipe, std::less<>>& recipes() {
    static const std::map<std::string, Recipe, std::less<>> table = [] {
        std::map<std::string, Recipe, std::less<>> t;
        for (const auto* list :
             {&officeRecipes(), &roofRecipes(), &streetRecipes(), &industryRecipes(), &surfaceRecipes()})
            for (const RecipeEntry& e : *list)
                t.emplace(std::string(e.kind), e.build);
        return t;
    }();
    return table;
}

}  // namespace

std::vector<PropPart> propParts(std::string_view kind, const PropRequest& request) {
    auto it = recipes().find(kind);
    if (it == recipes().end()) return {};
    Kit kit(request);
    it->second(kit);
    // A member of a local is not moved implicitly on return; without std::move the whole list
    // would be copied.
    return std::move(kit.parts);
}

bool Prop::known(std::string_view kind) {
    return recipes().find(kind) != recipes().end();
}

std::vector<std::string> Prop::kinds() {
    std::vector<std::string> out;
    for (const auto& [k, r] : recipes())
        out.push_back(k);
    return out;
}

// --- the component -----------------------------------------------------------------------------

void Prop::fields(eng::Fields& f) {
    f("kind", kind);
    f("seed", seed);
    f("size", size);
    f("texture", texture);
    f("color", color);
    f("tiling", tiling);
    f("lit", lit);
    f("solid", solid);
}

namespace {

// Small round parts (wheels, pipes, lamp heads, tree crowns) are drawn with few sides: at
// running speed nobody counts them, and a software rasteriser pays for every triangle.
std::string drawnMesh(const PropPart& p) {
    constexpr float kSmall = 1.5f;  // metres across, at most
    if (std::max({p.scale.x, p.scale.y, p.scale.z}) > kSmall && p.mesh == "sphere") return p.mesh;
    // Only the cylinder's width counts, since y is its length: a pipe 0.2 across and 10 long still
    // gets the low mesh. A sphere is judged by its largest axis.
    if (std::max(p.scale.x, p.scale.z) > kSmall && p.mesh == "cylinder") return p.mesh;
    if (p.mesh == "cylinder" || p.mesh == "sphere") return "low_" + p.mesh;
    return p.mesh;
}

}  // namespace

void Prop::awake() {
    if (!known(kind)) {
        eng::Log::warn("courses",
                       "prop '" + gameObject().name + "' is of no known kind ('" + kind + "'); left empty");
        return;
    }
    const std::vector<PropPart> parts = propParts(kind, {seed, size, texture, color, tiling, lit});
    // Nothing is drawn headless, so a headless run builds only what the player can touch.
    const bool draw = !engine().options().headless;
    int n = 0;
    for (const PropPart& p : parts) {
        // Recipes are not told about the solid field, so it is applied here, on top of each part's
        // own collider flag.
        const bool collide = solid && p.collider;
        const bool visible = draw && p.visible;
        if (!collide && !visible) continue;
        // The number counts children created, not parts, so names stay consecutive when parts are
        // skipped, and the same part may be numbered differently in a headless run.
        eng::GameObject& child = scene().createObject(kind + "_" + std::to_string(n++), &transform());
        child.layer = gameObject().layer;
        child.transform().setLocalPosition(p.position);
        child.transform().setLocalRotation(eng::euler(p.rotation.x, p.rotation.y, p.rotation.z));
        child.transform().setLocalScale(p.scale);
        if (visible) {
            auto& r = child.addComponent<eng::MeshRenderer>();
            r.mesh = drawnMesh(p);
            r.texture = p.texture;
            r.color = p.color;
            r.tiling = p.tiling;
            r.worldTiling = p.worldTiling;
            r.emission = p.emission;
            r.castShadows = p.shadows;
        }
        if (collide) {
            // Every colliding part gets a box, round ones included.
            auto& c = child.addComponent<eng::BoxCollider>();
            // A cylinder's unit shape is 2 high.
            if (p.mesh == "cylinder") c.size = Vec3(1.f, 2.f, 1.f);
        }
    }
    // Built: nothing is left to do, and a scene visits every component at every step.
    scene().destroy(*this);
}

}  // namespace courses
