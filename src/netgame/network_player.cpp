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

void NetworkPlayer::methods(Methods& m) {
    m("SendSkin", &NetworkPlayer::SendSkin);
    m("ChangePosition", &NetworkPlayer::ChangePosition);
}

bool NetworkPlayer::owned() const {
    const net::NetworkView* view = netView.get();
    return view && view->isMine();
}

void NetworkPlayer::awake() {
    if (!netView) netView.reset(getComponent<net::NetworkView>());
    // Skins come from the room here, never from this client's own stored choice.
    for (auto* s : gameObject().getComponentsInChildren<ChangePlayerSkin>(true))
        s->setEnabled(false);
    // No countdown in networked play: the level's count would hold the player and start a clock.
    if (GameObject* u = ui.get())
        for (auto* count : u->getComponentsInChildren<StartGame>(true)) {
            for (auto& c : count->controls)
                if (GameObject* o = c.get()) o->setActive(true);
            count->setEnabled(false);
            count->gameObject().setActive(false);
        }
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
        u->transform().setParent(nullptr, true);
        u->transform().setPosition(Vec3(0.f));
        u->setActive(true);
    }
}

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
    const int index = it == props.end() ? 0 : int(std::clamp<std::int64_t>(it->second.asInt(0), -1, 1000));
    showSkin(index);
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

Routine NetworkPlayer::TrySpawn() {
    co_await seconds(1.0);
    if (NetworkGameManager* m = NetworkGameManager::of(engine())) {
        const Vec3 at = m->spawnPosition();
        if (auto* motor = getComponent<FPMotor>()) {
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
    s.bodyYaw = transform().eulerAngles().y;
    for (auto* body : gameObject().getComponentsInChildren<ac_FPParkourBodyAnimator>(false)) {
        s.bodyYaw = body->bodyYaw();
        s.spine = body->spine();
        break;
    }
    return s;
}

void NetworkPlayer::feedBodies(const RemoteMoveState& state) {
    for (auto* body : gameObject().getComponentsInChildren<ac_FPParkourBodyAnimator>(true))
        body->followRemote(state);
}

void NetworkPlayer::onSerializeView(net::ViewStream& stream) {
    if (stream.isWriting()) {
        writeMoveState(stream, captureMoveState());
        return;
    }
    RemoteMoveState s;
    if (!readMoveState(stream, s)) return;  // broken: the body keeps what it showed
    m_received = s;
    ++m_statesReceived;
    feedBodies(s);
}

// --- the wire form ---

namespace {

std::int32_t pack(float a, float scaleA, float b, float scaleB) {
    const auto q = [](float v, float scale) {
        const float f = std::isfinite(v) ? std::round(v * scale) : 0.f;
        return std::uint16_t(std::int16_t(std::clamp(f, -32767.f, 32767.f)));
    };
    return std::int32_t((std::uint32_t(q(a, scaleA)) << 16) | q(b, scaleB));
}

void unpack(std::int32_t word, float scaleA, float& a, float scaleB, float& b) {
    const auto w = std::uint32_t(word);
    a = float(std::int16_t(std::uint16_t(w >> 16))) / scaleA;
    b = float(std::int16_t(std::uint16_t(w & 0xFFFF))) / scaleB;
}

constexpr float kSpeed = 500.f;   // 2 mm/s steps, up to 65 m/s
constexpr float kAngle = 100.f;   // 0.01 degree steps, up to 327 degrees
constexpr float kHeight = 100.f;  // centimetres
constexpr std::uint16_t kKnownFlags = (1u << 11) - 1u;

}  // namespace

void writeMoveState(net::ViewStream& out, const RemoteMoveState& s) {
    float yaw = std::fmod(s.bodyYaw, 360.f);
    if (yaw > 180.f) yaw -= 360.f;
    if (yaw < -180.f) yaw += 360.f;
    out.send(std::int32_t((std::uint32_t(s.flags & kKnownFlags) << 16) |
                          std::uint16_t(std::int16_t(std::round(std::isfinite(yaw) ? yaw * kAngle : 0.f)))));
    out.send(pack(s.velocity.x, kSpeed, s.velocity.y, kSpeed));
    out.send(pack(s.velocity.z, kSpeed, s.spine.x, kAngle));
    out.send(pack(s.spine.y, kAngle, s.wallAngle, kAngle));
    out.send(pack(s.parkourHeight, kHeight, 0.f, 1.f));
}

bool readMoveState(net::ViewStream& in, RemoteMoveState& s) {
    std::int32_t words[5];
    for (auto& w : words)
        w = in.receiveInt();
    if (!in.ok()) {
        Log::warn("netgame", "a broken move state; the body keeps the last one");
        return false;
    }
    const auto first = std::uint32_t(words[0]);
    s.flags = std::uint16_t((first >> 16) & kKnownFlags);
    s.bodyYaw = float(std::int16_t(std::uint16_t(first & 0xFFFF))) / kAngle;
    float unused = 0.f;
    unpack(words[1], kSpeed, s.velocity.x, kSpeed, s.velocity.y);
    unpack(words[2], kSpeed, s.velocity.z, kAngle, s.spine.x);
    unpack(words[3], kAngle, s.spine.y, kAngle, s.wallAngle);
    unpack(words[4], kHeight, s.parkourHeight, 1.f, unused);
    s.spine.x = std::clamp(s.spine.x, -180.f, 180.f);
    s.spine.y = std::clamp(s.spine.y, -90.f, 90.f);
    return true;
}
