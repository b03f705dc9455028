#pragma once

// `parkour --render-previews`: the carousel's map pictures, rendered from the maps themselves.
// Loads the main menu to learn which maps its boxes show, then loads each map (offscreen when
// there is no display), lets it settle for a moment, and saves the view from the player's start,
// without the interface, as assets/textures/previews/NAME.png. Run it after changing a map.

#include <string>
#include <vector>

#include "platform/render/image.hpp"

namespace app {

struct Options;

// The middle band of `frame` with the aspect of width x height, scaled to that size (each
// pixel the mean of the pixels it covers). Empty for an empty frame or size.
eng::Image previewCrop(const eng::Image& frame, int width, int height);

// 0 when every picture was written; 5 without any GL, 3 when a map would not load.
int renderPreviews(const Options& options);

}  // namespace app
