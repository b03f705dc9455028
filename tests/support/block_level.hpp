#pragma once

// A city of boxes made in code: streets, buildings with rooftop clutter, crates and barriers,
// under a sun and a sky. The renderer's tests, picture checks and benchmarks draw it; it is
// support code for them, not part of the engine or the game.

#include <cstdint>

namespace eng {
class Scene;
}

namespace test {

struct BlockLevelOptions {
    int boxes = 2000;      // level blocks, the floor included
    bool camera = true;    // a main camera standing in the street, looking down it
    bool light = true;     // the sun
    bool showcase = true;  // a few round shapes and a particle burst near the camera
    std::uint32_t seed = 7;
};

// Adds the level's objects to the scene (under one root object "BlockLevel").
void buildBlockLevel(eng::Scene& scene, const BlockLevelOptions& options = {});

}  // namespace test
