#pragma once

// Named clips that move an interface object (the map menu's boxes slide, grow and fade from
// slot to slot): play("backleft") runs that clip from its start; the object holds the last
// key when it ends. Keys are absolute poses: anchored position (or local position without a
// RectTransform), scale and alpha, each channel only when the clip animates it.

#include <string>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/event.hpp"

namespace eng {

struct ClipKey {
    float time = 0.f;
    Vec2 position{0.f};
    Vec3 scale{1.f};
    float alpha = 1.f;

    void fields(Fields& f) {
        f("time", time);
        f("position", position);
        f("scale", scale);
        f("alpha", alpha);
    }
};

struct ClipEventKey {
    float time = 0.f;
    Event event;

    void fields(Fields& f) {
        f("time", time);
        f("event", event);
    }
};

struct Clip {
    std::string name;
    bool position = true;
    bool scale = false;
    bool alpha = false;
    std::vector<ClipKey> keys;         // in time order
    std::vector<ClipEventKey> events;  // fired once each as the clip passes them

    void fields(Fields& f) {
        f("name", name);
        f("position", position);
        f("scale", scale);
        f("alpha", alpha);
        f("keys", keys);
        f("events", events);
    }
    float length() const { return keys.empty() ? 0.f : keys.back().time; }
};

class ClipAnimation : public Component {
  public:
    std::vector<Clip> clips;
    std::string playAutomatically;  // a clip to start when the object first runs
    bool ignoreTimeScale = true;

    void fields(Fields& f) override;
    void methods(Methods& m) override;
    void start() override;
    void update() override;

    // False (logged once per name) for a clip this object does not have.
    bool play(const std::string& name);
    void stop() { m_playing = -1; }
    bool isPlaying() const { return m_playing >= 0; }
    bool isPlaying(const std::string& name) const;
    const Clip* clip(const std::string& name) const;
    // Poses the object as `name` at `time` seconds (the editor and tests sample clips).
    void sample(const std::string& name, float time);

    void Play(const std::string& name) { play(name); }

  private:
    void apply(const Clip& c, float t);
    int m_playing = -1;
    float m_time = 0.f;
    std::vector<std::string> m_reported;
};

}  // namespace eng
