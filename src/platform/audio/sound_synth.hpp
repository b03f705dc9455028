#pragma once

// The game's sounds are made here, at load, rather than shipped as recordings: each name
// below always gives the same clip (the noise is seeded by the name).
//
//   footstep_<surface>_<1..3>   surface: concrete, brick, metal, wood, gravel, grass
//   wallrun_step_<1..3>         sneaker slaps on a wall
//   jump_1, jump_2, double_jump, wall_jump, wallrun_start
//   land_1, land_2, land_hard, fall_impact
//   slide_start, slide_stop, dash_1, dash_2, dash_stop
//   wall_hang_start, wall_hang_stop, ledge_grab, ledge_climb, ledge_drop
//   ui_click, pickup_chime, checkpoint, countdown_beep, countdown_go, death

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.hpp"

namespace eng {

inline constexpr int kSynthSampleRate = 22050;

const std::vector<std::string>& synthesizedSoundNames();
// Null for a name that is not in the list.
std::shared_ptr<AudioClip> synthesizeSound(std::string_view name);

}  // namespace eng
