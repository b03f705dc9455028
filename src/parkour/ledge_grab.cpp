/*
 * Finds a ledge ahead of the airborne player and carries the player onto it. probe() stores the
 * hang point, climb point and height of a ledge that passed its tests; canStart() answers from
 * that stored result, and onStart() picks a direct climb() for low ledges or lineUp() for higher
 * ones. After the line-up, hang() works once per physics step until it starts climb() or calls
 * drop(). The flags m_IsLedgeGrabbing, m_IsHanging and isLiningUp tell the per-step code and the
 * routines which phase is under way.
 */
#include "parkour/ledge_grab.hpp"

#include "parkour/parkour_arm.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/scene.hpp"

using namespace eng;

void LedgeArmTuning::tuningFields(Fields& f) {
    f("ParkourArmTemplate", ParkourArmTemplate);
    f("ParkourArmClimbAnim", ParkourArmClimbAnim);
    f("ParkourArmPos", ParkourArmPos);
}

void LedgeGrabTuning::tuningFields(Fields& f) {
    f("IgnoreLedgeGrabTag", IgnoreLedgeGrabTag);
    f("ClimbPositionOffset", ClimbPositionOffset);
    f("HeadOffset", HeadOffset);
    f("FirstPersonLedgeOffset", FirstPersonLedgeOffset);
    f("ThirdPersonLedgeOffset", ThirdPersonLedgeOffset);
    f("PullUpSpeed", PullUpSpeed);
    f("MinDistanceToVault", MinDistanceToVault);
    f("MinDistanceToClimb", MinDistanceToClimb);
    // Listed with the tuning, but probe() overwrites it whenever a ledge passes its tests.
    f("DistancePlayerToTop", DistancePlayerToTop);
    f("LedgeGrabRange", LedgeGrabRange);
    f("LedgeGrabDuration", LedgeGrabDuration);
    f("ClimbAlignDuration", ClimbAlignDuration);
    f("ClimbDismountForce", ClimbDismountForce);
}

// Meant to run once: afterwards ParkourArmTemplate refers to the instance, so a second call would
// clone that instance and lose the reference to the first.
void LedgeGrabMove::createArm() {
    if (GameObject* arm = m_arm.ParkourArmTemplate.get()) {
        GameObject& instance = m_parts.owner().scene().instantiate(*arm, Vec3(0.f), kIdentity);
        m_arm.ParkourArmTemplate.reset(&instance);
        instance.setActive(false);
    }
}

// Only the exits that find no wall ahead or a ledge out of reach clear m_LedgeGrabable; the
// others keep what an earlier step found.
void LedgeGrabMove::probe() {
    if (m_tuning.LedgeGrabRange == 0.f) return;
    auto& h = m_parts.events();
    PhysicsWorld& world = m_parts.physics();
    Transform& self = m_parts.transform();
    const float height = m_parts.capsuleHeight();
    const float radius = m_parts.capsuleRadius();

    // No grabbing with a ceiling close above.
    if (world.sphereCast(self.position(), radius, axis::up, 3.f)) return;

    // This attempt comes before the ray casts below, so a grab made here uses the hang and climb
    // points an earlier step stored.
    if (!m_parts.onGround() && m_parts.localVelocity().z > 0.f) h.LedgeGrab.tryStart();

    Transform& root = self.root();
    const RaycastHit face = world.raycast(m_parts.chestOrigin(0.8f), root.forward(), m_tuning.LedgeGrabRange,
                                          kParkourProbeLayers);
    if (!face) {
        m_LedgeGrabable = false;
        return;
    }
    GameObject* faceObject = face.gameObject();
    if (!m_tuning.IgnoreLedgeGrabTag.empty() &&
        (faceObject->compareTag(m_tuning.IgnoreLedgeGrabTag) || faceObject->compareTag("WallRun")))
        return;
    m_LedgeObject.reset(faceObject);
    // A normal with y above 0.5 belongs to a slope less than 60 degrees from level, too flat to
    // count as a wall face.
    if (face.normal.y > 0.5f) return;

    // Look down onto the top, from just above our head and a little past the face.
    const Vec3 above = face.point + root.transformDirection(Vec3(0.f, height + m_tuning.HeadOffset, 0.05f));
    // With an upright 2 m capsule and the default tuning, the face is hit 1.6 m above the root, so
    // this ray runs from 3.7 m down to 0.7 m above it.
    const RaycastHit top =
        world.raycast(above, -root.up(), 2.f * m_tuning.LedgeGrabRange, kParkourProbeLayers);
    // 0.9 admits tops tilted up to about 25 degrees.
    if (!top || top.normal.y < 0.9f) return;
    // The top must belong to the object whose face was hit, so something else standing behind or
    // over the wall is not taken for its ledge.
    if (top.point.y < face.point.y || top.point.y < self.position().y ||
        top.gameObject() != m_LedgeObject.get())
        return;

    const float topY = top.point.y + 0.1f;
    const bool firstPerson = h.IsFirstPerson.get();
    // For a top at y = 3, topY is 3.1: a first-person hang sits at 0.9 and the climb point at 3.1.
    m_HangPosition = Vec3(face.point.x, topY - (firstPerson ? 2.2f : 1.8f), face.point.z);
    // A facing direction, not angles: the wall normal turned half round the vertical, so (0, 0,
    // -1) becomes (0, 0, 1), into the wall. lineUp() and showArm() hand it to lookRotation().
    m_HangRotation = angleAxis(-180.f, axis::up) * face.normal;
    m_ClimbObjectPosition = Vec3(face.point.x, topY, face.point.z);
    m_ClimbObjectNormal = face.normal;
    const Vec3 rootPos = root.position();
    m_tuning.DistancePlayerToTop =
        distance(m_ClimbObjectPosition, Vec3(m_ClimbObjectPosition.x, rootPos.y, m_ClimbObjectPosition.z));

    const Vec3 offset = m_parts.motor().transform().transformDirection(m_tuning.ClimbPositionOffset);
    if (m_tuning.DistancePlayerToTop < m_tuning.MinDistanceToClimb) {
        // A hit means there is no room to stand at the climb's end, and onStop() then crouches.
        // With height 2 and radius 0.5 the sphere travels 1.51 m, so its top gets 2.01 m above the
        // end point.
        shouldCrouch =
            bool(world.sphereCast(m_ClimbObjectPosition + offset, radius, axis::up, height - radius + 0.01f));
        m_LedgeGrabable = true;
    } else {
        m_LedgeGrabable = false;
    }
}

// With m_IsHanging false, hang() returns at once, and a line-up still running does not switch look
// input back on when it finishes.
void LedgeGrabMove::letGo() {
    m_IsLedgeGrabbing = m_IsHanging = false;
    m_parts.setAllowLook(false);
}

bool LedgeGrabMove::canStart() {
    if (m_parts.onGround()) return false;
    if (m_IsLedgeGrabbing) {
        // A grab is still winding down (its routine runs on): let it end instead.
        m_parts.events().LedgeGrab.tryStop();
        return false;
    }
    return m_LedgeGrabable;
}

void LedgeGrabMove::onStart() {
    auto& h = m_parts.events();
    m_IsLedgeGrabbing = true;
    h.Jump.stop();
    h.Stop.send();
    m_parts.setAllowGameplay(false);
    const float height = m_tuning.DistancePlayerToTop;
    // With the defaults 1 and 10, a height of 2.5 hangs, while exactly 1 goes straight to climb().
    const bool hang = m_tuning.MinDistanceToVault < height && height < m_tuning.MinDistanceToClimb;
    m_parts.note(hang ? "ledge_hang" : "ledge_vault", {{"height", double(height)}});
    if (hang)
        m_parts.startRoutine(lineUp());
    else
        m_parts.startRoutine(climb(m_tuning.ClimbPositionOffset));
}

void LedgeGrabMove::onStop() {
    auto& h = m_parts.events();
    // Clearing m_LedgeGrabable means the next grab has to wait until probe() finds a ledge again.
    m_LedgeGrabable = m_IsLedgeGrabbing = m_IsHanging = false;
    m_parts.setAllowLook(false);
    // Undoes the zero gravity that hang() sets on each step.
    m_parts.motor().clearGravityModifier();
    h.WallHang.stop();
    if (shouldCrouch)
        h.Crouch.start();
    else
        m_parts.setDefaultState();
    hideArm();
}

// Turns the view to the wall and moves the player to the hang point, one pass a frame. isLiningUp
// holds hang() off meanwhile, so the two never move the player at the same time.
Routine LedgeGrabMove::lineUp() {
    auto* h = m_parts.eventsOrNull();
    if (!h) co_return;
    isLiningUp = true;
    m_IsHanging = true;
    m_parts.cameraHoldCurrentRotation();
    h->Stop.send();
    // Read before the timer below selects weapon 0; otherwise drop() and climb() would bring back
    // 0 instead of the player's weapon.
    m_LastWeaponEquipped = h->CurrentWeaponIndex.get();
    m_parts.after(0, [this] {
        if (auto* p = m_parts.eventsOrNull()) p->SetWeapon.tryStart(0);
    });
    if (m_arm.ParkourArmTemplate && !m_arm.ParkourArmClimbAnim.empty())
        m_parts.after(0.1, [this] { showArm(); });

    FPCamera* cam = m_parts.camera();
    const Quat startRotation = cam ? cam->transform().rotation() : m_parts.transform().rotation();
    const Quat endRotation = lookRotation(m_HangRotation, axis::up);
    const Vec3 startPosition = h->Position.get();
    const float out =
        h->IsFirstPerson.get() ? m_tuning.FirstPersonLedgeOffset : m_tuning.ThirdPersonLedgeOffset;
    // The normal points away from the wall, so a face at z = 5 with normal (0, 0, -1) and an
    // offset of 0.4 puts the hang at z = 4.6.
    const Vec3 endPosition = m_HangPosition + m_ClimbObjectNormal * out;
    float t = 0;
    while (t < 1.f) {
        // At 0.1 s a frame and the default 0.4 s, t runs 0.25, 0.5, 0.75, 1: four passes.
        t += m_parts.deltaTime() / m_tuning.ClimbAlignDuration;
        const Vec3 e = eulerAngles(slerp(startRotation, endRotation, t));
        h->Rotation.set(Vec2(e.x, e.y));
        h->Position.set(slerp(startPosition, endPosition, t));
        h->Stop.send();
        co_await endOfFrame();
        // The event handler may have gone while the routine was suspended, so the pointer is
        // fetched anew after each wait.
        h = m_parts.eventsOrNull();
        if (!h) co_return;
    }
    m_parts.m_CachedRotation = h->Rotation.get();
    isLiningUp = false;
    // Hanging, the player may look around within the hang's yaw window; the rest of the
    // gameplay input stays off until the climb or the drop.
    if (m_IsLedgeGrabbing && m_IsHanging) m_parts.setAllowLook(true);
    m_parts.note("hanging");
}

void LedgeGrabMove::hang() {
    auto* h = m_parts.eventsOrNull();
    if (m_parts.onGround() || !h || !m_IsLedgeGrabbing || isLiningUp || !m_IsHanging) return;
    FPMotor& motor = m_parts.motor();
    h->Run.stop();
    h->WallRun.stop();
    motor.setGravityModifier(0.f);

    m_parts.cameraLimitYaw(m_parts.m_CachedRotation.y, 50.f);
    if (FPCamera* cam = m_parts.camera()) cam->PitchLimit = Vec2(-90.f, 90.f);

    motor.stop();
    const Vec3 p = h->Position.get();
    Input& in = m_parts.input();
    const float vertical = in.getAxisRaw("Vertical");

    // Up or jump climbs, and wins over a held crouch.
    if (vertical > 0.f || m_parts.jumpPressedForStep) {
        // climb() clears m_IsHanging, which makes later steps return at the guard above instead of
        // starting a second climb.
        m_parts.startRoutine(climb(m_tuning.ClimbPositionOffset));
        return;
    }
    // A fixed distance per step, not scaled by time. From 1.0 with the hang at 0.9 and the default
    // speed, it goes to 0.92, then 0.84, and stops there, less than one step below.
    if (vertical == 0.f && p.y > m_HangPosition.y) h->Position.set(p - Vec3(0.f, m_tuning.PullUpSpeed, 0.f));
    if (vertical < 0.f || in.getButton("Crouch")) drop();
}

// Lets go of the ledge, pushed back off the wall.
void LedgeGrabMove::drop() {
    auto& h = m_parts.events();
    FPMotor& motor = m_parts.motor();
    h.LedgeGrab.stop();
    m_parts.m_CachedRotation = h.Rotation.get();
    m_parts.cameraHoldCurrentRotation();
    motor.addForce(-motor.forward() * m_tuning.ClimbDismountForce);
    m_parts.setDefaultState();
    h.SetWeapon.tryStart(m_LastWeaponEquipped);
    m_parts.setAllowGameplay(true);
    m_parts.setAllowLook(false);
    hideArm();
    m_parts.note("ledge_drop");
}

// Serves both the vault from onStart() and the climb out of a hang. posOff is taken by value
// because a coroutine needs its own copy to outlive the caller.
Routine LedgeGrabMove::climb(Vec3 posOff) {
    auto* h = m_parts.eventsOrNull();
    if (!h || !m_parts.ready()) co_return;
    m_parts.setAllowGameplay(false);
    m_parts.setAllowLook(false);
    m_IsHanging = false;
    h->Stop.send();
    h->ClimbingLedge.send();
    const Vec3 startPosition = h->Position.get();
    m_parts.m_CachedRotation = h->Rotation.get();
    // Fixed before the loop, so a probe that rewrites m_ClimbObjectPosition during the climb
    // cannot shift the target.
    const Vec3 endPosition = m_ClimbObjectPosition + m_parts.motor().transform().transformDirection(posOff);
    float t = 0;
    while (t < 1.f) {
        t += m_parts.deltaTime() / m_tuning.LedgeGrabDuration;
        h->Position.set(slerp(startPosition, endPosition, t));
        h->Stop.send();
        co_await endOfFrame();
        h = m_parts.eventsOrNull();
        // The motor is checked along with the handler because the push after the loop needs it.
        if (!h || !m_parts.ready()) co_return;
    }
    m_IsLedgeGrabbing = false;
    h->SetWeapon.tryStart(m_LastWeaponEquipped);
    const Vec3 f = m_parts.transform().root().forward() * m_tuning.ClimbDismountForce;
    h->Stop.send();
    // Half as much up as forward: facing +z with the default force, the push is (0, 0.01, 0.02).
    m_parts.motor().addForce(Vec3(f.x, m_tuning.ClimbDismountForce * 0.5f, f.z));
    h->LedgeGrab.setActive(false);
    m_parts.setDefaultState();
    m_LedgeGrabable = false;
    m_parts.setAllowGameplay(true);
    m_parts.note("climb_end");
}

void LedgeGrabMove::showArm() {
    GameObject* arm = m_arm.ParkourArmTemplate.get();
    if (!arm) return;
    arm->setActive(true);
    // The offset is in the player's frame, so the arm sits the same way whichever way the
    // ledge faces.
    arm->transform().setPosition(m_ClimbObjectPosition +
                                 m_parts.transform().rotation() * m_arm.ParkourArmPos);
    arm->transform().setRotation(lookRotation(m_HangRotation, axis::up));
    if (auto* anim = arm->getComponentInChildren<ParkourArm>(true))
        anim->crossFade(m_arm.ParkourArmClimbAnim);
}

// Deactivating the arm also puts it back to rest, through ParkourArm::onDisable().
void LedgeGrabMove::hideArm() {
    if (GameObject* arm = m_arm.ParkourArmTemplate.get()) arm->setActive(false);
}
