/*
 * Stores named animation values in a map whose nodes stay put, and gives each set of values a
 * serial number so that pointers into the map can be kept between frames. Writers of values go
 * through slot, which adds a missing name and sets its kind; readers search without adding.
 * ParameterLookup remembers a pointer together with the serial and the entry count, and searches
 * again when these no longer vouch for it.
 */
#include "platform/anim/parameters.hpp"

#include <atomic>

namespace eng {

namespace {
// Counts from 1, so the 0 of a fresh ParameterLookup matches no set of parameters. The counter is
// atomic, so sets built on different threads still get different serials.
std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}
}  // namespace

AnimationParameters::AnimationParameters() : m_serial(nextSerial()) {}

AnimationParameters::AnimationParameters(const AnimationParameters& other)
    : m_params(other.m_params), m_serial(nextSerial()) {}

AnimationParameters& AnimationParameters::operator=(const AnimationParameters& other) {
    if (this == &other) return *this;
    m_params = other.m_params;
    m_serial = nextSerial();  // the map's nodes may be new: what was found in it is gone
    return *this;
}

AnimationParameters::Parameter& AnimationParameters::slot(std::string_view name, Kind kind) {
    auto it = m_params.find(name);
    if (it == m_params.end()) it = m_params.emplace(std::string(name), Parameter{}).first;
    // Only the kind changes here: the value fields keep what they held, so a name set to float 2
    // and then to bool true still reads 2 from getFloat.
    it->second.kind = kind;
    return it->second;
}

const AnimationParameters::Parameter* AnimationParameters::find(std::string_view name) const {
    auto it = m_params.find(name);
    return it == m_params.end() ? nullptr : &it->second;
}

void AnimationParameters::setFloat(std::string_view name, float v) {
    slot(name, Kind::Float).f = v;
}
void AnimationParameters::setBool(std::string_view name, bool v) {
    slot(name, Kind::Bool).b = v;
}
void AnimationParameters::setInteger(std::string_view name, int v) {
    slot(name, Kind::Int).i = v;
}
void AnimationParameters::setTrigger(std::string_view name) {
    slot(name, Kind::Trigger).b = true;
}
void AnimationParameters::resetTrigger(std::string_view name) {
    slot(name, Kind::Trigger).b = false;
}

float AnimationParameters::getFloat(std::string_view name) const {
    const Parameter* p = find(name);
    return p ? p->f : 0.f;
}
bool AnimationParameters::getBool(std::string_view name) const {
    const Parameter* p = find(name);
    return p && p->b;
}
int AnimationParameters::getInteger(std::string_view name) const {
    const Parameter* p = find(name);
    return p ? p->i : 0;
}
bool AnimationParameters::getTrigger(std::string_view name) const {
    const Parameter* p = find(name);
    // The kind is checked because bools share the field b: a bool set to true is no trigger.
    return p && p->kind == Kind::Trigger && p->b;
}
bool AnimationParameters::consumeTrigger(std::string_view name) {
    auto it = m_params.find(name);
    if (it == m_params.end() || it->second.kind != Kind::Trigger || !it->second.b) return false;
    it->second.b = false;
    return true;
}

// The name is not compared with the one searched before, so one lookup must serve a single name.
const AnimationParameters::Parameter* ParameterLookup::find(const AnimationParameters& params,
                                                            std::string_view name) {
    // None is ever taken away, so what was found stays; a name that was missing can only have
    // come since if the count went up.
    if (m_serial == params.m_serial && (m_found || m_count == params.m_params.size())) return m_found;
    auto it = params.m_params.find(name);
    m_found =
        it == params.m_params.end() ? nullptr : const_cast<AnimationParameters::Parameter*>(&it->second);
    m_serial = params.m_serial;
    m_count = params.m_params.size();
    return m_found;
}

AnimationParameters::Parameter& ParameterLookup::slot(AnimationParameters& params, std::string_view name,
                                                      AnimationParameters::Kind kind) {
    // Unlike in find, a remembered miss is no answer here, as the parameter has to be added.
    if (m_serial != params.m_serial || !m_found) {
        m_found = &params.slot(name, kind);
        m_serial = params.m_serial;
        m_count = params.m_params.size();
    }
    // Set on the fast path too, since another writer may have changed the kind in between.
    m_found->kind = kind;
    return *m_found;
}

}  // namespace eng
