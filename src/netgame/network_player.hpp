#pragma once

// The networked player: turns each copy of the player prefab into either the local player
// (the copy this client owns) or a passive stand-in for a remote one (no input, collisions,
// camera, sound listener, parkour or UI; its motor follows the streamed pose), shows the
// chosen skin on every client, moves the local player's UI out of the player, and respawns
// at the spawn point. Beside the motor's pose it streams a compact move state (which parkour
// activity runs, velocity, body yaw and spine) that drives a remote copy's body animation;
// it goes when it changed and now and then, not with every pose.

#include <vector>

#include "netgame/network_player_move_state.hpp"
#include "parkour/fp_parkour.hpp"
#include "platform/audio/audio_listener.hpp"
#include "platform/framework/damage_handler.hpp"
#include "platform/framework/footstep_manager.hpp"
#include "platform/framework/input.hpp"
#include "platform/framework/motor.hpp"
#include "platform/net/network_view.hpp"
#include "platform/net/view_stream.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/routine.hpp"
#include "player/remote_move_state.hpp"

class NetworkPlayer : public eng::Component, public eng::net::Observed {
  public:
    eng::Ref<eng::GameObject> cam;
    eng::Ref<eng::AudioListener> listener;
    eng::Ref<eng::FPInput> input;
    eng::Ref<eng::CharacterController> controller;
    eng::Ref<eng::FPMotor> fpcontroller;  // left enabled on every copy
    eng::Ref<eng::PlayerDamageHandler> damagehandler;
    eng::Ref<ac_FPParkour> parkour;
    eng::Ref<eng::FootstepManager> footstep;
    // Any further component a remote copy must not run (a weapon handler, a crosshair...).
    std::vector<eng::Ref<eng::Component>> disabledOnCopies;
    eng::Ref<eng::net::NetworkView> netView;
    std::vector<eng::Ref<eng::GameObject>> objectPlayer;  // one body model per skin index
    eng::Ref<eng::GameObject> ui;
    bool spawned = false;

    void awake() override;
    void start() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    bool owned() const;
    void ChangeSkin();
    void SendSkin(int i);
    void ChangePosition();
    int skin() const { return m_skin; }
    const RemoteMoveState& lastMoveState() const { return m_received; }
    int moveStatesReceived() const { return m_statesReceived; }
    int moveStatesSent() const { return m_statesSent; }

    void onSerializeView(eng::net::ViewStream& stream) override;
    RemoteMoveState captureMoveState() const;

  private:
    eng::Routine TrySpawn();
    void showSkin(int index);
    void feedBodies(const RemoteMoveState& state);

    int m_skin = -1;
    RemoteMoveState m_received;
    int m_statesReceived = 0;
    int m_statesSent = 0;
    MoveStateSender m_sender;
};
