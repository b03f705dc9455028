// Ledge grab: the probe for a ledge ahead, the line-up into the hang, the hang itself (climb,
// settle, drop), the climb or vault onto the ledge and the first-person climbing arm.

#include "parkour/fp_parkour.hpp"
#include "parkour/parkour_arm.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

using namespace eng;

// Only the exits that find no wall ahead or a ledge out of reach clear m_LedgeGrabable; the
// others keep what an earlier step found.
void ac_FPParkour::UpdateLedgeGrab() {
    if (LedgeGrabRange == 0.f) return;
    auto& h = *m_PlayerHandler;
    PhysicsWorld& world = physics();
    const float height = capsuleHeight();
    const float radius = capsuleRadius();

    // No grabbing with a ceiling close above.
    if (world.sphereCast(transform().position(), radius, axis::up, 3.f)) return;

    if (!onGround() && GetLocalVelocity().z > 0.f) h.LedgeGrab.tryStart();

    Transform& root = transform().root();
    const RaycastHit face =
        world.raycast(chestOrigin(0.8f), root.forward(), LedgeGrabRange, kParkourProbeLayers);
    if (!face) {
        m_LedgeGrabable = false;
        return;
    }
    GameObject* faceObject = face.gameObject();
    if (!IgnoreLedgeGrabTag.empty() &&
        (faceObject->compareTag(IgnoreLedgeGrabTag) || faceObject->compareTag("WallRun")))
        return;
    m_LedgeObject.reset(faceObject);
    if (face.normal.y > 0.5f) return;

    // Look down onto the top, from just above our head and a little past the face.
    const Vec3 above = face.point + root.transformDirection(Vec3(0.f, height + HeadOffset, 0.05f));
    const RaycastHit top = world.raycast(above, -root.up(), 2.f * LedgeGrabRange, kParkourProbeLayers);
    if (!top || top.normal.y < 0.9f) return;
    if (top.point.y < face.point.y || top.point.y < transform().position().y ||
        top.gameObject() != m_LedgeObject.get())
        return;

    const float topY = top.point.y + 0.1f;
    const bool firstPerson = h.IsFirstPerson.get();
    m_HangPosition = Vec3(face.point.x, topY - (firstPerson ? 2.2f : 1.8f), face.point.z);
    m_HangRotation = angleAxis(-180.f, axis::up) * face.normal;
    m_ClimbObjectPosition = Vec3(face.point.x, topY, face.point.z);
    m_ClimbObjectNormal = face.normal;
    const Vec3 rootPos = root.position();
    DistancePlayerToTop =
        distance(m_ClimbObjectPosition, Vec3(m_ClimbObjectPosition.x, rootPos.y, m_ClimbObjectPosition.z));

    const Vec3 offset = m_Controller->transform().transformDirection(ClimbPositionOffset);
    if (DistancePlayerToTop < MinDistanceToClimb) {
        shouldCrouch =
            bool(world.sphereCast(m_ClimbObjectPosition + offset, radius, axis::up, height - radius + 0.01f));
        m_LedgeGrabable = true;
    } else {
        m_LedgeGrabable = false;
    }
}

Routine ac_FPParkour::LineUpLedge() {
    auto* h = m_PlayerHandler.get();
    if (!h) co_return;
    isLiningUp = true;
    m_IsHanging = true;
    cameraHoldCurrentRotation();
    h->Stop.send();
    m_LastWeaponEquipped = h->CurrentWeaponIndex.get();
    after(0, [this] {
        if (auto* p = m_PlayerHandler.get()) p->SetWeapon.tryStart(0);
    });
    if (ParkourArmTemplate && !ParkourArmClimbAnim.empty()) after(0.1, [this] { ParkourArmClimb(); });

    FPCamera* cam = m_Camera.get();
    const Quat startRotation = cam ? cam->transform().rotation() : transform().rotation();
    const Quat endRotation = lookRotation(m_HangRotation, axis::up);
    const Vec3 startPosition = h->Position.get();
    const float out = h->IsFirstPerson.get() ? FirstPersonLedgeOffset : ThirdPersonLedgeOffset;
    const Vec3 endPosition = m_HangPosition + m_ClimbObjectNormal * out;
    float t = 0;
    while (t < 1.f) {
        t += time().deltaTime() / ClimbAlignDuration;
        const Vec3 e = eulerAngles(slerp(startRotation, endRotation, t));
        h->Rotation.set(Vec2(e.x, e.y));
        h->Position.set(slerp(startPosition, endPosition, t));
        h->Stop.send();
        co_await endOfFrame();
        h = m_PlayerHandler.get();
        if (!h) co_return;
    }
    m_CachedRotation = h->Rotation.get();
    isLiningUp = false;
    note("hanging");
}

void ac_FPParkour::UpdateLedgeHanging() {
    auto* h = m_PlayerHandler.get();
    if (onGround() || !h || !m_IsLedgeGrabbing || isLiningUp || !m_IsHanging) return;
    FPMotor& motor = *m_Controller;
    h->Run.stop();
    h->WallRun.stop();
    motor.PhysicsGravityModifier = 0;

    cameraLimitYaw(m_CachedRotation.y, 50.f);
    if (FPCamera* cam = m_Camera.get()) cam->PitchLimit = Vec2(-90.f, 90.f);

    motor.stop();
    const Vec3 p = h->Position.get();
    const float vertical = input().getAxisRaw("Vertical");

    // Up or jump climbs, and wins over a held crouch.
    if (vertical > 0.f || m_JumpPressedForStep) {
        startRoutine(ClimbLedge(ClimbPositionOffset));
        return;
    }
    if (vertical == 0.f && p.y > m_HangPosition.y) h->Position.set(p - Vec3(0.f, PullUpSpeed, 0.f));
    if (vertical < 0.f || input().getButton("Crouch")) {
        h->LedgeGrab.stop();
        m_CachedRotation = h->Rotation.get();
        cameraHoldCurrentRotation();
        motor.addForce(-motor.forward() * ClimbDismountForce);
        setDefaultState();
        h->SetWeapon.tryStart(m_LastWeaponEquipped);
        setAllowGameplay(true);
        hideArm();
        note("ledge_drop");
    }
}

Routine ac_FPParkour::ClimbLedge(Vec3 posOff) {
    auto* h = m_PlayerHandler.get();
    if (!h || !m_Controller) co_return;
    setAllowGameplay(false);
    m_IsHanging = false;
    h->Stop.send();
    h->ClimbingLedge.send();
    const Vec3 startPosition = h->Position.get();
    m_CachedRotation = h->Rotation.get();
    const Vec3 endPosition = m_ClimbObjectPosition + m_Controller->transform().transformDirection(posOff);
    float t = 0;
    while (t < 1.f) {
        t += time().deltaTime() / LedgeGrabDuration;
        h->Position.set(slerp(startPosition, endPosition, t));
        h->Stop.send();
        co_await endOfFrame();
        h = m_PlayerHandler.get();
        if (!h || !m_Controller) co_return;
    }
    m_IsLedgeGrabbing = false;
    h->SetWeapon.tryStart(m_LastWeaponEquipped);
    const Vec3 f = transform().root().forward() * ClimbDismountForce;
    h->Stop.send();
    m_Controller->addForce(Vec3(f.x, ClimbDismountForce * 0.5f, f.z));
    h->LedgeGrab.setActive(false);
    setDefaultState();
    m_LedgeGrabable = false;
    setAllowGameplay(true);
    note("climb_end");
}

void ac_FPParkour::ParkourArmClimb() {
    GameObject* arm = ParkourArmTemplate.get();
    if (!arm) return;
    arm->setActive(true);
    // The offset is in the player's frame, so the arm sits the same way whichever way the
    // ledge faces.
    arm->transform().setPosition(m_ClimbObjectPosition + transform().rotation() * ParkourArmPos);
    arm->transform().setRotation(lookRotation(m_HangRotation, axis::up));
    if (auto* anim = arm->getComponentInChildren<ParkourArm>(true)) anim->crossFade(ParkourArmClimbAnim);
}
