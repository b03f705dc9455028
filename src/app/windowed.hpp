#pragma once

#include "app/runner.hpp"

namespace app {

// The desktop game: opens the window on the start scene and runs until it is closed. With
// --seconds it stops after that much game time, in fixed 1/60 s frames as headless does, so
// the same input gives the same picture; with --screenshot the last frame is saved as PNG.
// Without a display it renders offscreen when a screenshot was asked for, else runs headless.
//
// Keys of the run loop itself: F3 shows the frame-time readout, F12 saves a screenshot.
// PARKOUR_WINDOW=WIDTHxHEIGHT sets the window's size (default 1280x720); PARKOUR_FRAME_TIMES=1
// starts with the frame-time readout shown.
int runWindowed(const Options& options);

}  // namespace app
