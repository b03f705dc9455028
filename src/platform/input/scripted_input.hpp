#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/input_source.hpp"

namespace eng {

// One step of a scripted timeline, applied at the first frame whose unscaled time reaches
// `time` (unscaled, so a script can still press "Cancel" while the game is paused).
struct ScriptedAction {
    enum class Kind {
        Press,
        Release,
        Axis,
        Look,
        Tap,
        PressKey,
        ReleaseKey,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel
    };
    double time = 0;
    Kind kind = Kind::Press;
    std::string name;   // button or axis name
    float value = 0;    // axis value
    Vec2 vector{0, 0};  // tap or touch position (reference coordinates); look delta
    Key key = Key::Unknown;
    std::int64_t touchId = 0;
};

// Input from code: tests, bots and the headless runner's timelines. Immediate calls take
// effect at the next sample; scheduled actions at their time.
class ScriptedInput final : public InputSource {
  public:
    void press(std::string_view button) { m_state.setButton(button, true); }
    void release(std::string_view button) { m_state.setButton(button, false); }
    void setAxis(std::string_view axis, float value) { m_state.setAxis(axis, value); }
    // Adds "Mouse X" / "Mouse Y" movement for the next frame.
    void look(Vec2 delta);
    void pressKey(Key key) { m_state.setKey(key, true); }
    void releaseKey(Key key) { m_state.setKey(key, false); }
    // A touch that begins and ends at `position`: Began this frame, Ended the next.
    void tap(Vec2 position);
    void touchDown(std::int64_t id, Vec2 position) { m_state.touch({TouchEvent::Kind::Down, id, position}); }
    void touchMove(std::int64_t id, Vec2 position) { m_state.touch({TouchEvent::Kind::Move, id, position}); }
    void touchUp(std::int64_t id, Vec2 position) { m_state.touch({TouchEvent::Kind::Up, id, position}); }
    void touchCancel(std::int64_t id) { m_state.touch({TouchEvent::Kind::Cancel, id, {0, 0}}); }
    void setPointer(Vec2 position) { m_state.setPointerPosition(position); }
    void setPointerButton(MouseButton button, bool held) { m_state.setPointerButton(button, held); }
    // Releases everything and drops the scheduled actions.
    void clear();

    void apply(const ScriptedAction& action);
    // Queued in time order; actions with equal times keep the order given.
    void schedule(ScriptedAction action);
    void schedule(const std::vector<ScriptedAction>& actions);
    std::size_t pending() const { return m_scheduled.size() - m_next; }

    void sample(const Time& time) override;

  private:
    void dropApplied();

    std::vector<ScriptedAction> m_scheduled;  // sorted by time
    std::size_t m_next = 0;                   // the first not applied yet
    std::int64_t m_nextTapId = 1 << 20;
};

}  // namespace eng
