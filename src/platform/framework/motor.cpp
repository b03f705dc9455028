#include "platform/framework/motor.hpp"

#include <algorithm>
#include <cmath>

#include "platform/net/network_view.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {

namespace {
constexpr int kMaxSoftForceSteps = 120;
}

void FPMotor::fields(Fields& f) {
    FPComponent::fields(f);
    f("MotorAcceleration", MotorAcceleration);
    f("MotorDamping", MotorDamping);
    f("MotorBackwardsSpeed", MotorBackwardsSpeed);
    f("MotorAirSpeed", MotorAirSpeed);
    f("MotorJumpForce", MotorJumpForce);
    f("MotorJumpForceDamping", MotorJumpForceDamping);
    f("MotorJumpForceHold", MotorJumpForceHold);
    f("MotorJumpForceHoldDamping", MotorJumpForceHoldDamping);
    f("PhysicsForceDamping", PhysicsForceDamping);
    f("PhysicsGravityModifier", PhysicsGravityModifier);
    f("PhysicsCrouchHeightModifier", PhysicsCrouchHeightModifier);
}

void FPMotor::awake() {
    FPComponent::awake();
    m_controller.reset(getComponent<CharacterController>());
    if (auto* c = m_controller.get()) {
        m_standHeight = c->height;
        m_standCenter = c->center;
    } else {
        Log::warn("motor",
                  "'" + gameObject().name + "' has no CharacterController; the motor will not move it");
    }
    m_state.position = transform().position();
}

void FPMotor::start() {
    // A networked player carries a network view beside its motor; a single-player one does not.
    if (auto* view = getComponent<net::NetworkView>()) {
        m_motorView.reset(view);
        Handle<net::NetworkView> h(view);
        setNetworkView([h] { return !h || h->isMine(); });
        const Ref<Component> self(this);
        if (std::none_of(view->observed.begin(), view->observed.end(),
                         [&](const Ref<Component>& c) { return c.get() == this; }))
            view->observed.push_back(self);
    }
}

void FPMotor::bindEvents(EventBinder& b) {
    b.canStart("Jump", &FPMotor::CanStart_Jump);
    b.onStart("Jump", &FPMotor::OnStart_Jump);
    b.onStop("Jump", &FPMotor::OnStop_Jump);
    b.onStart("Crouch", &FPMotor::OnStart_Crouch);
    b.canStop("Crouch", &FPMotor::CanStop_Crouch);
    b.onStop("Crouch", &FPMotor::OnStop_Crouch);
    b.onStart("Dead", &FPMotor::OnStart_Dead);
    b.onMessage("Stop", &FPMotor::OnMessage_Stop);
    b.value("Velocity", &FPMotor::OnValue_Velocity, &FPMotor::OnValue_SetVelocity);
    b.value("Position", &FPMotor::OnValue_Position, &FPMotor::OnValue_SetPosition);
    b.value("MotorThrottle", &FPMotor::OnValue_MotorThrottle, &FPMotor::OnValue_SetMotorThrottle);
    b.value("FallSpeed", &FPMotor::OnValue_FallSpeed, &FPMotor::OnValue_SetFallSpeed);
    b.value("MotorJumpDone", &FPMotor::OnValue_MotorJumpDone, &FPMotor::OnValue_SetMotorJumpDone);
    b.value("InputMoveVector", &FPMotor::OnValue_InputMoveVector, &FPMotor::OnValue_SetInputMoveVector);
}

float FPMotor::gravityY() const {
    auto* world = engine().findService<PhysicsWorld>();
    return world ? world->gravity.y : -9.81f;
}

Vec3 FPMotor::forward() const {
    return transform().forward();
}

// --- the physics step ---

void FPMotor::fixedUpdate() {
    if (isRemoteCopy()) return;  // remote copies follow the stream instead
    if (time().timeScale() <= 0.f || frozen) return;
    step(time().fixedDeltaTime());
}

void FPMotor::step(float dt) {
    const float delta = dt * 60.f;
    updateCrouchSize();
    updateThrottle(delta);
    updateJump(delta);
    updateForces(delta);
    updateGravity(delta);
    moveCharacter(delta, dt);
}

// Walking push along the view's yaw, damped toward the terminal speed.
void FPMotor::updateThrottle(float delta) {
    const float air = m_state.grounded ? 1.f : MotorAirSpeed;
    Vec3 local{m_state.moveVector.x, 0.f, m_state.moveVector.y};
    Vec3 dir = transform().rotation() * local;
    dir.y = 0.f;
    float accel = acceleration() * 0.1f * air;
    if (m_state.moveVector.y < 0.f) accel *= MotorBackwardsSpeed;
    m_state.throttle += dir * accel * delta;
    const float damp = 1.f + MotorDamping * air * delta;
    m_state.throttle.x /= damp;
    m_state.throttle.z /= damp;
}

// The upward throttle of a jump decays; holding the jump adds a fading extra push.
void FPMotor::updateJump(float delta) {
    if (m_state.jumpHeld && !m_state.grounded && m_state.jumpHold > 0.f) {
        m_state.throttle.y += m_state.jumpHold * delta;
        m_state.jumpHold /= 1.f + MotorJumpForceHoldDamping * delta;
    }
    m_state.throttle.y /= 1.f + MotorJumpForceDamping * delta;
}

// Soft forces feed one share a step into the external force, which is damped.
void FPMotor::updateForces(float delta) {
    if (!m_state.softForce.empty()) {
        m_state.externalForce += m_state.softForce.front();
        m_state.softForce.erase(m_state.softForce.begin());
    }
    m_state.externalForce /= 1.f + PhysicsForceDamping * delta;
}

// On the ground the fall speed rests at one step of gravity, which keeps the capsule pressed
// to the floor (and down ramps); in the air it grows.
void FPMotor::updateGravity(float delta) {
    const float g = gravityY() * (gravityModifier() * 0.002f);
    if (m_state.grounded && m_state.fallSpeed <= 0.f)
        m_state.fallSpeed = g;
    else
        m_state.fallSpeed += g * delta;
}

void FPMotor::moveCharacter(float delta, float dt) {
    CharacterController* c = m_controller.get();
    const Vec3 before = transform().position();
    const Vec3 motion =
        (m_state.throttle + m_state.externalForce + Vec3(0.f, m_state.fallSpeed, 0.f)) * delta;
    const bool wasGrounded = m_state.grounded;
    const float fallSpeed = m_state.fallSpeed;
    std::uint32_t flags = CollisionNone;
    if (c && c->isActiveAndEnabled()) {
        flags = c->move(motion);
        m_state.grounded = c->isGrounded();
        m_state.velocity = c->velocity();
    } else {
        transform().setPosition(before + motion);
        m_state.grounded = false;
        m_state.velocity = motion / dt;
    }
    m_state.position = transform().position();

    // A ceiling ends the rise.
    if ((flags & CollisionAbove) && (m_state.throttle.y > 0.f || m_state.fallSpeed > 0.f)) {
        const float impact = m_state.throttle.y + std::max(0.f, m_state.fallSpeed);
        m_state.throttle.y = 0.f;
        m_state.fallSpeed = std::min(m_state.fallSpeed, 0.f);
        if (auto* h = dynamic_cast<FPPlayerEventHandler*>(m_Player.get())) h->HeadImpact.send(impact);
    }

    if (m_state.grounded && !wasGrounded) {
        // Landing: the speed it came down at, in motor units. The ground ends every upward
        // push, the lingering share of a push given in the air included, or it would bounce the
        // character off the floor (and land it again) for as long as the push takes to die away.
        m_state.throttle.y = std::min(m_state.throttle.y, 0.f);
        m_state.externalForce.y = std::min(m_state.externalForce.y, 0.f);
        if (m_state.fallSpeed <= 0.f) m_state.fallSpeed = gravityY() * (gravityModifier() * 0.002f);
        if (auto* h = dynamic_cast<FPPlayerEventHandler*>(m_Player.get()))
            h->FallImpact.send(std::fabs(fallSpeed));
    }
}

// Standing back up waits for room: a crouch stopped under a ceiling keeps the small capsule
// until the ceiling is gone.
void FPMotor::updateCrouchSize() {
    CharacterController* c = m_controller.get();
    if (!c || !m_state.crouched) return;
    auto* h = dynamic_cast<FPPlayerEventHandler*>(m_Player.get());
    if (h && h->Crouch.active()) return;
    if (c->trySetSize(m_standHeight, c->radius, m_standCenter)) m_state.crouched = false;
}

// --- operations ---

void FPMotor::addForce(Vec3 force) {
    m_state.externalForce += force;
}

void FPMotor::addSoftForce(Vec3 force, float steps) {
    const int n = std::clamp(int(std::lround(steps)), 1, kMaxSoftForceSteps);
    const Vec3 share = force / float(n);
    if (m_state.softForce.size() < std::size_t(n)) m_state.softForce.resize(n, Vec3(0.f));
    for (int i = 0; i < n; ++i)
        m_state.softForce[i] += share;
}

void FPMotor::stopSoftForce() {
    m_state.softForce.clear();
}

void FPMotor::stop() {
    m_state.throttle = Vec3(0.f);
    m_state.externalForce = Vec3(0.f);
    m_state.softForce.clear();
    m_state.fallSpeed = 0.f;
    m_state.jumpHold = 0.f;
}

// The presets were re-applied because a state switched, so some move started or stopped:
// what the moves set under the old states is dropped, and those still running set it again.
void FPMotor::onStatesApplied() {
    m_state.modifiers = {};
}

MotorState FPMotor::saveState() const {
    MotorState s = m_state;
    s.position = transform().position();
    return s;
}

void FPMotor::restoreState(const MotorState& s) {
    m_state = s;
    transform().setPosition(s.position);
    if (CharacterController* c = m_controller.get()) {
        const float h = s.crouched ? m_standHeight * PhysicsCrouchHeightModifier : m_standHeight;
        c->height = h;
        c->center = m_standCenter - Vec3(0.f, (m_standHeight - h) * 0.5f, 0.f);
    }
}

// --- handlers ---

bool FPMotor::CanStart_Jump() {
    return m_state.grounded && m_state.jumpDone;
}

void FPMotor::OnStart_Jump() {
    m_state.jumpDone = false;
    const float scale = std::max(time().timeScale(), 0.01f);
    m_state.throttle.y = MotorJumpForce / scale;
    m_state.jumpHold = MotorJumpForceHold;
    m_state.jumpHeld = true;
}

void FPMotor::OnStop_Jump() {
    m_state.jumpDone = true;
    m_state.jumpHeld = false;
}

void FPMotor::OnStart_Crouch() {
    CharacterController* c = m_controller.get();
    if (!c) return;
    const float h = m_standHeight * PhysicsCrouchHeightModifier;
    // Keep the feet where they are: the centre drops by half the height lost.
    if (c->trySetSize(h, c->radius, m_standCenter - Vec3(0.f, (m_standHeight - h) * 0.5f, 0.f)))
        m_state.crouched = true;
}

bool FPMotor::CanStop_Crouch() {
    CharacterController* c = m_controller.get();
    return !c || !m_state.crouched || c->fits(m_standHeight, c->radius, m_standCenter);
}

void FPMotor::OnStop_Crouch() {
    CharacterController* c = m_controller.get();
    if (c && m_state.crouched && c->trySetSize(m_standHeight, c->radius, m_standCenter))
        m_state.crouched = false;
}

void FPMotor::OnStart_Dead() {
    stop();
}

void FPMotor::OnMessage_Stop() {
    stop();
}

void FPMotor::OnValue_SetVelocity(Vec3 v) {
    stop();
    m_state.throttle = v / 60.f;
}

Vec3 FPMotor::OnValue_Position() const {
    return transform().position();
}

void FPMotor::OnValue_SetPosition(Vec3 p) {
    transform().setPosition(p);
    m_state.position = p;
}

void FPMotor::OnValue_SetInputMoveVector(Vec2 v) {
    const float len = magnitude(v);
    m_state.moveVector = len > 1.f ? v / len : v;
}

// --- network mode ---

void FPMotor::setNetworkView(std::function<bool()> controlledLocally) {
    m_controlledLocally = std::move(controlledLocally);
    isNetwork = bool(m_controlledLocally);
    TargetPosition = transform().position();
    TargerRotation = transform().rotation();
}

net::NetworkView* FPMotor::motorView() const {
    return m_motorView.get();
}

void FPMotor::onSerializeView(net::ViewStream& stream) {
    if (stream.isWriting()) {
        (void)m_poseWriter.write(stream, transform().position(), transform().rotation());
        return;
    }
    Vec3 position{0.f};
    Quat rotation(1, 0, 0, 0);
    switch (m_poseReader.read(stream, TargetPosition, position, rotation)) {
        case net::PoseReader::Result::Pose:
            (void)readStream(position, rotation);
            break;
        case net::PoseReader::Result::WaitingForFull:
            break;  // the owner sends a full pose within half a second
        case net::PoseReader::Result::Broken:
            Log::warn("motor", "'" + gameObject().name + "' got a broken pose; it keeps the last one");
            break;
    }
}

bool FPMotor::isRemoteCopy() const {
    return isNetwork && m_controlledLocally && !m_controlledLocally();
}

void FPMotor::writeStream(Vec3& position, Quat& rotation) const {
    position = transform().position();
    rotation = transform().rotation();
}

namespace {

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

bool FPMotor::readStream(Vec3 position, Quat rotation) {
    const float norm2 =
        rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w;
    // A pose no owner can have (not a number, out of any map, not a rotation) is dropped: the
    // copy keeps following the last good one rather than flying off or to the origin.
    if (!finite(position) || !std::isfinite(norm2) || norm2 < 0.25f || norm2 > 4.f ||
        sqrMagnitude(position) > kMaxStreamedDistance * kMaxStreamedDistance) {
        Log::warn("motor", "'" + gameObject().name + "' got an impossible pose; it keeps the last one");
        return false;
    }
    const float n = std::sqrt(norm2);
    TargetPosition = position;
    TargerRotation = Quat(rotation.w / n, rotation.x / n, rotation.y / n, rotation.z / n);
    return true;
}

// Remote copies close a quarter of the gap each frame (not scaled by time, as the stream's
// rate is what sets the pace) and turn at up to 500 degrees a second. The straight line to
// the target is only taken when it is clear. When it is not, the owner went round what stands
// in it while its poses were late or lost: over an edge or up a ledge, which the copy follows
// across then down or up then across when those two legs are clear, or round a wall, or it was
// put somewhere else (a respawn), and then the copy goes there at once instead of sliding
// through the wall. Catching up is capped at MaxFollowSpeed, so a burst of late poses never
// shows as a jump.
void FPMotor::update() {
    if (!isRemoteCopy()) return;
    Transform& t = transform();
    const Vec3 from = t.position();
    const float distance = magnitude(TargetPosition - from);
    Vec3 toward = TargetPosition;
    m_lastFollow = distance > TeleportDistance ? Follow::PlacedFar : Follow::Followed;
    if (m_lastFollow == Follow::Followed && distance > 0.05f && !clearForCopy(from, TargetPosition)) {
        const Vec3 across(TargetPosition.x, from.y, TargetPosition.z), up(from.x, TargetPosition.y, from.z);
        if (clearForCopy(from, across) && clearForCopy(across, TargetPosition))
            toward = across;
        else if (clearForCopy(from, up) && clearForCopy(up, TargetPosition))
            toward = up;
        else
            m_lastFollow = Follow::PlacedPastWall;
        if (m_lastFollow == Follow::Followed) m_lastFollow = Follow::Rounded;
    }
    Vec3 next = TargetPosition;
    if (m_lastFollow == Follow::Followed || m_lastFollow == Follow::Rounded) {
        next = lerp(from, toward, 0.25f);
        // After a stall (late poses arriving together) the quarter would be a visible jump: the
        // copy catches up no faster than MaxFollowSpeed instead.
        const float maxStep = MaxFollowSpeed * time().deltaTime();
        const float step = magnitude(next - from);
        if (maxStep > 0.f && step > maxStep) next = from + (next - from) / step * maxStep;
    }
    t.setPosition(next);
    t.setRotation(rotateTowards(t.rotation(), TargerRotation, 500.f * time().deltaTime()));
}

// Players (on a layer of their own) do not count as walls: the local one may stand there.
bool FPMotor::clearForCopy(Vec3 a, Vec3 b) const {
    const Vec3 gap = b - a;
    const float length = magnitude(gap);
    if (length < 1e-4f) return true;
    auto* world = engine().findService<PhysicsWorld>();
    if (!world) return true;
    const int layer = gameObject().layer;
    const LayerMask mask =
        layer == 0 ? kDefaultRaycastLayers : kDefaultRaycastLayers & ~(LayerMask(1) << layer);
    const Vec3 chest(0.f, 1.f, 0.f);
    return !world->raycast(a + chest, gap / length, length, mask);
}

}  // namespace eng
