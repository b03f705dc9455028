/*
 * Splits the copies of a player into the owned one and passive ones in awake, by asking the
 * network view, then keeps them in step. ChangeSkin shows the owner's model and calls SendSkin on
 * the clients, while ChangePosition runs TrySpawn, which places the player and opens the UI.
 * onSerializeView runs on both sides: the writer captures a move state, lets m_sender decide
 * whether it goes and puts it after the pose, and the reader stores it in m_received and hands it
 * to the body animators.
 */
#include "netgame/network_player.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "level/start_game.hpp"
#include "level/ui_controller.hpp"
#include "netgame/network_game_manager.hpp"
#include "netgame/network_ui_handler.hpp"
#include "parkour/fp_parkour.hpp"
#include "platform/core/log.hpp"
#include "platform/framework/event_handler.hpp"
#include "platform/framework/motor.hpp"
#include "platform/net/network_service.hpp"
#include "platform/scene/engine.hpp"
#include "player/change_player_skin.hpp"
#include "player/parkour_body_animator.hpp"

using namespace eng;

void NetworkPlayer::fields(Fields& f) {
    f("cam", cam);
    f("listener", listener);
    f("input", input);
    f("controller", controller);
    f("fpcontroller", fpcontroller);
    f("damagehandler", damagehandler);
    f("parkour", parkour);
    f("footstep", footstep);
    f("disabledOnCopies", disabledOnCopies);
    f("netView", netView);
    f("objectPlayer", objectPlayer);
    f("ui", ui);
    f("spawned", spawned);
}

// ChangeSkin's rpc calls SendSkin by this name, so the two strings must stay the same.
void NetworkPlayer::methods(Methods& m) {
    m("SendSkin", &NetworkPlayer::SendSkin);
    m("ChangePosition", &NetworkPlayer::ChangePosition);
}

// Without a view the answer is false, so such a copy is treated as a remote one and switched off.
bool NetworkPlayer::owned() const {
    const net::NetworkView* view = netView.get();
    return view && view->isMine();
}

void NetworkPlayer::awake() {
    // Filled in first, because owned() below reads it.
    if (!netView) netView.reset(getComponent<net::NetworkView>());
    // Skins come from the room here, never from this client's own stored choice.
    for (auto* s : gameObject().getComponentsInChildren<ChangePlayerSkin>(true))
        s->setEnabled(false);
    // No countdown in networked play: the level's count would hold the player and start a clock.
    if (GameObject* u = ui.get())
        for (auto* count : u->getComponentsInChildren<StartGame>(true)) {
            // Disabling the count would leave its controls as the scene has them, so they are
            // switched on here.
            for (auto& c : count->controls)
                if (GameObject* o = c.get()) o->setActive(true);
            count->setEnabled(false);
            count->gameObject().setActive(false);
        }
    // Everything above applies to the owner's copy too; what follows strips remote ones.
    if (owned()) return;
    if (GameObject* c = cam.get()) c->setActive(false);
    Component* parts[] = {input.get(),         listener.get(), controller.get(),
                          damagehandler.get(), parkour.get(),  footstep.get()};
    for (Component* c : parts)
        if (c) c->setEnabled(false);
    for (auto& r : disabledOnCopies)
        if (Component* c = r.get()) c->setEnabled(false);
    if (GameObject* u = ui.get()) u->setActive(false);
}

void NetworkPlayer::start() {
    if (!owned()) return;
    if (GameObject* u = ui.get()) {
        // Once detached, the UI is no longer among the player's children, so TrySpawn reaches it
        // through ui.
        u->transform().setParent(nullptr, true);
        u->transform().setPosition(Vec3(0.f));
        u->setActive(true);
    }
}

// Records the model it shows in m_skin. An index outside the list becomes 0: with 5 models, 7 and
// -1 both show model 0. With no models nothing changes, m_skin included.
void NetworkPlayer::showSkin(int index) {
    const int count = int(objectPlayer.size());
    if (count == 0) return;
    if (index < 0 || index >= count) {
        Log::warn("netgame", "skin " + std::to_string(index) + " is not one of the " + std::to_string(count) +
                                 " models; showing skin 0");
        index = 0;
    }
    // Only the chosen model shows: a copy never wears two bodies at once.
    for (int i = 0; i < count; ++i)
        if (GameObject* o = objectPlayer[std::size_t(i)].get()) o->setActive(i == index);
    m_skin = index;
}

void NetworkPlayer::ChangeSkin() {
    auto& service = engine().service<net::NetworkService>();
    const auto& props = service.client().localPlayerProperties();
    const auto it = props.find("skin");
    // Clamped while still 64 bits wide, since narrowing first could turn 4294967297 into 1.
    // showSkin then replaces -1, or an index past the last model, with 0.
    const int index = it == props.end() ? 0 : int(std::clamp<std::int64_t>(it->second.asInt(0), -1, 1000));
    showSkin(index);
    // m_skin goes out rather than the property, so the others get the index as showSkin corrected
    // it. It is still -1 when there are no models, and then 0 is sent.
    if (net::NetworkView* view = netView.get())
        view->rpc("SendSkin", net::RpcTarget::All, {net::Value(m_skin < 0 ? 0 : m_skin)}, true);
}

void NetworkPlayer::SendSkin(int i) {
    if (owned()) return;  // the owner's model is already on
    // Only the player's own client chooses its skin.
    const auto& service = engine().service<net::NetworkService>();
    const net::NetworkView* view = netView.get();
    if (view && service.currentCallSender() != 0 && service.currentCallSender() != view->ownerActor()) {
        Log::warn("netgame", "a skin for player " + std::to_string(view->ownerActor()) +
                                 " came from player " + std::to_string(service.currentCallSender()) +
                                 "; ignored");
        return;
    }
    showSkin(i);
}

void NetworkPlayer::ChangePosition() {
    spawned = false;
    startRoutine(TrySpawn());
}

// spawned turns true and the load screen goes away even when there is no game manager; the player
// then stays where it was.
Routine NetworkPlayer::TrySpawn() {
    co_await seconds(1.0);
    if (NetworkGameManager* m = NetworkGameManager::of(engine())) {
        const Vec3 at = m->spawnPosition();
        if (auto* motor = getComponent<FPMotor>()) {
            // Stopped before the move, so that earlier speed does not carry on at the spawn point.
            motor->stop();
            motor->OnValue_SetPosition(at);
        } else {
            transform().setPosition(at);
        }
    }
    spawned = true;
    if (GameObject* u = ui.get()) {
        if (auto* c = u->getComponentInChildren<UIController>(true)) c->ShowUI();
        if (auto* h = u->getComponentInChildren<NetworkUIHandler>(true))
            if (GameObject* s = h->LoadScreen.get()) s->setActive(false);
    }
}

// Gathers what the motor, event handler and parkour components report; a missing one leaves its
// flags clear and its values at their defaults.
RemoteMoveState NetworkPlayer::captureMoveState() const {
    RemoteMoveState s;
    s.flags = 0;
    const auto* motor = getComponent<FPMotor>();
    if (motor) {
        s.velocity = motor->velocity();
        s.set(RemoteMoveState::Grounded, motor->grounded());
    }
    if (const auto* h = getComponent<FPPlayerEventHandler>()) {
        s.set(RemoteMoveState::Running, h->Run.active());
        s.set(RemoteMoveState::Crouching, h->Crouch.active());
        s.set(RemoteMoveState::Jumping, h->Jump.active());
        s.set(RemoteMoveState::Dead, h->Dead.active());
    }
    if (const auto* p = getComponent<ac_FPParkour>()) {
        s.set(RemoteMoveState::WallRunning, p->IsWallRunning());
        s.set(RemoteMoveState::LedgeGrabbing, p->IsLedgeGrabbing());
        s.set(RemoteMoveState::Hanging, p->IsHanging());
        s.set(RemoteMoveState::Dashing, p->Dashing());
        s.set(RemoteMoveState::GroundSliding, p->GroundSliding());
        s.set(RemoteMoveState::WallHanging, p->IsWallHanging());
        s.wallAngle = p->WallAngle();
        s.parkourHeight = p->DistancePlayerToTop;
    }
    // The player's own yaw is the fallback; the first active body replaces it and adds its spine.
    s.bodyYaw = transform().eulerAngles().y;
    for (auto* body : gameObject().getComponentsInChildren<ac_FPParkourBodyAnimator>(false)) {
        s.bodyYaw = body->bodyYaw();
        s.spine = body->spine();
        break;
    }
    return s;
}

// Hidden models are fed as well, so one that a skin change shows later already has the latest
// state.
void NetworkPlayer::feedBodies(const RemoteMoveState& state) {
    for (auto* body : gameObject().getComponentsInChildren<ac_FPParkourBodyAnimator>(true))
        body->followRemote(state);
}

void NetworkPlayer::onSerializeView(net::ViewStream& stream) {
    if (stream.isWriting()) {
        // due counts its calls to time the sends, so it must be called exactly once for each
        // write.
        if (!m_sender.due(captureMoveState())) return;
        // The motor sends nothing while the player stands still; a move state needs its pose.
        if (stream.data().empty())
            if (FPMotor* motor = fpcontroller.get()) motor->writeHeldPose(stream);
        // The reader expects a pose in front, so a move state does not go out alone.
        if (stream.data().empty()) return;
        writeMoveState(stream, m_sender.sent());
        ++m_statesSent;
        return;
    }
    // None this time (nothing changed), or a broken pose before it: the body keeps what it shows.
    if (!stream.ok() || stream.remaining() == 0) return;
    // Starts from the last state because wall angle and ledge height are not in every message;
    // m_received changes only after a complete read.
    RemoteMoveState s = m_received;
    if (!readMoveState(stream, s)) return;
    m_received = s;
    ++m_statesReceived;
    feedBodies(s);
}
