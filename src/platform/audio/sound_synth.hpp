#pragma once

// The game's sounds are made here rather than shipped as recordings: each name below always
// gives the same clip (the noise is seeded by the name). A clip's samples are worked out the
// first time they are asked for (a silent, headless device never asks).
//
//   footstep_<surface>_<1..3>   surface: concrete, brick, metal, wood, gravel, grass
//   wallrun_step_<1..3>         sneaker slaps on a wall
//   jump_1, jump_2, double_jump(_2), wall_jump(_2), wallrun_start(_2), wallrun_stop_<1..2>
//   land_1, land_2, land_hard, fall_impact
//   slide_start(_2), slide_stop(_2), dash_1, dash_2, dash_stop(_2)
//   wall_hang_start(_2), wall_hang_stop(_2), ledge_grab(_2), ledge_climb(_2), ledge_drop(_2)
//   soldier_jump_<1..2>, soldier_dash_<1..2>, soldier_slide_stop, soldier_ledge_drop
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
