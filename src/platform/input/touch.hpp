#pragma once

#include <cstdint>
#include <set>

#include "platform/input/input_source.hpp"

namespace eng {

// Finger events of a touch screen, in reference coordinates. SDL reports fingers in 0..1
// of the window; `fromNormalized` turns that into reference coordinates.
class TouchMapping final : public InputSource {
  public:
    void touchDown(std::int64_t finger, Vec2 position);
    void touchMove(std::int64_t finger, Vec2 position);
    void touchUp(std::int64_t finger, Vec2 position);
    void touchCancel(std::int64_t finger);
    // Every finger still down is cancelled (the window lost focus).
    void cancelAll();
    int activeCount() const { return static_cast<int>(m_down.size()); }

    static Vec2 fromNormalized(Vec2 normalized) { return normalized * kReferenceResolution; }

  private:
    std::set<std::int64_t> m_down;
};

// Named buttons and axes set by the on-screen controls (joystick, look pads, touch
// buttons), which feed the game like any other device.
class VirtualInput final : public InputSource {
  public:
    void setButton(std::string_view name, bool held) { m_state.setButton(name, held); }
    void setAxis(std::string_view name, float value) { m_state.setAxis(name, value); }
    void addDelta(std::string_view name, float amount) { m_state.addDelta(name, amount); }
    void releaseAll() { m_state.releaseAll(); }
};

}  // namespace eng
