#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/gamepad.hpp"
#include "platform/input/input_recording.hpp"
#include "platform/input/input_source.hpp"
#include "platform/input/keyboard_mouse.hpp"
#include "platform/input/keys.hpp"
#include "platform/input/scripted_input.hpp"
#include "platform/input/touch.hpp"
#include "platform/scene/engine.hpp"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    // Small and stable while the finger is down; the lowest free id is reused after it lifts.
    int fingerId = 0;
    Vec2 position{0, 0};       // reference coordinates (1280x720, origin top left, y down)
    Vec2 deltaPosition{0, 0};  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
    double startTime = 0;  // unscaled seconds
};

// The game's input: named buttons and axes, keys, the pointer and touches, merged from every
// source and sampled once a frame (frame step 2), so "pressed this frame" and "released this
// frame" hold for the whole frame, for every reader.
//
//     auto& input = engine.service<eng::Input>();
//     if (input.getButtonDown("Jump")) ...
//     float forward = input.getAxisRaw("Vertical");
//
// Merging: a button is held while any source holds it; a level axis takes the value of
// largest magnitude; movement axes ("Mouse X", "Mouse Y", "Mouse ScrollWheel") add up.
// A press and release that both happen between two samples still reads as held (and
// pressed) for one frame and released in the next.
class Input final : public Subsystem {
  public:
    explicit Input(Engine& engine);
    ~Input() override;

    // --- named buttons ---
    bool getButton(std::string_view name) const;      // held this frame
    bool getButtonDown(std::string_view name) const;  // went down this frame
    bool getButtonUp(std::string_view name) const;    // went up this frame
    bool getButtonAny(std::string_view name) const;   // held, down or up this frame

    // --- axes ---
    float getAxisRaw(std::string_view name) const;
    // Eased toward the raw value (digital keys glide in a third of a second; reversing snaps
    // through zero). Movement axes are not eased.
    float getAxis(std::string_view name) const;

    // Whether the devices' mappings define a button or an axis of this name; a scripted
    // timeline naming anything else would do nothing.
    bool knowsButton(std::string_view name) const;
    bool knowsAxis(std::string_view name) const;

    // --- keys, mouse buttons ---
    bool getKey(Key key) const;
    bool getKeyDown(Key key) const;
    bool getKeyUp(Key key) const;
    bool getMouseButton(MouseButton button) const;
    bool getMouseButtonDown(MouseButton button) const;
    bool getMouseButtonUp(MouseButton button) const;
    // Any button, key, mouse button or touch held (anyKey) or gone down this frame.
    bool anyKey() const;
    bool anyKeyDown() const;

    // --- pointer and touches ---
    Vec2 pointerPosition() const { return m_pointer; }
    const std::vector<Touch>& touches() const { return m_touches; }
    int touchCount() const { return static_cast<int>(m_touches.size()); }
    // Whether the pointer is taken for looking (the window captured it), so its position and
    // presses mean nothing to the interface; told by the window's owner before each frame.
    void setPointerCaptured(bool captured) { m_pointerCapturedLive = captured; }
    bool pointerCaptured() const { return m_pointerMode & InputFrame::kPointerCaptured; }
    // Whether mouse presses arrive as a touch (the keyboard-and-mouse source emulating one).
    bool mousePressesAsTouch() const { return m_pointerMode & InputFrame::kPressesAsTouch; }

    // --- sources ---
    ScriptedInput& scripted() { return m_scripted; }
    KeyboardMouseMapping& keyboardMouse() { return m_keyboardMouse; }
    GamepadMapping& gamepads() { return m_gamepads; }
    TouchMapping& touchScreen() { return m_touchScreen; }
    VirtualInput& virtualControls() { return m_virtual; }
    void setVirtualButton(std::string_view name, bool held) { m_virtual.setButton(name, held); }
    void setVirtualAxis(std::string_view name, float value) { m_virtual.setAxis(name, value); }
    // A source of one's own (a network bot); its touches are cancelled when it is removed.
    InputSource& addSource(std::unique_ptr<InputSource> source);
    void removeSource(InputSource& source);

    // --- recording and playback (replays) ---
    // The merged named buttons, axes and keys, the pointer and the touches of every frame since
    // the last scene change.
    const InputRecording& recording() const { return m_recording; }
    // From the next sample on, the game reads `frames` instead of the sources (the pointer and
    // touches too, so taps on the interface come again); the held state of the start is taken
    // over at once. Ends by itself after the last frame.
    void play(InputRecording recording);
    void stopPlayback();
    bool playing() const { return m_playing; }
    // Frames played so far.
    std::size_t playbackFrame() const { return m_playIndex; }

    // The back key: the "Cancel" button and the Escape key are one (either source presses both).
    static constexpr std::string_view kBackButton = "Cancel";

    // --- driven by the engine ---
    void beginFrame() override;
    // The on-screen controls of the old scene are gone; what they held must not stay held.
    void sceneCleared() override;

  private:
    struct ButtonFrame {
        bool held = false, down = false, up = false;
    };
    struct AxisFrame {
        float raw = 0, smoothed = 0;
        bool movement = false;
    };
    struct ActiveTouch {
        const InputSource* source = nullptr;
        std::int64_t rawId = 0;
        Touch touch;
        Vec2 frameStart{0, 0};
        bool live = true;    // no up or cancel received yet
        bool began = false;  // began this frame
        bool endNextFrame = false;
        TouchPhase endPhase = TouchPhase::Ended;
    };

    using ButtonInputs = std::map<std::string, std::pair<bool, bool>, std::less<>>;
    using KeyInputs = std::array<std::pair<bool, bool>, kKeyCount>;
    // Unlike any pointer position: the first frame of a recording holds where the pointer is.
    static constexpr Vec2 kNoPointer{-1e30f, -1e30f};
    using MouseInputs = std::array<std::pair<bool, bool>, kMouseButtonCount>;
    static void advance(ButtonFrame& frame, bool held, bool pressed);
    void startRecording();
    void playButtons(ButtonInputs& buttons, KeyInputs& keys, MouseInputs& mouse);
    void playPointer(std::size_t frame, double now);
    void playAxes();
    void record(const ButtonInputs& buttons, const KeyInputs& keys, const MouseInputs& mouse);
    void sampleTouches(const std::vector<InputSource*>& all, double now);
    int freeFingerId() const;

    Engine& m_engine;
    ScriptedInput m_scripted;
    KeyboardMouseMapping m_keyboardMouse;
    GamepadMapping m_gamepads;
    TouchMapping m_touchScreen;
    VirtualInput m_virtual;
    std::vector<std::unique_ptr<InputSource>> m_extra;
    std::vector<InputSource*> m_sources;  // the five above, then the extra ones in the order added
    std::vector<InputSource*> m_frameSources;
    ButtonInputs m_frameButtons;  // a frame's merged named buttons, kept to spare its allocations

    std::map<std::string, ButtonFrame, std::less<>> m_buttons;
    std::map<std::string, AxisFrame, std::less<>> m_axes;
    std::array<ButtonFrame, kKeyCount> m_keys{};
    std::array<ButtonFrame, kMouseButtonCount> m_mouse{};
    Vec2 m_pointer{0, 0};
    std::vector<ActiveTouch> m_active;
    std::vector<Touch> m_touches;

    InputRecording m_recording;
    std::map<std::string, bool, std::less<>> m_recordedHeld;
    std::map<std::string, float, std::less<>> m_recordedAxes;
    std::array<bool, kKeyCount> m_recordedKeys{};
    std::array<bool, kMouseButtonCount> m_recordedMouse{};
    Vec2 m_recordedPointer{kNoPointer};
    int m_recordedPointerMode = 0;
    bool m_pointerCapturedLive = false;
    int m_pointerMode = 0;

    InputRecording m_playback;
    bool m_playing = false;
    std::size_t m_playIndex = 0;
    std::map<std::string, bool, std::less<>> m_playHeld;
    std::map<std::string, InputFrame::Axis, std::less<>> m_playAxes;
    std::array<bool, kKeyCount> m_playKeys{};
    std::array<bool, kMouseButtonCount> m_playMouse{};
    int m_playPointerMode = 0;
    Vec2 m_playPointer{0, 0};
    std::map<int, double> m_playTouchStart;  // finger id -> when it began
};

}  // namespace eng
