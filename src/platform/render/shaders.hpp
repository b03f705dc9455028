#pragma once

// The renderer's GLSL, written once for both GL 3.3 core and GLES 3.0: the bodies below use
// only what both have, and `shaderSource` puts the right header on top.

#include <string>
#include <string_view>
#include <vector>

namespace eng::shaders {

struct ProgramSource {
    std::string_view name;
    std::string_view vertex;
    std::string_view fragment;
};

extern const ProgramSource kLit;       // textured, lit, shadowed, fogged meshes (instanced)
extern const ProgramSource kPlain;     // kLit's look for small opaque untextured parts, cheaper
extern const ProgramSource kShadow;    // depth only, from the light (instanced)
extern const ProgramSource kBlob;      // far figures' shadows as soft patches on the ground (instanced)
extern const ProgramSource kSky;       // the gradient behind everything, with the sun
extern const ProgramSource kParticle;  // camera-facing round sprites (instanced)
extern const ProgramSource kOverlay;   // flat coloured 2D shapes in window pixels

const std::vector<const ProgramSource*>& all();

// "#version 330 core" or "#version 300 es" with default precisions, then the body.
std::string shaderSource(std::string_view body, bool gles, bool fragment);
std::string_view versionLine(bool gles);

}  // namespace eng::shaders
