#include "parkour/wall_run.hpp"

#include <algorithm>

#include "platform/framework/footstep_manager.hpp"
#include "platform/render/components.hpp"
#include "platform/scene/game_object.hpp"

using namespace eng;

void WallRunTuning::tuningFields(Fields& f) {
    f("IgnoreWallRunTag", IgnoreWallRunTag);
    f("WallRunGravity", WallRunGravity);
    f("WallRunTilt", WallRunTilt);
    f("WallRunDuration", WallRunDuration);
    f("WallRunUpForce", WallRunUpForce);
    f("WallRunSpeedMinimum", WallRunSpeedMinimum);
    f("WallRunAgainTimeout", WallRunAgainTimeout);
    f("WallRunRange", WallRunRange);
    f("WallRunDismountForce", WallRunDismountForce);
    f("WallRunInfinite", WallRunInfinite);
    f("WallRunAutoRotateYaw", WallRunAutoRotateYaw);
}

void WallRunMove::reset() {
    m_CanWallRunAgain = m_parts.now();
}

void WallRunMove::onContact(const RaycastHit& hit) {
    if (m_parts.onGround() || m_ledge.m_IsLedgeGrabbing) return;
    auto& h = m_parts.events();
    const double now = m_parts.now();

    // The same wall plane again (an empty hit included, once the stored normal is clear)
    // keeps pushing the next run back until a landing forgets the wall.
    if (sameVector(hit.normal, m_WallRunHitNormal)) {
        m_CanWallRunAgain = now + m_tuning.WallRunAgainTimeout;
        return;
    }
    // Slopes and overhangs are not walls.
    if (hit.normal.y > 0.2f || hit.normal.y < -0.2f) {
        m_WallRunable = false;
        return;
    }
    if (!hit.collider) return;
    // Seen in runs: a runnable-looking contact while the next run is still blocked.
    if (now < m_CanWallRunAgain)
        m_parts.note("wallrun_blocked", {{"until", m_CanWallRunAgain}, {"speed", double(m_parts.speed())}});

    m_WallRunHitNormal = hit.normal;
    m_WallRunHitPoint = hit.point;
    const Transform& self = m_parts.transform();
    const float f = dot(self.forward(), hit.normal);
    const float r = dot(self.right(), hit.normal);

    if (f < -0.95f) {
        // Facing the wall: run up it. Any wall will do.
        m_IsWallInFront = true;
        m_WallRunLookDirection = angleAxis(-90.f, axis::forward) * hit.normal;
        m_WallRunDismountDirection = hit.normal;
        m_WallRunable = true;
        m_IsWallOnRight = false;
        h.WallRun.tryStart();
        return;
    }

    // A wall at the side: look along it, 1 degree off it, the way we face; push off 15 degrees
    // toward the running direction.
    m_IsWallInFront = false;
    if (r > 0.f) {
        m_WallRunLookDirection = angleAxis(-89.f, axis::up) * hit.normal;
        m_WallRunDismountDirection = angleAxis(-15.f, axis::up) * hit.normal;
        m_IsWallOnRight = false;
    } else if (r < 0.f) {
        m_WallRunLookDirection = angleAxis(89.f, axis::up) * hit.normal;
        m_WallRunDismountDirection = angleAxis(15.f, axis::up) * hit.normal;
        m_IsWallOnRight = true;
    }

    if (!m_tuning.IgnoreWallRunTag.empty() && !hit.gameObject()->compareTag("WallRun")) {
        m_WallRunable = false;
        return;
    }
    m_WallRunable = true;

    if (m_IsWallRunning && !autoYawed && !m_IsWallInFront && m_tuning.WallRunAutoRotateYaw) {
        autoYawed = true;
        m_parts.startRoutine(lineUp());
        return;
    }
    h.WallRun.tryStart();
}

bool WallRunMove::canStart() const {
    if (m_tuning.WallRunDuration == 0.f) return false;
    if (m_parts.now() < m_CanWallRunAgain) return false;
    if (m_parts.onGround()) return false;
    if (m_ledge.m_LedgeGrabable) return false;
    if (m_IsWallRunning) return false;
    if (!m_WallRunable) return false;
    // Speed along the ground: a jump's rise alone (a standing jump beside a wall) is no run.
    if (m_parts.groundSpeed() < m_tuning.WallRunSpeedMinimum) return false;
    if (m_parts.events().Crouch.active()) return false;
    return m_parts.localVelocity().z >= -1.f;
}

void WallRunMove::onStart() {
    auto& h = m_parts.events();
    m_IsWallRunning = true;
    m_wall.arm();
    m_WallRunPeak = m_parts.rootPosition().y;
    m_parts.note("wallrun_start", {{"side", std::string(m_IsWallInFront   ? "ahead"
                                                        : m_IsWallOnRight ? "right"
                                                                          : "left")},
                                   {"speed", double(m_parts.speed())}});
    m_parts.cameraHoldCurrentRotation();
    h.Jump.stop();
    h.Stop.send();
    m_parts.motor().addSoftForce(m_parts.transform().up() * m_tuning.WallRunUpForce,
                                 m_tuning.WallRunDuration * 0.5f);
}

void WallRunMove::onStop() {
    autoYawed = false;
    m_WallRunTimer = 0;
    m_IsWallRunning = false;
    m_wall.disarm();
    m_doubleJump.rearm();
    m_CanWallRunAgain = m_parts.now() + m_tuning.WallRunAgainTimeout;
    m_parts.motor().clearGravityModifier();
    m_parts.motor().clearAccelerationModifier();
    m_parts.setDefaultState();
}

void WallRunMove::hold() {
    auto& h = m_parts.events();
    if (m_ledge.busy() || !m_IsWallRunning || h.Crouch.active()) return;
    FPMotor& motor = m_parts.motor();
    Transform& self = m_parts.transform();

    const Vec3 intoWall = -m_WallRunHitNormal;
    const Vec3 fwd = self.forward();
    const float a = angle(intoWall, fwd);
    m_WallAngle = cross(intoWall, fwd).y > 0.f ? -a : a;

    const Vec3 toWall = m_WallRunHitPoint - self.position();
    m_WallRunPeak = std::max(m_WallRunPeak, m_parts.rootPosition().y);

    if (m_WallRunTimer >= m_tuning.WallRunDuration && !m_tuning.WallRunInfinite) {
        m_WallRunTimer = 0;
        m_IsWallRunning = false;
        end("time");
        return;
    }
    motor.setGravityModifier(m_tuning.WallRunGravity);
    m_WallRunTimer += m_parts.deltaTime();

    // Full speed when the camera looks along the wall, in tenths down to 0.2 at right angles.
    // The camera's transform, as it stands: a step earlier in this frame may have turned
    // the body along the wall before the camera applies its own angles again.
    const FPCamera* cam = m_parts.camera();
    const Vec3 view = cam ? cam->transform().forward() : fwd;
    const float s = roundHalfEven(dot(view, m_WallRunLookDirection) * 10.f);
    if (m_WallAngle > 50.f || m_WallAngle < -50.f) {
        self.setRotation(lookRotation(m_WallRunLookDirection, axis::up));
        motor.setAccelerationModifier(lerp(0.2f, m_WallRunMaxSpeed, s * 0.1f));
    }
    h.InputMoveVector.set(Vec2(0.f, h.InputMoveVector.get().y));

    const RaycastHit wall =
        m_parts.physics().raycast(m_parts.chestOrigin(0.8f), toWall, m_tuning.WallRunRange);
    if (wall.collider) m_WallRunObject.reset(wall.gameObject());

    if (m_parts.physics().checkSphere(m_parts.chestOrigin(0.5f), 1.5f, kParkourProbeLayers)) return;

    m_WallRunTimer = 0;
    m_IsWallRunning = false;
    end("wall lost");
}

// Off the wall: the stop gives the defaults back, then the push away from it.
void WallRunMove::end(const char* reason) {
    m_parts.events().WallRun.stop();
    const Vec3 push = m_WallRunDismountDirection * m_tuning.WallRunDismountForce;
    m_parts.motor().addForce(push);
    m_parts.note("wallrun_end", {{"reason", std::string(reason)},
                                 {"peak_y", roundHalfEven(double(m_WallRunPeak) * 100.0) / 100.0},
                                 {"push_x", double(push.x)},
                                 {"push_z", double(push.z)}});
}

void WallRunMove::tilt() {
    if (!m_parts.events().WallRun.active() || m_tuning.WallRunTilt == 0.f) return;
    FPCamera* cam = m_parts.camera();
    if (!cam) return;
    const float z = m_parts.localVelocity().z * 0.016f;
    const float tilt = m_tuning.WallRunTilt;
    if (m_WallAngle > 25.f)
        cam->addRollForce(clamp(z * tilt, 0.f, tilt));
    else if (m_WallAngle < -25.f)
        cam->addRollForce(clamp(z * -tilt, -tilt, 0.f));
}

Routine WallRunMove::lineUp() {
    FPCamera* cam = m_parts.camera();
    const Quat start = cam ? cam->transform().rotation() : m_parts.transform().rotation();
    const Quat end = lookRotation(m_WallRunLookDirection, axis::up);
    float t = 0;
    while (t < 1.f) {
        t += m_parts.deltaTime() / 0.2f;
        const Vec3 e = eulerAngles(slerp(start, end, t));
        auto* h = m_parts.eventsOrNull();
        if (!h) co_return;
        const float yaw = m_tuning.WallRunAutoRotateYaw ? e.y : h->Rotation.get().y;
        h->Rotation.set(Vec2(e.x, yaw));
        co_await endOfFrame();
    }
}

std::string WallRunMove::wallTexture() const {
    GameObject* wall = m_WallRunObject.get();
    if (!wall) return {};
    const MeshRenderer* renderer = wall->getComponent<MeshRenderer>();
    return renderer ? renderer->texture : std::string();
}

void WallRunMove::footstep() {
    auto* h = m_parts.eventsOrNull();
    if (!h || m_parts.onGround()) return;
    const std::string texture = h->WallTexture.get();
    if (texture.empty() || !h->WallRun.active()) return;
    FootstepManager* steps = m_parts.footsteps();
    if (!steps) return;
    // A texture listed under several surfaces plays each of them.
    for (const SurfaceType& surface : steps->SurfaceTypes)
        for (const std::string& t : surface.Textures)
            if (t == texture) {
                steps->playSound(surface);
                break;
            }
}
