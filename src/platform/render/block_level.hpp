#pragma once

// A city of boxes made in code: streets, buildings with rooftop clutter, crates and barriers,
// under a sun and a sky. The renderer's benchmarks and picture checks draw it, and the desktop
// game falls back to it when the scene it was asked for has nothing to look at.

#include <cstdint>

namespace eng {

class Scene;

struct BlockLevelOptions {
    int boxes = 2000;      // level blocks, the floor included
    bool camera = true;    // a main camera standing in the street, looking down it
    bool light = true;     // the sun
    bool showcase = true;  // a few round shapes and a particle burst near the camera
    std::uint32_t seed = 7;
};

// Adds the level's objects to the scene (under one root object "BlockLevel").
void buildBlockLevel(Scene& scene, const BlockLevelOptions& options = {});

}  // namespace eng
