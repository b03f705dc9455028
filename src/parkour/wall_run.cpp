// Wall run: detection on contact, the per-step hold with its time limit and lost-wall test,
// the camera roll, the view line-up along a new wall, and the wall's texture and footsteps.

#include <algorithm>

#include "parkour/fp_parkour.hpp"
#include "platform/framework/footstep_manager.hpp"
#include "platform/render/components.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

using namespace eng;

void ac_FPParkour::CheckWallRun(const RaycastHit& hit) {
    if (onGround() || m_IsLedgeGrabbing) return;
    auto& h = *m_PlayerHandler;

    // The same wall plane again (an empty hit included, once the stored normal is clear)
    // keeps pushing the next run back until a landing forgets the wall.
    if (sameVector(hit.normal, m_WallRunHitNormal)) {
        m_CanWallRunAgain = now() + WallRunAgainTimeout;
        return;
    }
    // Slopes and overhangs are not walls.
    if (hit.normal.y > 0.2f || hit.normal.y < -0.2f) {
        m_WallRunable = false;
        return;
    }
    if (!hit.collider) return;
    // Seen in runs: a runnable-looking contact while the next run is still blocked.
    if (now() < m_CanWallRunAgain)
        note("wallrun_blocked", {{"until", m_CanWallRunAgain}, {"speed", double(speed())}});

    m_WallRunHitNormal = hit.normal;
    m_WallRunHitPoint = hit.point;
    const float f = dot(transform().forward(), hit.normal);
    const float r = dot(transform().right(), hit.normal);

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

    if (!IgnoreWallRunTag.empty() && !hit.gameObject()->compareTag("WallRun")) {
        m_WallRunable = false;
        return;
    }
    m_WallRunable = true;

    if (m_IsWallRunning && !autoYawed && !m_IsWallInFront && WallRunAutoRotateYaw) {
        autoYawed = true;
        startRoutine(LineUpWallRun());
        return;
    }
    h.WallRun.tryStart();
}

void ac_FPParkour::UpdateWallrun() {
    auto& h = *m_PlayerHandler;
    if (m_IsLedgeGrabbing || m_IsHanging || !m_IsWallRunning || h.Crouch.active()) return;
    FPMotor& motor = *m_Controller;

    const Vec3 intoWall = -m_WallRunHitNormal;
    const Vec3 fwd = transform().forward();
    const float a = angle(intoWall, fwd);
    m_WallAngle = cross(intoWall, fwd).y > 0.f ? -a : a;

    const Vec3 toWall = m_WallRunHitPoint - transform().position();
    m_WallRunPeak = std::max(m_WallRunPeak, rootPosition().y);

    const char* ended = nullptr;
    if (m_WallRunTimer >= WallRunDuration && !WallRunInfinite) {
        m_WallRunTimer = 0;
        m_IsWallRunning = false;
        ended = "time";
    } else {
        motor.PhysicsGravityModifier = WallRunGravity;
        m_WallRunTimer += time().deltaTime();

        // Full speed when the camera looks along the wall, in tenths down to 0.2 at right angles.
        // The camera's transform, as it stands: a step earlier in this frame may have turned
        // the body along the wall before the camera applies its own angles again.
        const Vec3 view = m_Camera ? m_Camera->transform().forward() : fwd;
        const float s = roundHalfEven(dot(view, m_WallRunLookDirection) * 10.f);
        if (m_WallAngle > 50.f || m_WallAngle < -50.f) {
            transform().setRotation(lookRotation(m_WallRunLookDirection, axis::up));
            motor.MotorAcceleration = lerp(0.2f, m_WallRunMaxSpeed, s * 0.1f);
        }
        h.InputMoveVector.set(Vec2(0.f, h.InputMoveVector.get().y));

        const RaycastHit wall = physics().raycast(chestOrigin(0.8f), toWall, WallRunRange);
        if (wall.collider) m_WallRunObject.reset(wall.gameObject());

        if (physics().checkSphere(chestOrigin(0.5f), 1.5f, kParkourProbeLayers)) return;

        m_WallRunTimer = 0;
        m_IsWallRunning = false;
        m_IsHanging = false;
        ended = "wall lost";
    }

    if (ended) {
        h.WallRun.stop();
        const Vec3 push = m_WallRunDismountDirection * WallRunDismountForce;
        motor.addForce(push);
        note("wallrun_end", {{"reason", std::string(ended)},
                             {"peak_y", roundHalfEven(double(m_WallRunPeak) * 100.0) / 100.0},
                             {"push_x", double(push.x)},
                             {"push_z", double(push.z)}});
    }
}

void ac_FPParkour::UpdateWallrunTilt() {
    if (!m_PlayerHandler->WallRun.active() || WallRunTilt == 0.f) return;
    FPCamera* cam = m_Camera.get();
    if (!cam) return;
    const float z = GetLocalVelocity().z * 0.016f;
    if (m_WallAngle > 25.f)
        cam->addRollForce(clamp(z * WallRunTilt, 0.f, WallRunTilt));
    else if (m_WallAngle < -25.f)
        cam->addRollForce(clamp(z * -WallRunTilt, -WallRunTilt, 0.f));
}

Routine ac_FPParkour::LineUpWallRun() {
    FPCamera* cam = m_Camera.get();
    const Quat start = cam ? cam->transform().rotation() : transform().rotation();
    const Quat end = lookRotation(m_WallRunLookDirection, axis::up);
    float t = 0;
    while (t < 1.f) {
        t += time().deltaTime() / 0.2f;
        const Vec3 e = eulerAngles(slerp(start, end, t));
        auto* h = m_PlayerHandler.get();
        if (!h) co_return;
        const float yaw = WallRunAutoRotateYaw ? e.y : h->Rotation.get().y;
        h->Rotation.set(Vec2(e.x, yaw));
        co_await endOfFrame();
    }
}

std::string ac_FPParkour::OnValue_WallTexture() {
    GameObject* wall = m_WallRunObject.get();
    if (!wall) return {};
    const MeshRenderer* renderer = wall->getComponent<MeshRenderer>();
    return renderer ? renderer->texture : std::string();
}

void ac_FPParkour::WallRunFootstep() {
    auto* h = m_PlayerHandler.get();
    if (!h || onGround()) return;
    const std::string texture = h->WallTexture.get();
    if (texture.empty() || !h->WallRun.active()) return;
    FootstepManager* steps = m_FootstepManager.get();
    if (!steps) return;
    // A texture listed under several surfaces plays each of them.
    for (const SurfaceType& surface : steps->SurfaceTypes)
        for (const std::string& t : surface.Textures)
            if (t == texture) {
                steps->playSound(surface);
                break;
            }
}
