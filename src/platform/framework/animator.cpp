#include "platform/framework/animator.hpp"

namespace eng {

Animator::Parameter& Animator::slot(std::string_view name, Kind kind) {
    auto it = m_params.find(name);
    if (it == m_params.end()) it = m_params.emplace(std::string(name), Parameter{}).first;
    it->second.kind = kind;
    return it->second;
}

const Animator::Parameter* Animator::find(std::string_view name) const {
    auto it = m_params.find(name);
    return it == m_params.end() ? nullptr : &it->second;
}

void Animator::setFloat(std::string_view name, float v) {
    slot(name, Kind::Float).f = v;
}
void Animator::setBool(std::string_view name, bool v) {
    slot(name, Kind::Bool).b = v;
}
void Animator::setInteger(std::string_view name, int v) {
    slot(name, Kind::Int).i = v;
}
void Animator::setTrigger(std::string_view name) {
    slot(name, Kind::Trigger).b = true;
}
void Animator::resetTrigger(std::string_view name) {
    slot(name, Kind::Trigger).b = false;
}

float Animator::getFloat(std::string_view name) const {
    const Parameter* p = find(name);
    return p ? p->f : 0.f;
}
bool Animator::getBool(std::string_view name) const {
    const Parameter* p = find(name);
    return p && p->b;
}
int Animator::getInteger(std::string_view name) const {
    const Parameter* p = find(name);
    return p ? p->i : 0;
}
bool Animator::getTrigger(std::string_view name) const {
    const Parameter* p = find(name);
    return p && p->kind == Kind::Trigger && p->b;
}
bool Animator::consumeTrigger(std::string_view name) {
    auto it = m_params.find(name);
    if (it == m_params.end() || it->second.kind != Kind::Trigger || !it->second.b) return false;
    it->second.b = false;
    return true;
}

}  // namespace eng
