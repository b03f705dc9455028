#pragma once

// The player body's animation controller: one state per move on the base layer, switched by
// the body animator's parameters, and an arms layer for the wall run's hand on the wall.
//
// Base layer states: Idle, Move, Crouch, Air, Land, WallRun, LedgeHang, Climb, Vault,
// WallHang, WallJump, DoubleJump, Dash, Slide, Death. Arms layer: Free (empty), WallTouch.

#include <memory>

#include "platform/anim/animation_controller.hpp"
#include "player/body_motions.hpp"

inline constexpr int kBaseLayer = 0;
inline constexpr int kArmsLayer = 1;

std::shared_ptr<eng::AnimationController> makeBodyController(const BodyMotions& motions);
