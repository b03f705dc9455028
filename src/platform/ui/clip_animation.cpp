/*
 * Plays keyframed clips on one object. play() selects a clip by name and poses the object at time
 * zero; update() then advances the clock, poses the object again and fires the events passed in
 * that step. Both go through apply(), as does sample(), which leaves the playing state alone.
 * m_playing is an index into `clips`, with -1 for nothing playing.
 */
#include "platform/ui/clip_animation.hpp"

#include <algorithm>

#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/ui/canvas.hpp"

namespace eng {

void ClipAnimation::fields(Fields& f) {
    f("clips", clips);
    f("playAutomatically", playAutomatically);
    f("ignoreTimeScale", ignoreTimeScale);
}

void ClipAnimation::methods(Methods& m) {
    m("Play", &ClipAnimation::Play);
}

void ClipAnimation::start() {
    if (!playAutomatically.empty()) play(playAutomatically);
}

const Clip* ClipAnimation::clip(const std::string& name) const {
    for (auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

bool ClipAnimation::isPlaying(const std::string& name) const {
    return m_playing >= 0 && clips[std::size_t(m_playing)].name == name;
}

// The first clip with the name wins. Playing a clip that already runs restarts it from zero.
bool ClipAnimation::play(const std::string& name) {
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].name != name) continue;
        m_playing = int(i);
        m_time = 0.f;
        apply(clips[i], 0.f);
        // Events at time zero fire here because update() fires only those later than the previous
        // time, which starts at 0.
        for (auto& e : clips[i].events)
            if (e.time <= 0.f) e.event.invoke();
        if (clips[i].length() <= 0.f) m_playing = -1;
        return true;
    }
    if (std::find(m_reported.begin(), m_reported.end(), name) == m_reported.end()) {
        m_reported.push_back(name);
        Log::warn("ui", gameObject().path() + ": no animation clip \"" + name + "\"");
    }
    return false;
}

void ClipAnimation::sample(const std::string& name, float t) {
    if (const Clip* c = clip(name)) apply(*c, t);
}

void ClipAnimation::update() {
    if (m_playing < 0 || m_playing >= int(clips.size())) {
        m_playing = -1;
        return;
    }
    // Copy the index: an event may start another clip.
    int index = m_playing;
    float before = m_time;
    m_time += ignoreTimeScale ? time().unscaledDeltaTime() : time().deltaTime();
    const Clip& c = clips[std::size_t(index)];
    float length = c.length();
    apply(c, std::min(m_time, length));
    bool finished = m_time >= length;
    // Cleared before the events fire, so a clip started by one of them keeps playing.
    if (finished) m_playing = -1;
    // The step covers times after `before` up to and including m_time: going from 0.48 to 0.52
    // fires an event at 0.5, and the next step starts beyond it.
    for (auto& e : clips[std::size_t(index)].events)
        if (e.time > before && e.time <= m_time) e.event.invoke();
}

void ClipAnimation::apply(const Clip& c, float t) {
    if (c.keys.empty()) return;
    // The pose between the two keys around t.
    auto next = std::find_if(c.keys.begin(), c.keys.end(), [t](const ClipKey& k) { return k.time > t; });
    ClipKey pose;
    if (next == c.keys.begin()) {
        pose = c.keys.front();
    } else if (next == c.keys.end()) {
        pose = c.keys.back();
    } else {
        const ClipKey& a = *(next - 1);
        const ClipKey& b = *next;
        // `next` is the first key later than t, so k runs from 0 to just below 1: keys at 0 and
        // 0.5 with t = 0.2 give k = 0.4.
        float k = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1.f;
        pose.position = lerp(a.position, b.position, k);
        pose.scale = lerp(a.scale, b.scale, k);
        pose.alpha = lerp(a.alpha, b.alpha, k);
    }
    if (c.position) {
        if (auto* rt = getComponent<RectTransform>()) {
            rt->anchoredPosition = pose.position;
        } else {
            Vec3 lp = transform().localPosition();
            transform().setLocalPosition({pose.position.x, pose.position.y, lp.z});
        }
    }
    if (c.scale) transform().setLocalScale(pose.scale);
    if (c.alpha) {
        auto* g = getComponent<CanvasGroup>();
        // Alpha is stored in a CanvasGroup, so an object without one gets it the first time a clip
        // fades it.
        if (!g) g = &gameObject().addComponent<CanvasGroup>();
        g->alpha = pose.alpha;
    }
}

}  // namespace eng
