/*
 * Links a component to the player's event handler and runs its stack of state presets. Enabling
 * finds the handler and registers the component, disabling unregisters it. Switching a state first
 * saves the fields the presets name, then writes the saved values back and lays the enabled
 * presets over them, so nothing of a switched-off preset lingers.
 */
#include "platform/framework/fp_component.hpp"

#include <algorithm>

#include "platform/audio/audio_source.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/json_fields.hpp"

namespace eng {

void FPComponent::awake() {
    m_Audio.reset(getComponent<AudioSource>());
}

void FPComponent::onEnable() {
    registerWithPlayer();
}

void FPComponent::onDisable() {
    if (auto* p = m_Player.get()) p->unregisterComponent(*this);
}

void FPComponent::registerWithPlayer() {
    // The search starts at the root, so the handler need not sit on or below this object; without
    // one m_Player is null and nothing is bound.
    auto* handler = transform().root().gameObject().getComponentInChildren<PlayerEventHandler>();
    m_Player.reset(handler);
    if (handler) handler->registerComponent(*this, [this](EventBinder& b) { bindEvents(b); });
}

// The preset starts disabled, so no field changes yet. The returned reference holds only until
// States grows again.
StatePreset& FPComponent::addState(std::string name, FieldValues values) {
    States.push_back({std::move(name), std::move(values), false});
    return States.back();
}

StatePreset* FPComponent::findState(std::string_view name) {
    for (auto& s : States)
        if (s.name == name) return &s;
    return nullptr;
}

bool FPComponent::stateEnabled(std::string_view name) const {
    return std::any_of(States.begin(), States.end(),
                       [&](const StatePreset& s) { return s.name == name && s.enabled; });
}

void FPComponent::setState(std::string_view name, bool enabled) {
    StatePreset* s = findState(name);
    if (!s || s->enabled == enabled) return;
    captureDefaults();  // before the first preset lands, while the fields hold their defaults
    s->enabled = enabled;
    refreshState();
}

void FPComponent::resetState(const std::vector<std::string>& keep) {
    bool changed = false;
    for (auto& s : States) {
        // Naming a state that is off does not turn it on.
        bool on = std::find(keep.begin(), keep.end(), s.name) != keep.end() && s.enabled;
        if (on != s.enabled) changed = true;
        s.enabled = on;
    }
    if (changed) refreshState();
}

// Only the fields some preset names are kept as defaults: re-applying the whole component
// would also rewrite references and lists that no state is about.
void FPComponent::captureDefaults() {
    Json& defaults = m_defaults.impl().json;
    if (!defaults.is_object()) defaults = Json::object();
    Json now;
    bool captured = false;
    for (auto& s : States) {
        const Json& values = s.values.impl().json;
        if (!values.is_object()) continue;
        for (auto it = values.begin(); it != values.end(); ++it) {
            // A saved key is never taken again: by now an enabled preset may have overwritten its
            // field.
            if (it.key() == "States" || defaults.contains(it.key())) continue;
            if (!captured) {
                now = FieldValues::capture(*this).impl().json;
                captured = true;
            }
            if (now.contains(it.key())) defaults[it.key()] = now[it.key()];
        }
    }
}

void FPComponent::refreshState() {
    captureDefaults();
    m_defaults.applyTo(*this);
    // Where two enabled presets name the same field, the later one wins.
    for (auto& s : States)
        if (s.enabled) s.values.applyTo(*this);
    onStatesApplied();
}

}  // namespace eng
