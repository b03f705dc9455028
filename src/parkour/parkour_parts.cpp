/*
 * Looks up the player's components once and gives the moves a single place to read the player's
 * state and act on it. find() has to run first, since the rest works on the handles it fills.
 * Missing parts are tolerated in places: onGround() reports false, the capsule falls back to
 * default sizes, and the camera and input setters do nothing. speed() and groundSpeed() read the
 * event handler directly, so they need ready() to hold.
 */
#include "parkour/parkour_parts.hpp"

#include "platform/framework/footstep_manager.hpp"
#include "platform/framework/timers.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

using namespace eng;

// The capsule is taken from the controller's own object and the camera from beneath it; the other
// parts are searched for from the root of the hierarchy.
void ParkourParts::find() {
    GameObject& root = transform().root().gameObject();
    m_Capsule.reset(m_owner.getComponent<CharacterController>());
    m_Motor.reset(root.getComponentInChildren<FPMotor>(true));
    m_Events.reset(root.getComponentInChildren<ac_FPParkourEventHandler>(true));
    m_Camera.reset(m_owner.gameObject().getComponentInChildren<FPCamera>(true));
    m_Footsteps.reset(root.getComponentInChildren<FootstepManager>(true));
}

Transform& ParkourParts::transform() const {
    return m_owner.transform();
}

bool ParkourParts::onGround() const {
    const FPMotor* m = m_Motor.get();
    return m && m->grounded();
}

double ParkourParts::now() const {
    return m_owner.time().time();
}

float ParkourParts::deltaTime() const {
    return m_owner.time().deltaTime();
}

float ParkourParts::timeScale() const {
    return m_owner.time().timeScale();
}

float ParkourParts::speed() const {
    return magnitude(m_Events->Velocity.get());
}

float ParkourParts::groundSpeed() const {
    const Vec3 v = m_Events->Velocity.get();
    return magnitude(Vec3(v.x, 0.f, v.z));
}

Vec3 ParkourParts::localVelocity() const {
    // Without the parts the velocity reads as zero, so a test for forward motion such as the one
    // in probe() fails.
    if (!ready()) return Vec3(0.f);
    return m_Motor->transform().inverseTransformDirection(m_Events->Velocity.get());
}

Input& ParkourParts::input() const {
    return m_owner.engine().service<Input>();
}

PhysicsWorld& ParkourParts::physics() const {
    return m_owner.engine().service<PhysicsWorld>();
}

float ParkourParts::capsuleHeight() const {
    const CharacterController* c = m_Capsule.get();
    return c ? c->height : 2.f;
}

float ParkourParts::capsuleRadius() const {
    const CharacterController* c = m_Capsule.get();
    return c ? c->radius : 0.5f;
}

Vec3 ParkourParts::rootPosition() const {
    return transform().root().position();
}

// Raised along world up, whatever the root's tilt: a 2 m capsule and a share of 0.8 give a point
// 1.6 m above the root.
Vec3 ParkourParts::chestOrigin(float heightShare) const {
    return rootPosition() + Vec3(0.f, heightShare * capsuleHeight(), 0.f);
}

float ParkourParts::gravityY() const {
    return physics().gravity.y;
}

void ParkourParts::cameraHoldCurrentRotation() const {
    FPCamera* cam = m_Camera.get();
    if (!cam) return;
    const Vec3 e = eulerAngles(cam->transform().rotation());
    cam->setRotation(Vec2(e.x, e.y), false, true);
}

// The camera measures its yaw range from its initial yaw; the moves name absolute yaws.
void ParkourParts::cameraLimitYaw(float yaw, float halfRange) const {
    FPCamera* cam = m_Camera.get();
    if (!cam) return;
    // With an initial yaw of 30, a yaw of 90 and a half range of 50, the centre is 60 and the
    // limit becomes 10 to 110.
    const float centre = deltaAngle(cam->initialYaw(), yaw);
    cam->YawLimit = Vec2(centre - halfRange, centre + halfRange);
}

void ParkourParts::setDefaultState() const {
    if (auto* h = m_Events.get()) h->setState("Default");
}

void ParkourParts::setAllowGameplay(bool allow) const {
    if (auto* h = m_Events.get()) h->InputAllowGameplay.set(allow);
}

void ParkourParts::setAllowLook(bool allow) const {
    if (auto* h = m_Events.get()) h->InputAllowLook.set(allow);
}

void ParkourParts::note(std::string_view what, std::vector<Trace::Field> extra) const {
    Trace& trace = m_owner.engine().trace();
    // Leaves before any field is built, so notes cost little while tracing is off.
    if (!trace.enabled()) return;
    const Vec3 p = rootPosition();
    // Rounds to centimetres, with ties going to the even digit: 0.125 becomes 0.12.
    auto cm = [](float v) { return roundHalfEven(double(v) * 100.0) / 100.0; };
    std::vector<Trace::Field> fields{
        {"what", std::string(what)}, {"x", cm(p.x)}, {"y", cm(p.y)}, {"z", cm(p.z)}};
    for (auto& f : extra)
        fields.push_back(std::move(f));
    trace.event("parkour", std::move(fields));
}

// The callback runs later, so it must check for itself that the parts it uses still exist, as
// lineUp() does with eventsOrNull().
void ParkourParts::after(double delay, std::function<void()> fn) const {
    m_owner.engine().service<Timers>().in(delay, std::move(fn), &m_owner);
}

// Keep the returned id if the routine may have to be cancelled through stopRoutine(), as the
// slide's landing cool-down does.
RoutineId ParkourParts::startRoutine(Routine routine) const {
    return m_owner.startRoutine(std::move(routine));
}

void ParkourParts::stopRoutine(RoutineId id) const {
    m_owner.stopRoutine(id);
}
