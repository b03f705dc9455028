/*
 * Decides when a wall touched in the air may be jumped off or clung to, and drives the motor
 * through both moves. The two contact checks store the wall's plane and set the arming flags; the
 * canStart methods read those flags and the onStart methods clear them. update() then ages a
 * running hang, weakens its grip and ends it. Starting a hang arms the wall jump again, which is
 * what lets a jump leave the wall in the middle of a hang.
 */
#include "parkour/wall_hang.hpp"

#include <cmath>

#include "platform/scene/game_object.hpp"

using namespace eng;

void WallJumpTuning::tuningFields(Fields& f) {
    f("IgnoreWallJumpTag", IgnoreWallJumpTag);
    f("WallJumpForwardForce", WallJumpForwardForce);
    f("WallJumpForce", WallJumpForce);
    f("WallJumpUpForce", WallJumpUpForce);
}

void WallHangTuning::tuningFields(Fields& f) {
    f("IgnoreWallHangTag", IgnoreWallHangTag);
    f("WallHangDuration", WallHangDuration);
    f("LosingGripStart", LosingGripStart);
    f("LosingGripGravity", LosingGripGravity);
}

namespace {
// Within about 5.7 degrees of vertical.
bool nearlyVertical(Vec3 normal) {
    return normal.y > -0.1f && normal.y < 0.1f;
}
}  // namespace

WallHangMove::Contact WallHangMove::checkWallJump(const RaycastHit& hit) {
    // A wall carrying the ignore tag returns before any state changes, so whatever an earlier
    // contact armed stays armed.
    if (!m_jump.IgnoreWallJumpTag.empty()) {
        const GameObject* object = hit.gameObject();
        if (!object) return Contact::Ignored;
        // "Untagged" as the ignore tag ignores nothing.
        if (object->compareTag(m_jump.IgnoreWallJumpTag) && !object->compareTag("Untagged"))
            return Contact::Checked;
    }
    if (m_parts.onGround()) {
        m_WallJumpAble = false;
        m_HasLastWallJump = false;
        return Contact::Checked;
    }
    // An empty hit does not count as another surface, hence the collider test.
    if (hit.collider && !onLastWallJumpPlane(hit.normal, hit.point)) m_HasLastWallJump = false;
    if (nearlyVertical(hit.normal)) {
        m_WallJumpAble = true;
        m_WallJumpHitNormal = hit.normal;
        m_WallJumpHitPoint = hit.point;
        m_doubleJump.disarm();
    }
    return Contact::Checked;
}

// The same plane: the same normal, and the same distance from the origin along it (a parallel
// wall elsewhere is another surface).
bool WallHangMove::onLastWallJumpPlane(Vec3 normal, Vec3 point) const {
    if (!m_HasLastWallJump || !sameVector(normal, m_LastWallJumpNormal)) return false;
    // With normal (1, 0, 0) and a stored offset of 5, a point at x = 5.03 differs by 0.03 and is
    // the same wall, while a parallel wall at x = 6 differs by 1 and is a new one.
    return std::fabs(dot(point, normal) - m_LastWallJumpOffset) < 0.05f;
}

void WallHangMove::landed() {
    m_IsWallHanging = false;
    m_HasLastWallJump = false;
}

void WallHangMove::checkWallHang(const RaycastHit& hit) {
    if (!m_hang.IgnoreWallHangTag.empty()) {
        const GameObject* object = hit.gameObject();
        if (!object) return;
        if (object->compareTag(m_hang.IgnoreWallHangTag) && !object->compareTag("Untagged")) return;
    }
    // A plane once armed does not arm again until another plane has been touched.
    if (sameVector(hit.normal, m_WallHangHitNormal)) return;
    if (m_parts.onGround()) {
        // The stored normal is left alone here, so touching a wall from the ground does not use up
        // the one hang it can arm once airborne.
        m_CanWallHang = false;
    } else if (nearlyVertical(hit.normal)) {
        m_CanWallHang = true;
        m_WallHangHitNormal = hit.normal;
    }
}

bool WallHangMove::canStartJump() const {
    if (!m_parts.events().MotorJumpDone.get()) return false;
    if (!m_WallJumpAble) return false;
    // A zero normal passes nearlyVertical(), its y being 0, and arm() sets the flag without giving
    // a normal at all. Without this test the jump could start with no direction to push in.
    if (sameVector(m_WallJumpHitNormal, Vec3(0.f))) return false;
    if (onLastWallJumpPlane(m_WallJumpHitNormal, m_WallJumpHitPoint)) return false;
    if (m_ledge.m_LedgeGrabable) return false;
    return !m_parts.onGround();
}

void WallHangMove::onStartJump() {
    auto& h = m_parts.events();
    FPMotor& motor = m_parts.motor();
    h.Jump.stop();
    h.WallHang.stop();
    h.WallRun.stop();
    h.MotorJumpDone.set(false);
    m_MotorWallJumpDone = m_WallJumpAble = m_CanWallHang = false;
    m_HasLastWallJump = true;
    m_LastWallJumpNormal = m_WallJumpHitNormal;
    m_LastWallJumpOffset = dot(m_WallJumpHitPoint, m_WallJumpHitNormal);
    // At 8 m/s forward k is 0.8, so the default forward force of 0.05 adds 0.04 along the view.
    // Moving backwards makes k negative and turns that part of the push around.
    const float k = m_parts.localVelocity().z * 0.1f;
    const FPCamera* cam = m_parts.camera();
    const Vec3 view = cam ? cam->transform().forward() : m_parts.transform().forward();
    const Vec3 throttle = m_WallJumpHitNormal * m_jump.WallJumpForce +
                          view * (k * m_jump.WallJumpForwardForce) +
                          Vec3(0.f, perTimeScale(m_jump.WallJumpUpForce, m_parts.timeScale()), 0.f);
    // Replaces the current fall speed instead of adding to it: gravity of -9.81 with a modifier of
    // 0.2 gives about -0.0039.
    h.FallSpeed.set(m_parts.gravityY() * (motor.gravityModifier() * 0.002f));
    h.MotorThrottle.set(throttle);
    m_parts.note("walljump", {{"nx", double(m_WallJumpHitNormal.x)}, {"nz", double(m_WallJumpHitNormal.z)}});
}

void WallHangMove::onStopJump() {
    m_parts.events().MotorJumpDone.set(true);
    m_MotorWallJumpDone = true;
    disarm();
    m_doubleJump.rearm();
}

bool WallHangMove::canStartHang() const {
    return !m_parts.onGround() && m_CanWallHang && !m_IsWallHanging;
}

void WallHangMove::onStartHang() {
    m_CanWallHang = false;
    m_IsWallHanging = true;
    m_WallJumpAble = true;
    m_LosingGrip = false;
    m_parts.events().WallRun.stop();
    m_parts.motor().stop();
}

void WallHangMove::onStopHang() {
    m_IsWallHanging = false;
    m_LosingGrip = false;
    m_parts.motor().clearGravityModifier();
}

// The timer carries over between hangs that end early; only a hang that lasts its whole
// duration clears it.
void WallHangMove::update() {
    auto& h = m_parts.events();
    if (!h.WallHang.active()) return;
    // With the defaults the grip goes at 3 * 0.75 = 2.25 s. A hang that begins with 2.5 s carried
    // over therefore slips from its first step.
    if (m_WallHangTimer >= m_hang.WallHangDuration * m_hang.LosingGripStart && !m_LosingGrip) {
        m_LosingGrip = true;
        m_parts.note("losing_grip", {{"timer", double(m_WallHangTimer)}});
    }
    if (m_LosingGrip) m_parts.motor().setGravityModifier(m_hang.LosingGripGravity);
    if (m_WallHangTimer >= m_hang.WallHangDuration) {
        // onStopHang() does not touch the timer, so it is zeroed here to give the next hang its
        // full duration.
        m_WallHangTimer = 0;
        h.WallHang.tryStop();
    } else {
        m_WallHangTimer += m_parts.deltaTime();
    }
}
