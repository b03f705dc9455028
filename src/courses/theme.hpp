#pragma once

// How a course looks: the material of each kind of block, the sky, fog and sun, and which
// props dress it. One theme a kind of place; a course file names its theme and may change
// its sky.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "courses/blueprint.hpp"
#include "platform/core/math.hpp"

namespace courses {

struct Material {
    std::string texture;  // a generated texture's name
    eng::Color color{1.f};
    eng::Vec2 tiling{1.f, 1.f};  // repeats a metre
    float emission = 0;
};

struct ThemeSky {
    eng::Color top{0.23f, 0.45f, 0.80f, 1.f};
    eng::Color horizon{0.74f, 0.84f, 0.93f, 1.f};
    eng::Color ground{0.42f, 0.44f, 0.46f, 1.f};
    float fog = 0.006f;
    float sunPitch = 50, sunYaw = -30;  // degrees; the sun shines along this rotation's forward
    eng::Color sunColor{1.f, 0.96f, 0.88f, 1.f};
    float sunIntensity = 1.f;
    float ambient = 0.5f;
    eng::Color ambientSky{0.62f, 0.70f, 0.82f, 1.f};
    eng::Color ambientGround{0.36f, 0.33f, 0.30f, 1.f};
};

struct Theme {
    std::string name;
    bool outdoor = true;       // under the open sky; otherwise inside a hall with a ceiling
    float ground = 0;          // the street's height (outdoors) or the hall floor's
    float ceiling = 6;         // indoors: the ceiling's height above the highest floor
    bool skyline = true;       // buildings all around, out to the fog
    float skylineHeight = 30;  // typical height of those buildings above the ground
    float skylineReach = 230;  // metres out from the course the buildings go; fewer is cheaper to draw
    std::string skylineKind = "building";  // the prop those buildings are
    bool litWindows = false;               // the skyline's windows glow (night)
    // Each role has one or more materials; blocks pick among them by the course's seed.
    std::map<Role, std::vector<Material>> materials;
    ThemeSky sky;
    std::vector<std::string> edgeProps;    // beside the track on its floors
    std::vector<std::string> roofProps;    // on roofs and floors away from the track
    std::vector<std::string> streetProps;  // on the ground around the course
    eng::Color dirt{0.2f, 0.19f, 0.17f, 1.f};

    const Material& material(Role role, unsigned pick = 0) const;
};

// "rooftops", "office", "street", "carpark", "warehouse", "site", "towers", "night", "chamber"; null for
// another name.
const Theme* findTheme(std::string_view name);
std::vector<std::string> themeNames();

}  // namespace courses
