#pragma once

// The intro comics' music: an eight-second loop (A minor, F, C, G at 120 beats a minute: a
// soft pad, a plucked bass and an arpeggio) made in code like the game's other sounds, so it
// needs no recording. Notes that ring past the loop's end carry on at its start, so the loop
// has no seam. Made once, then shared.

#include <memory>

#include "platform/audio/audio_clip.hpp"

std::shared_ptr<const eng::AudioClip> comicsTheme();
