#include "platform/anim/parameters.hpp"

namespace eng {

AnimationParameters::Parameter& AnimationParameters::slot(std::string_view name, Kind kind) {
    auto it = m_params.find(name);
    if (it == m_params.end()) it = m_params.emplace(std::string(name), Parameter{}).first;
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
    return p && p->kind == Kind::Trigger && p->b;
}
bool AnimationParameters::consumeTrigger(std::string_view name) {
    auto it = m_params.find(name);
    if (it == m_params.end() || it->second.kind != Kind::Trigger || !it->second.b) return false;
    it->second.b = false;
    return true;
}

}  // namespace eng
