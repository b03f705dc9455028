#pragma once

// Whether the mouse pointer is held by the game (looking around while playing) or free
// (menus). Game code sets `locked`; the desktop run loop applies it to the window. With
// `autoLock` the run loop also locks on a click into the window and frees the pointer on the
// back key or when the window loses focus, which is what a level without its own rule wants.

#include "platform/scene/engine.hpp"

namespace eng {

class Cursor : public Subsystem {
  public:
    explicit Cursor(Engine&) {}
    bool locked = false;
    bool autoLock = true;
};

}  // namespace eng
