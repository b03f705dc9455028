/*
 * Once a frame, beginFrame samples the enabled input sources, merges their states and turns the
 * result into the button, key, axis, pointer and touch state that the getters read. Merged (held,
 * pressed) pairs pass through advance, which finds the down and up edges by comparing them with
 * the frame before. During playback, recorded values replace the merged ones before that
 * comparison, so edges and easing are worked out the same way for live and played input. What the
 * frame ended up with, live or played, is then appended to the recording as changes since the
 * previous frame.
 */
#include "platform/input/input.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/time.hpp"

namespace eng {

namespace {

// Units per second at which an eased axis follows its raw value.
constexpr float kAxisEaseSpeed = 3.f;

// These names count as movement even before a delta has arrived for them, so they skip easing and
// are recorded as movement axes from their first appearance.
bool isMovementAxis(std::string_view name) {
    return name == "Mouse X" || name == "Mouse Y" || name == "Mouse ScrollWheel";
}

// Returns null for a name not seen so far, which the getters turn into false or 0. The maps
// compare with std::less<>, so looking up a string_view builds no std::string.
template <class Map>
auto find(const Map& map, std::string_view name) -> const typename Map::mapped_type* {
    auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

// Calls f(key, into[key], value) for every entry of `from`, in its order: both maps are
// sorted by name, so one walk does what a lookup per entry would (a name missing from `into`
// is added with a value-initialised value, as into[key] would add it).
template <class Into, class From, class F>
void mergeInto(Into& into, const From& from, F&& f) {
    auto it = into.begin();
    for (const auto& [key, value] : from) {
        while (it != into.end() && it->first < key)
            ++it;
        // `it` is the first entry above `key`, so the hint is exact and the insertion cheap. The
        // walk then stands on the new entry, ready to step to the next larger name.
        if (it == into.end() || key < it->first)
            it = into.emplace_hint(it, key, typename Into::mapped_type{});
        f(it->first, it->second, value);
        ++it;
    }
}

}  // namespace

// The order of the list has effects: when several sources move the pointer in one frame the last
// one wins, and when two levels have equal magnitude the first one does. Starting the recording
// reads the engine's clock, so that must already exist.
Input::Input(Engine& engine)
    : m_engine(engine), m_sources{&m_scripted, &m_keyboardMouse, &m_gamepads, &m_touchScreen, &m_virtual} {
    startRecording();
}
Input::~Input() = default;

// Must run exactly once per frame for each entry, as a second call would wipe the edges. Rest with
// (held false, pressed true) gives down and held; the next (false, false) gives up. If the button
// was already held, a further press adds nothing and only `held` decides.
void Input::advance(ButtonFrame& frame, bool held, bool pressed) {
    const bool was = frame.held;
    // A press that was released again before this sample still holds for one frame. (Bitwise:
    // this runs for every key of the keyboard each frame.)
    const bool now = held | (pressed & !was);
    frame.down = now & !was;
    frame.up = !now & was;
    frame.held = now;
}

bool Input::getButton(std::string_view name) const {
    auto* f = find(m_buttons, name);
    return f && f->held;
}
bool Input::getButtonDown(std::string_view name) const {
    auto* f = find(m_buttons, name);
    return f && f->down;
}
bool Input::getButtonUp(std::string_view name) const {
    auto* f = find(m_buttons, name);
    return f && f->up;
}
// Down is only ever set together with held, so the `up` term is what stretches this over the frame
// of release.
bool Input::getButtonAny(std::string_view name) const {
    auto* f = find(m_buttons, name);
    return f && (f->held || f->down || f->up);
}

float Input::getAxisRaw(std::string_view name) const {
    auto* f = find(m_axes, name);
    return f ? f->raw : 0.f;
}
float Input::getAxis(std::string_view name) const {
    auto* f = find(m_axes, name);
    return f ? f->smoothed : 0.f;
}

namespace {
// A value outside the array, negative ones included, gives null, and the getters report it as not
// held.
template <class Array, class E>
auto at(const Array& array, E e) -> const typename Array::value_type* {
    const int i = static_cast<int>(e);
    if (i < 0 || i >= static_cast<int>(array.size())) return nullptr;
    return &array[static_cast<std::size_t>(i)];
}
}  // namespace

bool Input::getKey(Key key) const {
    auto* f = at(m_keys, key);
    return f && f->held;
}
bool Input::getKeyDown(Key key) const {
    auto* f = at(m_keys, key);
    return f && f->down;
}
bool Input::getKeyUp(Key key) const {
    auto* f = at(m_keys, key);
    return f && f->up;
}
bool Input::getMouseButton(MouseButton button) const {
    auto* f = at(m_mouse, button);
    return f && f->held;
}
bool Input::getMouseButtonDown(MouseButton button) const {
    auto* f = at(m_mouse, button);
    return f && f->down;
}
bool Input::getMouseButtonUp(MouseButton button) const {
    auto* f = at(m_mouse, button);
    return f && f->up;
}

// A touch stays in m_touches for the frame in which it ends or is cancelled, so it still counts
// here then, while a button released this frame no longer does.
bool Input::anyKey() const {
    auto held = [](const ButtonFrame& f) { return f.held; };
    return std::any_of(m_buttons.begin(), m_buttons.end(), [](const auto& b) { return b.second.held; }) ||
           std::any_of(m_keys.begin(), m_keys.end(), held) ||
           std::any_of(m_mouse.begin(), m_mouse.end(), held) || !m_touches.empty();
}

bool Input::anyKeyDown() const {
    auto down = [](const ButtonFrame& f) { return f.down; };
    return std::any_of(m_buttons.begin(), m_buttons.end(), [](const auto& b) { return b.second.down; }) ||
           std::any_of(m_keys.begin(), m_keys.end(), down) ||
           std::any_of(m_mouse.begin(), m_mouse.end(), down) ||
           std::any_of(m_touches.begin(), m_touches.end(),
                       [](const Touch& t) { return t.phase == TouchPhase::Began; });
}

// The pointer must not be null. The returned reference survives growth of m_extra, since only the
// owning pointers move, and it ends when removeSource destroys the source.
InputSource& Input::addSource(std::unique_ptr<InputSource> source) {
    InputSource& ref = *source;
    m_extra.push_back(std::move(source));
    m_sources.push_back(&ref);
    return ref;
}

// Only sources given to addSource are found in m_extra; for a built-in one this does nothing.
void Input::removeSource(InputSource& source) {
    auto it = std::find_if(m_extra.begin(), m_extra.end(), [&](const auto& s) { return s.get() == &source; });
    if (it == m_extra.end()) return;
    // Its touches end as cancelled at the next sample; the address is only compared, never read.
    for (auto& t : m_active)
        if (t.source == &source && t.live) {
            // The touch stays in m_active, no longer matched to events, until sampleTouches has
            // shown it once as cancelled. Erasing it here would make the finger vanish without a
            // final phase.
            t.live = false;
            t.endPhase = TouchPhase::Canceled;
            t.source = nullptr;
        }
    m_extra.erase(it);
    std::erase(m_sources, &source);
}

// The order of steps matters: back-key merging comes before playback, playback before the edges,
// and recording after everything it stores. The sources' states are read until the end, so they
// are cleared last.
void Input::beginFrame() {
    const Time& time = m_engine.time();
    // This frame's sources, as they stand now (a source added or removed meanwhile waits).
    m_frameSources = m_sources;
    const auto& all = m_frameSources;
    for (InputSource* s : all)
        if (s->enabled) s->sample(time);

    // Named buttons and keys: held by any source. Every name ever seen, at rest to begin with
    // (the list is kept from frame to frame; m_buttons has the same names, and any added since).
    ButtonInputs& buttons = m_frameButtons;
    // The empty callback only adds missing names. A name that no source reports any more still
    // needs a (false, false) entry, or advance would not run for it and it would stay held.
    mergeInto(buttons, m_buttons, [](const std::string&, std::pair<bool, bool>&, const ButtonFrame&) {});
    for (auto& [name, hp] : buttons)
        hp = {false, false};
    std::array<std::pair<bool, bool>, kKeyCount> keys{};
    MouseInputs mouse{};
    for (InputSource* s : all) {
        if (!s->enabled) continue;
        const SourceState& st = s->state();
        // The flags are or-ed, so when one source lets go of a button that another still holds, no
        // release is seen.
        mergeInto(buttons, st.buttons(),
                  [](const std::string&, std::pair<bool, bool>& hp, const SourceState::Button& b) {
                      hp.first = hp.first || b.held;
                      hp.second = hp.second || b.pressed;
                  });
        // Every key of every source that has keys: bitwise, so the loops have no branches.
        if (st.keysUsed())
            for (std::size_t i = 0; i < keys.size(); ++i) {
                keys[i].first = keys[i].first | st.keys()[i].held;
                keys[i].second = keys[i].second | st.keys()[i].pressed;
            }
        for (std::size_t i = 0; i < mouse.size(); ++i) {
            mouse[i].first = mouse[i].first | st.pointerButtons()[i].held;
            mouse[i].second = mouse[i].second | st.pointerButtons()[i].pressed;
        }
        // Without a report from a source the pointer keeps its last position.
        if (auto p = st.pointerMovedTo()) m_pointer = *p;
    }
    // The back key: "Cancel", Escape and the phone's back key are one.
    {
        auto cancelAt = buttons.find(kBackButton);
        if (cancelAt == buttons.end())
            cancelAt = buttons.emplace(std::string(kBackButton), std::pair{false, false}).first;
        auto& cancel = cancelAt->second;
        auto& escape = keys[static_cast<std::size_t>(Key::Escape)];
        const auto& back = keys[static_cast<std::size_t>(Key::Back)];
        const bool held = cancel.first || escape.first || back.first;
        const bool pressed = cancel.second || escape.second || back.second;
        // "Cancel" and Escape both take the combined state, while Key::Back only contributes and
        // keeps its own.
        cancel = escape = {held, pressed};
    }
    m_pointerMode = (m_pointerCapturedLive ? InputFrame::kPointerCaptured : 0) |
                    (m_keyboardMouse.emulateTouch ? InputFrame::kPressesAsTouch : 0);
    // The frame played now (playAxes moves on to the next).
    const std::size_t playFrame = m_playIndex;
    // On the sample after the last recorded frame this call ends playback: buttons, keys and mouse
    // buttons read as released for that frame, while axes and touches below already come from the
    // sources again.
    if (m_playing) playButtons(buttons, keys, mouse);
    mergeInto(m_buttons, buttons,
              [](const std::string&, ButtonFrame& frame, const std::pair<bool, bool>& hp) {
                  advance(frame, hp.first, hp.second);
              });
    for (std::size_t i = 0; i < keys.size(); ++i)
        advance(m_keys[i], keys[i].first, keys[i].second);
    for (std::size_t i = 0; i < mouse.size(); ++i)
        advance(m_mouse[i], mouse[i].first, mouse[i].second);

    // Axes: levels by largest magnitude, movement summed.
    for (auto& [name, axis] : m_axes)
        axis.raw = 0.f;
    for (InputSource* s : all) {
        if (!s->enabled) continue;
        // With levels 0.5 and -0.8 the axis reads -0.8. Levels need a pass of their own before the
        // deltas, or they would be compared with a partly summed movement.
        mergeInto(m_axes, s->state().axes(), [](const std::string&, AxisFrame& a, float v) {
            if (std::fabs(v) > std::fabs(a.raw)) a.raw = v;
        });
    }
    for (InputSource* s : all) {
        if (!s->enabled) continue;
        mergeInto(m_axes, s->state().deltas(), [](const std::string&, AxisFrame& a, float v) {
            // The flag outlasts the frame, so an axis that has once received a delta stays uneased
            // even when nothing moves.
            a.movement = true;
            a.raw += v;
        });
    }
    if (m_playing) playAxes();
    // At 60 frames a second the step is 3 / 60 = 0.05, so going from 0 to 1 takes 20 frames.
    // Unscaled time keeps the easing independent of the game's time scale.
    const float step = kAxisEaseSpeed * time.unscaledDeltaTime();
    for (auto& [name, a] : m_axes) {
        if (a.movement || isMovementAxis(name)) {
            a.smoothed = a.raw;
            continue;
        }
        // Reversing direction passes through zero at once, as a player letting go expects.
        if (a.raw * a.smoothed < 0.f) a.smoothed = 0.f;
        // Example at 60 frames a second: smoothed 0.6 with raw flipped to -1 drops to 0 and
        // reaches -0.05 within the same frame.
        a.smoothed = moveTowards(a.smoothed, a.raw, step);
    }

    sampleTouches(all, time.unscaledTime());
    // Live touches were tracked above even during playback, so m_active still matches the real
    // fingers when it ends; only the published list is replaced.
    if (m_playing) playPointer(playFrame, time.unscaledTime());
    record(buttons, keys, mouse);
    for (InputSource* s : all)
        s->state().clearSample();
}

// Touches shown as ended were erased before this is called, but one lifted in the current sample
// still occupies its id: if finger 0 lifts and another lands in the same frame, the new one gets
// 1.
int Input::freeFingerId() const {
    for (int id = 0;; ++id)
        if (std::none_of(m_active.begin(), m_active.end(),
                         [&](const ActiveTouch& t) { return t.touch.fingerId == id; }))
            return id;
}

// Works in three steps: drop the touches whose end was shown, apply the sources' events in order
// to m_active, then derive one phase per touch and rebuild m_touches from them.
void Input::sampleTouches(const std::vector<InputSource*>& all, double now) {
    // Touches reported as ended or cancelled last frame are gone now.
    std::erase_if(m_active, [](const ActiveTouch& t) {
        // The shown phase decides, not `live`: a touch lifted within its first frame has only been
        // shown as Began and must survive to show its end.
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
    });
    for (auto& t : m_active) {
        t.began = false;
        // Movement is measured from here, so several moves in a frame give their net result: x
        // going 100, 110, 105 reports 5.
        t.frameStart = t.touch.position;
    }
    // A finger is identified by source and raw id together, as two sources may use the same
    // number. The pointer is into m_active and does not outlast a push_back, hence a new lookup
    // for each event.
    auto live = [&](const InputSource* s, std::int64_t id) -> ActiveTouch* {
        for (auto& t : m_active)
            if (t.live && t.source == s && t.rawId == id) return &t;
        return nullptr;
    };
    for (InputSource* s : all) {
        if (!s->enabled) {
            // A source switched off lets go of its fingers.
            for (auto& t : m_active)
                if (t.live && t.source == s) {
                    t.live = false;
                    t.endPhase = TouchPhase::Canceled;
                }
            continue;
        }
        for (const TouchEvent& e : s->state().touchEvents()) {
            ActiveTouch* t = live(s, e.id);
            switch (e.kind) {
                case TouchEvent::Kind::Down:
                    if (t) {
                        // A repeated Down for a finger already down only moves it; it gets no
                        // second Began.
                        t->touch.position = e.position;
                        break;
                    }
                    {
                        ActiveTouch fresh;
                        fresh.source = s;
                        fresh.rawId = e.id;
                        // Must be chosen before the push_back below, as the default id 0 of
                        // `fresh` would itself count as taken.
                        fresh.touch.fingerId = freeFingerId();
                        fresh.touch.position = e.position;
                        fresh.touch.startTime = now;
                        fresh.frameStart = e.position;
                        fresh.began = true;
                        m_active.push_back(fresh);
                    }
                    break;
                case TouchEvent::Kind::Move:
                    if (t) t->touch.position = e.position;
                    break;
                case TouchEvent::Kind::Up:
                    if (t) {
                        // The lift position counts towards the final delta, whereas a cancel keeps
                        // the last known position.
                        t->touch.position = e.position;
                        t->live = false;
                        t->endPhase = TouchPhase::Ended;
                    }
                    break;
                case TouchEvent::Kind::Cancel:
                    if (t) {
                        t->live = false;
                        t->endPhase = TouchPhase::Canceled;
                    }
                    break;
            }
        }
    }
    m_touches.clear();
    for (auto& t : m_active) {
        if (t.began) {
            // A touch that began and ended between two frames is seen beginning now and
            // ending in the next frame, so every touch shows at least one Began.
            t.touch.phase = TouchPhase::Began;
            t.endNextFrame = !t.live;
            // Movement inside the first frame shows only in the position; the next frame measures
            // from there.
            t.touch.deltaPosition = {0, 0};
        } else {
            t.touch.deltaPosition = t.touch.position - t.frameStart;
            if (t.endNextFrame || !t.live)
                t.touch.phase = t.endPhase;
            else
                t.touch.phase =
                    t.touch.deltaPosition == Vec2(0, 0) ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        m_touches.push_back(t.touch);
    }
}

void Input::sceneCleared() {
    m_virtual.releaseAll();
    startRecording();
}

// A recording begins with a scene: what is held as it starts is part of the starting state.
void Input::startRecording() {
    m_recording = {};
    m_recording.start = m_engine.time().snapshot();
    // The comparison state starts at rest, not at what is held now, so the first frame lists
    // everything still held. play resets its own carried state the same way, and the two must stay
    // matched.
    m_recordedHeld.clear();
    m_recordedAxes.clear();
    m_recordedKeys = {};
    m_recordedMouse = {};
    m_recordedPointer = kNoPointer;
    m_recordedPointerMode = 0;
    for (const auto& [name, b] : m_buttons)
        if (b.held) m_recording.heldAtStart.push_back(name);
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i].held) m_recording.keysHeldAtStart.push_back(int(i));
    // Here the stored value is the eased one, unlike in the frames, which store the raw value.
    for (const auto& [name, a] : m_axes)
        if (a.smoothed != 0.f) m_recording.easedAtStart.push_back({name, a.smoothed, a.movement});
}

// Stores only changes: a button held for ten frames gives one entry when it goes down and one when
// it is released. A press is stored even if held did not change, or a tap shorter than a frame
// would be lost.
void Input::record(const ButtonInputs& buttons, const KeyInputs& keys, const MouseInputs& mouse) {
    if (m_recording.frames.size() >= InputRecording::kMaxFrames) {
        m_recording.truncated = true;
        return;
    }
    InputFrame f;
    f.delta = m_engine.time().frameDelta();
    mergeInto(m_recordedHeld, buttons,
              [&](const std::string& name, bool& was, const std::pair<bool, bool>& hp) {
                  if (hp.first != was || hp.second) f.buttons.push_back({name, hp.first, hp.second});
                  was = hp.first;
              });
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].first != m_recordedKeys[i] || keys[i].second)
            f.keys.push_back({int(i), keys[i].first, keys[i].second});
        m_recordedKeys[i] = keys[i].first;
    }
    mergeInto(m_recordedAxes, m_axes, [&](const std::string& name, float& was, const AxisFrame& a) {
        if (a.raw != was) f.axes.push_back({name, a.raw, a.movement || isMovementAxis(name)});
        was = a.raw;
    });
    if (m_pointer != m_recordedPointer) f.pointer = m_recordedPointer = m_pointer;
    for (std::size_t i = 0; i < mouse.size(); ++i) {
        if (mouse[i].first != m_recordedMouse[i] || mouse[i].second)
            f.mouse.push_back({int(i), mouse[i].first, mouse[i].second});
        m_recordedMouse[i] = mouse[i].first;
    }
    // Touches are stored whole each frame, so playback needs no carried touch state beyond the
    // start times.
    for (const Touch& t : m_touches)
        f.touches.push_back({t.fingerId, t.position, t.deltaPosition, int(t.phase)});
    if (m_pointerMode != m_recordedPointerMode) f.pointerMode = m_recordedPointerMode = m_pointerMode;
    m_recording.frames.push_back(std::move(f));
}

// Replaces the button, key and axis state at once, but leaves the clock alone: neither the start
// snapshot nor the frames' deltas are applied in this class.
void Input::play(InputRecording recording) {
    m_playback = std::move(recording);
    m_playing = true;
    m_playIndex = 0;
    m_playHeld.clear();
    m_playAxes.clear();
    m_playKeys = {};
    m_playMouse = {};
    m_playPointerMode = 0;
    m_playPointer = m_pointer;
    m_playTouchStart.clear();
    // The state the recording began in: held buttons and eased axes.
    for (auto& [name, b] : m_buttons)
        b = {};
    for (auto& k : m_keys)
        k = {};
    for (auto& [name, a] : m_axes)
        a.raw = a.smoothed = 0.f;
    // Only held is set, not down, so a button that was already held when the recording began does
    // not read as newly pressed on the first played frame.
    for (const std::string& name : m_playback.heldAtStart)
        m_buttons[name].held = true;
    for (int k : m_playback.keysHeldAtStart)
        if (k >= 0 && k < int(kKeyCount)) m_keys[std::size_t(k)].held = true;
    for (const InputFrame::Axis& a : m_playback.easedAtStart) {
        AxisFrame& axis = m_axes[a.name];
        axis.smoothed = a.value;
        axis.movement = a.movement;
    }
}

// m_playIndex is left as it is, so playbackFrame still tells how far the playback got.
void Input::stopPlayback() {
    m_playing = false;
    m_playback = {};
}

// This frame's recorded buttons and keys replace what the sources said.
void Input::playButtons(ButtonInputs& buttons, KeyInputs& keys, MouseInputs& mouse) {
    if (m_playIndex >= m_playback.frames.size()) {
        stopPlayback();
        for (auto& [name, hp] : buttons)
            hp = {false, false};
        keys = {};
        mouse = {};
        return;
    }
    const InputFrame& f = m_playback.frames[m_playIndex];
    for (auto& [name, hp] : buttons)
        hp = {false, false};
    // Frames hold only changes, so the last held state is laid down first, with pressed false, and
    // this frame's entries go over it. If "Jump" goes down in frame 5 and up in frame 8, frames 6
    // and 7 are filled from m_playHeld.
    for (const auto& [name, held] : m_playHeld)
        buttons[name] = {held, false};
    for (const InputFrame::Button& b : f.buttons) {
        buttons[b.name] = {b.held, b.pressed};
        m_playHeld[b.name] = b.held;
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = {m_playKeys[i], false};
    for (const InputFrame::KeyState& k : f.keys) {
        // Keys are plain numbers in a recording, so one outside the array is skipped before it is
        // used as an index.
        if (k.key < 0 || k.key >= int(kKeyCount)) continue;
        keys[std::size_t(k.key)] = {k.held, k.pressed};
        m_playKeys[std::size_t(k.key)] = k.held;
    }
    // The pointer as the interface saw it.
    for (std::size_t i = 0; i < mouse.size(); ++i)
        mouse[i] = {m_playMouse[i], false};
    for (const InputFrame::KeyState& b : f.mouse) {
        if (b.key < 0 || b.key >= int(kMouseButtonCount)) continue;
        mouse[std::size_t(b.key)] = {b.held, b.pressed};
        m_playMouse[std::size_t(b.key)] = b.held;
    }
    if (f.pointer) m_playPointer = *f.pointer;
    m_pointer = m_playPointer;
    if (f.pointerMode) m_playPointerMode = *f.pointerMode;
    m_pointerMode = m_playPointerMode;
}

// This frame's recorded touches replace the live ones.
void Input::playPointer(std::size_t frame, double now) {
    // `frame` is the index taken before playAxes moved on; m_playIndex would already point at the
    // following frame.
    if (frame >= m_playback.frames.size()) return;
    m_touches.clear();
    for (const InputFrame::TouchPoint& p : m_playback.frames[frame].touches) {
        Touch t;
        t.fingerId = p.fingerId;
        t.position = p.position;
        t.deltaPosition = p.deltaPosition;
        // A number outside the enum is brought to its nearest end: 7 becomes Canceled, -1 becomes
        // Began.
        t.phase = TouchPhase(std::clamp(p.phase, 0, int(TouchPhase::Canceled)));
        if (t.phase == TouchPhase::Began) m_playTouchStart[p.fingerId] = now;
        auto start = m_playTouchStart.find(p.fingerId);
        // Start times are not recorded but taken from the frame in which Began was played; a
        // finger whose Began was not played gets the current time.
        t.startTime = start != m_playTouchStart.end() ? start->second : now;
        m_touches.push_back(t);
    }
}

// Values are carried from frame to frame, movement included: deltas of 4, 4, 0 are recorded as 4,
// nothing, 0, and the carried 4 fills the middle frame until the recorded 0 ends it.
void Input::playAxes() {
    for (auto& [name, a] : m_axes)
        a.raw = 0.f;
    if (m_playIndex < m_playback.frames.size()) {
        for (const InputFrame::Axis& a : m_playback.frames[m_playIndex].axes)
            m_playAxes[a.name] = a;
        // The only step forward in the recording, so playButtons has to run earlier in the frame
        // to read the same entry.
        ++m_playIndex;
    }
    for (const auto& [name, a] : m_playAxes) {
        AxisFrame& axis = m_axes[name];
        axis.raw = a.value;
        axis.movement = a.movement;
    }
}

// Looks only at the keyboard, mouse and gamepad mappings, so a name used just by virtual controls
// or an added source is unknown here. The back button is always known, since beginFrame creates it
// whatever the mappings say.
bool Input::knowsButton(std::string_view name) const {
    for (auto& b : m_keyboardMouse.buttons)
        if (b.name == name) return true;
    for (auto& b : m_gamepads.buttons)
        if (b.name == name) return true;
    for (auto& t : m_gamepads.triggers)
        if (t.name == name) return true;
    return name == kBackButton;
}

bool Input::knowsAxis(std::string_view name) const {
    for (auto& a : m_keyboardMouse.axes)
        if (a.name == name) return true;
    for (auto& s : m_gamepads.sticks)
        if (s.name == name) return true;
    return false;
}

}  // namespace eng
