#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/event_handler.hpp"
#include "platform/scene/field_values.hpp"

namespace eng {

class AudioSource;

// A named set of field overrides that applies while its state is enabled. Scene data:
//     "States": [ { "name": "Run", "values": { "MotorAcceleration": 0.35 } } ]
struct StatePreset {
    std::string name;
    FieldValues values;
    bool enabled = false;  // runtime only

    void fields(Fields& f) {
        f("name", name);
        f("values", values);
    }
};

// Base of the framework's player components (motor, camera, input, animator, damage...).
// Binds its handlers to the player's event handler while enabled and carries state presets.
class FPComponent : public Component {
  public:
    std::vector<StatePreset> States;

    // The creation step: finds the audio source of this object (the slot derived classes
    // play their sounds through). Derived classes call it first from their own.
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void fields(Fields& f) override { f("States", States); }

    // Binds the component's CanStart_X / OnStart_X / OnMessage_X / OnValue_X handlers.
    virtual void bindEvents(EventBinder&) {}
    // Finds the player's event handler under this object's root and binds to it.
    void registerWithPlayer();
    PlayerEventHandler* player() const { return m_Player.get(); }
    AudioSource* audio() const { return m_Audio.get(); }

    // States: the defaults of every field a preset names, then each enabled preset in list
    // order. Switching a state re-applies them all, so presets stack and undo cleanly.
    StatePreset& addState(std::string name, FieldValues values);
    StatePreset* findState(std::string_view name);
    void setState(std::string_view name, bool enabled);
    bool stateEnabled(std::string_view name) const;
    // Every state off but those named, then re-applied.
    void resetState(const std::vector<std::string>& keep = {});
    void refreshState();

  protected:
    // Called after the presets have been re-applied.
    virtual void onStatesApplied() {}

    Handle<PlayerEventHandler> m_Player;
    Handle<AudioSource> m_Audio;

  private:
    void captureDefaults();
    FieldValues m_defaults;
};

}  // namespace eng
