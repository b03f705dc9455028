#pragma once

// A prop made in code: a desk, a water tank, a parked car, a crane. The scene names the kind
// (one line a prop, easy to move or copy by hand); when the prop wakes it builds its parts as
// child objects of boxes, cylinders and spheres. Parts that block the player get colliders; the
// rest is decoration, left out of a headless run, which draws nothing. Once it has built its
// parts the component goes (the parts stay): it has nothing to do at each step.

#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"

namespace courses {

class Prop : public eng::Component {
  public:
    std::string kind;
    int seed = 0;  // picks among a kind's variants (colours, sizes, clutter)
    // For kinds shaped by the scene (building, patch, strip, fence, glass_wall): their size in
    // metres; zero for the kind's own size.
    eng::Vec3 size{0.f};
    // For the same kinds: their look ("" keeps the kind's own).
    std::string texture;
    eng::Color color{1.f, 1.f, 1.f, 1.f};
    eng::Vec2 tiling{1.f, 1.f};
    bool lit = false;   // windows and signs glow (night)
    bool solid = true;  // false: no colliders at all (far scenery)

    void fields(eng::Fields& f) override;
    void awake() override;

    static bool known(std::string_view kind);
    static std::vector<std::string> kinds();
};

// One part of a prop, in the prop's own space (origin on the floor under its centre, +z ahead).
struct PropPart {
    std::string mesh = "box";  // box, cylinder (2 high, 1 across), sphere (1 across)
    eng::Vec3 position{0.f};
    eng::Vec3 scale{1.f};
    eng::Vec3 rotation{0.f};  // pitch, yaw, roll in degrees
    std::string texture = "white";
    eng::Color color{1.f};
    eng::Vec2 tiling{1.f, 1.f};
    bool worldTiling = true;
    float emission = 0;
    bool shadows = true;
    bool visible = true;  // false: a collider only (a simple box around fiddly parts)
    bool collider = false;
};

struct PropRequest {
    int seed = 0;
    eng::Vec3 size{0.f};
    std::string texture;
    eng::Color color{1.f};
    eng::Vec2 tiling{1.f, 1.f};
    bool lit = false;
};

// The parts of a kind; empty for an unknown kind.
std::vector<PropPart> propParts(std::string_view kind, const PropRequest& request);

}  // namespace courses
