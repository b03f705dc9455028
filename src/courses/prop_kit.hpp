#pragma once

// What prop recipes are written with: parts placed by their centre and size, a small palette,
// and a random stream from the prop's seed so copies of a kind differ.

#include <cstdint>
#include <string_view>
#include <vector>

#include "courses/prop.hpp"

namespace courses {

struct Look {
    const char* texture = "white";
    eng::Color color{1.f};
    float emission = 0;
    eng::Vec2 tiling{1.f, 1.f};
};

namespace looks {
inline Look paint(eng::Color c) {
    return {"white", c};
}
inline Look glow(eng::Color c, float e = 0.9f) {
    return {"white", c, e};
}
inline const Look kWood{"wood", {0.85f, 0.70f, 0.52f, 1.f}, 0, {1.f, 1.f}};
inline const Look kMetal{"metal", {0.72f, 0.74f, 0.77f, 1.f}, 0, {1.f, 1.f}};
inline const Look kDarkMetal{"metal", {0.32f, 0.33f, 0.36f, 1.f}, 0, {1.f, 1.f}};
inline const Look kBrick{"brick", {0.80f, 0.52f, 0.42f, 1.f}, 0, {1.2f, 1.2f}};
inline const Look kConcrete{"concrete", {0.78f, 0.77f, 0.74f, 1.f}, 0, {0.5f, 0.5f}};
inline const Look kGlass{"glass", {0.70f, 0.85f, 0.95f, 0.4f}, 0, {1.f, 1.f}};
inline const Look kRubber{"white", {0.10f, 0.10f, 0.11f, 1.f}, 0, {1.f, 1.f}};
inline const Look kStripes{"stripes", {1.f, 1.f, 1.f, 1.f}, 0, {1.f, 1.f}};
inline const Look kCorrugated{"corrugated", {0.70f, 0.72f, 0.74f, 1.f}, 0, {0.5f, 0.5f}};
}  // namespace looks

class Kit;
using Recipe = void (*)(Kit&);

class Kit {
  public:
    explicit Kit(const PropRequest& request)
        : request(request), m_state(std::uint32_t(request.seed) * 747796405u + 2891336453u) {}

    const PropRequest& request;
    std::vector<PropPart> parts;

    // A box by its centre and size (rotation in degrees: pitch, yaw, roll).
    PropPart& box(eng::Vec3 centre, eng::Vec3 size, const Look& look, eng::Vec3 rotation = eng::Vec3(0.f));
    // An upright cylinder standing on `base`, `radius` across, `height` tall.
    PropPart& cylinder(eng::Vec3 base, float radius, float height, const Look& look);
    // A cylinder lying between two points.
    PropPart& rod(eng::Vec3 from, eng::Vec3 to, float radius, const Look& look);
    PropPart& sphere(eng::Vec3 centre, eng::Vec3 size, const Look& look);
    // A collider only: the simple box the player meets instead of the fiddly parts.
    void solid(eng::Vec3 centre, eng::Vec3 size);
    // Another recipe's parts, turned by `yaw` degrees and moved to `at` (props made of props).
    void add(Recipe recipe, eng::Vec3 at, float yaw);

    // 0..1, a new value each call.
    float random();
    float range(float lo, float hi) { return lo + (hi - lo) * random(); }
    int pick(int count) { return count <= 0 ? 0 : int(random() * float(count)) % count; }
    template <class T>
    const T& pickOf(const std::vector<T>& list) {
        return list[std::size_t(pick(int(list.size())))];
    }
    // The size the scene gave, or `fallback` where it gave none.
    eng::Vec3 sized(eng::Vec3 fallback) const;

  private:
    std::uint32_t m_state;
};

struct RecipeEntry {
    std::string_view kind;
    Recipe build;
};

// The recipes, a file a kind of place.
const std::vector<RecipeEntry>& officeRecipes();
const std::vector<RecipeEntry>& roofRecipes();
const std::vector<RecipeEntry>& streetRecipes();
const std::vector<RecipeEntry>& industryRecipes();
const std::vector<RecipeEntry>& surfaceRecipes();

}  // namespace courses
