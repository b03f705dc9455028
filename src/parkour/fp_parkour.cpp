#include "parkour/fp_parkour.hpp"

#include "parkour/parkour_arm.hpp"
#include "platform/core/log.hpp"
#include "platform/framework/footstep_manager.hpp"
#include "platform/framework/timers.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

using namespace eng;

ac_FPParkour::~ac_FPParkour() = default;

// --- life cycle ------------------------------------------------------------------------------

void ac_FPParkour::awake() {
    FPComponent::awake();  // the audio slot
    GameObject& root = transform().root().gameObject();
    m_CharacterController.reset(getComponent<CharacterController>());
    m_Controller.reset(root.getComponentInChildren<FPMotor>(true));
    m_PlayerHandler.reset(root.getComponentInChildren<ac_FPParkourEventHandler>(true));
    m_Camera.reset(gameObject().getComponentInChildren<FPCamera>(true));
    m_FootstepManager.reset(root.getComponentInChildren<FootstepManager>(true));

    m_currentDoubleJump = DoubleJumpCount;
    m_CanWallRunAgain = m_CanDashAgain = m_CanGroundslideAgain = now();
    // Without these the moves cannot work; the player just walks.
    if (!m_PlayerHandler || !m_Controller)
        Log::warn("parkour", "'" + gameObject().name + "' has no " +
                                 (m_PlayerHandler ? "FPMotor" : "ac_FPParkourEventHandler") +
                                 " under its root; parkour moves are off");

    if (GameObject* arm = ParkourArmTemplate.get()) {
        GameObject& instance = scene().instantiate(*arm, Vec3(0.f), kIdentity);
        ParkourArmTemplate.reset(&instance);
        instance.setActive(false);
    }
}

void ac_FPParkour::onEnable() {
    FPComponent::onEnable();
    if (FPCamera* cam = m_Camera.get())
        cam->BobStepCallback.add(HandlerOwner(this), [this] { WallRunFootstep(); });
}

void ac_FPParkour::onDisable() {
    FPComponent::onDisable();
    if (FPCamera* cam = m_Camera.get()) cam->BobStepCallback.removeOwner(this);
}

void ac_FPParkour::start() {
    m_CurrentDash = DashCount;
    // Capture the acceleration the "WallRun" preset gives the motor. Listeners see a whole
    // wall run start and stop here, which also keeps wall runs off for WallRunAgainTimeout
    // seconds into the level.
    ac_FPParkourEventHandler* h = m_PlayerHandler.get();
    if (!h || !m_Controller) return;
    h->WallRun.start();
    if (FPMotor* m = m_Controller.get()) m_WallRunMaxSpeed = m->MotorAcceleration;
    h->WallRun.stop();
}

void ac_FPParkour::update() {
    if (!m_PlayerHandler || !m_Controller) return;
    if (input().getButtonDown("Jump")) m_JumpPressedForStep = true;
    InputJump();
    InputDash();
    InputGroundSlide();
    InputWallHang();
}

void ac_FPParkour::fixedUpdate() {
    if (!m_PlayerHandler || !m_Controller) return;
    UpdateLedgeGrab();
    UpdateWallrun();
    UpdateWallrunTilt();
    UpdateGroundSliding();
    UpdateDash();
    UpdateLedgeHanging();
    UpdateWallHang();
    m_JumpPressedForStep = false;
}

void ac_FPParkour::onControllerColliderHit(const ControllerHit& contact) {
    if (!m_PlayerHandler || !m_Controller) return;
    const Vec3 origin = chestOrigin(0.8f);
    // The probe's result is no gate: an empty hit goes to the checks as it is.
    const RaycastHit hit = physics().raycast(origin, contact.point - origin, WallRunRange);
    m_SkipRestOfContact = false;
    CheckWallRun(hit);
    CheckWallJump(hit);
    if (m_SkipRestOfContact) return;
    CheckWallHang(hit);
}

void ac_FPParkour::fields(Fields& f) {
    FPComponent::fields(f);
    f("ParkourArmTemplate", ParkourArmTemplate);
    f("ParkourArmClimbAnim", ParkourArmClimbAnim);
    f("ParkourArmPos", ParkourArmPos);
    f("DashCooldown", DashCooldown);
    f("MotorDashForce", MotorDashForce);
    f("DashCount", DashCount);
    f("DashRecoverSpeed", DashRecoverSpeed);
    f("DashSensitivtiy", DashSensitivtiy);
    f("IgnoreWallJumpTag", IgnoreWallJumpTag);
    f("WallJumpForwardForce", WallJumpForwardForce);
    f("WallJumpForce", WallJumpForce);
    f("WallJumpUpForce", WallJumpUpForce);
    f("IgnoreWallHangTag", IgnoreWallHangTag);
    f("WallHangDuration", WallHangDuration);
    f("LosingGripStart", LosingGripStart);
    f("LosingGripGravity", LosingGripGravity);
    f("DoubleJumpForwardForce", DoubleJumpForwardForce);
    f("DoubleJumpForce", DoubleJumpForce);
    f("DoubleJumpCount", DoubleJumpCount);
    f("MotorGroundSlideForce", MotorGroundSlideForce);
    f("MinBuildUp", MinBuildUp);
    f("MinSpeedToBuildup", MinSpeedToBuildup);
    f("GroundSlideSpeedMinimum", GroundSlideSpeedMinimum);
    f("GroundSlideCooldown", GroundSlideCooldown);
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
    f("IgnoreLedgeGrabTag", IgnoreLedgeGrabTag);
    f("ClimbPositionOffset", ClimbPositionOffset);
    f("HeadOffset", HeadOffset);
    f("FirstPersonLedgeOffset", FirstPersonLedgeOffset);
    f("ThirdPersonLedgeOffset", ThirdPersonLedgeOffset);
    f("PullUpSpeed", PullUpSpeed);
    f("MinDistanceToVault", MinDistanceToVault);
    f("MinDistanceToClimb", MinDistanceToClimb);
    f("DistancePlayerToTop", DistancePlayerToTop);
    f("LedgeGrabRange", LedgeGrabRange);
    f("LedgeGrabDuration", LedgeGrabDuration);
    f("ClimbAlignDuration", ClimbAlignDuration);
    f("ClimbDismountForce", ClimbDismountForce);
}

void ac_FPParkour::bindEvents(EventBinder& b) {
    if (!m_PlayerHandler || !m_Controller) return;
    b.canStart("Run", &ac_FPParkour::CanStart_Run);
    b.canStart("Crouch", &ac_FPParkour::CanStart_Crouch);
    b.canStart("WallRun", &ac_FPParkour::CanStart_WallRun);
    b.canStart("WallHang", &ac_FPParkour::CanStart_WallHang);
    b.canStart("GroundSlide", &ac_FPParkour::CanStart_GroundSlide);
    b.canStart("Dash", &ac_FPParkour::CanStart_Dash);
    b.canStart("WallJump", &ac_FPParkour::CanStart_WallJump);
    b.canStart("DoubleJump", &ac_FPParkour::CanStart_DoubleJump);
    b.canStart("Jump", &ac_FPParkour::CanStart_Jump);
    b.canStart("LedgeGrab", &ac_FPParkour::CanStart_LedgeGrab);
    b.onStart("WallRun", &ac_FPParkour::OnStart_WallRun);
    b.onStart("WallHang", &ac_FPParkour::OnStart_WallHang);
    b.onStart("GroundSlide", &ac_FPParkour::OnStart_GroundSlide);
    b.onStart("Dash", &ac_FPParkour::OnStart_Dash);
    b.onStart("WallJump", &ac_FPParkour::OnStart_WallJump);
    b.onStart("DoubleJump", &ac_FPParkour::OnStart_DoubleJump);
    b.onStart("LedgeGrab", &ac_FPParkour::OnStart_LedgeGrab);
    b.onStop("WallRun", &ac_FPParkour::OnStop_WallRun);
    b.onStop("WallHang", &ac_FPParkour::OnStop_WallHang);
    b.onStop("GroundSlide", &ac_FPParkour::OnStop_GroundSlide);
    b.onStop("Dash", &ac_FPParkour::OnStop_Dash);
    b.onStop("DoubleJump", &ac_FPParkour::OnStop_DoubleJump);
    b.onStop("WallJump", &ac_FPParkour::OnStop_WallJump);
    b.onStop("LedgeGrab", &ac_FPParkour::OnStop_LedgeGrab);
    b.onMessage("FallImpact", &ac_FPParkour::OnMessage_FallImpact);
    b.value("WallTexture", &ac_FPParkour::OnValue_WallTexture);
}

// --- helpers -----------------------------------------------------------------------------------

bool ac_FPParkour::onGround() const {
    const FPMotor* m = m_Controller.get();
    return m && m->grounded();
}

double ac_FPParkour::now() const {
    return time().time();
}

float ac_FPParkour::speed() const {
    return magnitude(m_PlayerHandler->Velocity.get());
}

Input& ac_FPParkour::input() const {
    return engine().service<Input>();
}

PhysicsWorld& ac_FPParkour::physics() const {
    return engine().service<PhysicsWorld>();
}

float ac_FPParkour::capsuleHeight() const {
    const CharacterController* c = m_CharacterController.get();
    return c ? c->height : 2.f;
}

float ac_FPParkour::capsuleRadius() const {
    const CharacterController* c = m_CharacterController.get();
    return c ? c->radius : 0.5f;
}

Vec3 ac_FPParkour::rootPosition() const {
    return transform().root().position();
}

Vec3 ac_FPParkour::chestOrigin(float heightShare) const {
    return rootPosition() + Vec3(0.f, heightShare * capsuleHeight(), 0.f);
}

float ac_FPParkour::gravityY() const {
    return physics().gravity.y;
}

void ac_FPParkour::cameraHoldCurrentRotation() {
    FPCamera* cam = m_Camera.get();
    if (!cam) return;
    const Vec3 e = eulerAngles(cam->transform().rotation());
    cam->setRotation(Vec2(e.x, e.y), false, true);
}

// The camera measures its yaw range from its initial yaw; the moves name absolute yaws.
void ac_FPParkour::cameraLimitYaw(float yaw, float halfRange) {
    FPCamera* cam = m_Camera.get();
    if (!cam) return;
    const float centre = deltaAngle(cam->initialYaw(), yaw);
    cam->YawLimit = Vec2(centre - halfRange, centre + halfRange);
}

void ac_FPParkour::setDefaultState() {
    if (auto* h = m_PlayerHandler.get()) h->setState("Default");
}

void ac_FPParkour::setAllowGameplay(bool allow) {
    if (auto* h = m_PlayerHandler.get()) h->InputAllowGameplay.set(allow);
}

void ac_FPParkour::hideArm() {
    if (GameObject* arm = ParkourArmTemplate.get()) arm->setActive(false);
}

void ac_FPParkour::note(std::string_view what, std::vector<Trace::Field> extra) {
    Trace& trace = engine().trace();
    if (!trace.enabled()) return;
    const Vec3 p = rootPosition();
    auto cm = [](float v) { return roundHalfEven(double(v) * 100.0) / 100.0; };
    std::vector<Trace::Field> fields{
        {"what", std::string(what)}, {"x", cm(p.x)}, {"y", cm(p.y)}, {"z", cm(p.z)}};
    for (auto& f : extra)
        fields.push_back(std::move(f));
    trace.event("parkour", std::move(fields));
}

void ac_FPParkour::after(double delay, std::function<void()> fn) {
    engine().service<Timers>().in(delay, std::move(fn), this);
}

Transform* ac_FPParkour::WallRunObject() const {
    GameObject* o = m_WallRunObject.get();
    return o ? &o->transform() : nullptr;
}

Vec3 ac_FPParkour::GetLocalVelocity() {
    if (!m_PlayerHandler || !m_Controller) return Vec3(0.f);
    return m_Controller->transform().inverseTransformDirection(m_PlayerHandler->Velocity.get());
}

// --- start rules ---------------------------------------------------------------------------------

bool ac_FPParkour::CanStart_Run() {
    auto& h = *m_PlayerHandler;
    return h.InputMoveVector.get().y > 0.f && !h.Crouch.active();
}

bool ac_FPParkour::CanStart_Crouch() {
    return !m_PlayerHandler->WallRun.active();
}

bool ac_FPParkour::CanStart_Jump() {
    return m_MotorDoubleJumpDone && m_MotorWallJumpDone;
}

bool ac_FPParkour::CanStart_WallRun() {
    auto& h = *m_PlayerHandler;
    if (WallRunDuration == 0.f) return false;
    if (now() < m_CanWallRunAgain) return false;
    if (onGround()) return false;
    if (m_LedgeGrabable) return false;
    if (m_IsWallRunning) return false;
    if (!m_WallRunable) return false;
    if (speed() < WallRunSpeedMinimum) return false;
    if (h.Crouch.active()) return false;
    return GetLocalVelocity().z >= -1.f;
}

bool ac_FPParkour::CanStart_WallHang() {
    return !onGround() && m_CanWallHang && !m_IsWallHanging;
}

bool ac_FPParkour::CanStart_GroundSlide() {
    if (m_GroundSlideBuildup < MinBuildUp) return false;
    if (now() < m_CanGroundslideAgain) return false;
    if (input().getAxisRaw("Vertical") != 1.f) return false;
    if (!onGround()) return false;
    return canSlide;
}

bool ac_FPParkour::CanStart_Dash() {
    if (m_CurrentDash < 1) return false;
    if (!m_MotorDashDone) return false;
    if (now() < m_CanDashAgain) return false;
    if (input().getAxisRaw("Vertical") == 0.f && input().getAxisRaw("Horizontal") == 0.f) return false;
    return !m_IsHanging && !m_Dashing && !m_IsWallRunning && !m_IsLedgeGrabbing;
}

bool ac_FPParkour::CanStart_WallJump() {
    if (!m_PlayerHandler->MotorJumpDone.get()) return false;
    if (!m_WallJumpAble) return false;
    if (sameVector(m_WallJumpHitNormal, Vec3(0.f))) return false;
    if (m_LedgeGrabable) return false;
    return !onGround();
}

bool ac_FPParkour::CanStart_DoubleJump() {
    if (m_WallJumpAble || !m_MotorDoubleJumpDone || !m_DoubleJumpAble) return false;
    if (m_currentDoubleJump < 1) return false;
    if (onGround()) return false;
    if (!m_PlayerHandler->MotorJumpDone.get()) return false;
    return m_MotorWallJumpDone && !m_IsWallHanging && !m_IsLedgeGrabbing && !m_IsWallRunning;
}

bool ac_FPParkour::CanStart_LedgeGrab() {
    if (onGround()) return false;
    if (m_IsLedgeGrabbing) {
        // A grab is still winding down (its routine runs on): let it end instead.
        m_PlayerHandler->LedgeGrab.tryStop();
        return false;
    }
    return m_LedgeGrabable;
}

// --- start and stop effects ----------------------------------------------------------------------

void ac_FPParkour::OnStart_WallRun() {
    auto& h = *m_PlayerHandler;
    m_IsWallRunning = m_CanWallHang = m_WallJumpAble = true;
    m_WallRunPeak = rootPosition().y;
    note("wallrun_start", {{"side", std::string(m_IsWallInFront   ? "ahead"
                                                : m_IsWallOnRight ? "right"
                                                                  : "left")},
                           {"speed", double(speed())}});
    cameraHoldCurrentRotation();
    h.Jump.stop();
    h.Stop.send();
    if (FPMotor* m = m_Controller.get())
        m->addSoftForce(transform().up() * WallRunUpForce, WallRunDuration * 0.5f);
}

void ac_FPParkour::OnStop_WallRun() {
    autoYawed = false;
    m_WallRunTimer = 0;
    m_CanWallHang = m_WallJumpAble = m_IsWallRunning = false;
    m_DoubleJumpAble = true;
    m_currentDoubleJump = DoubleJumpCount;
    m_CanWallRunAgain = now() + WallRunAgainTimeout;
    setDefaultState();
}

void ac_FPParkour::OnStart_WallHang() {
    m_CanWallHang = false;
    m_IsWallHanging = true;
    m_WallJumpAble = true;
    m_PlayerHandler->WallRun.stop();
    if (FPMotor* m = m_Controller.get()) m->stop();
}

void ac_FPParkour::OnStop_WallHang() {
    m_IsWallHanging = false;
}

void ac_FPParkour::OnStart_GroundSlide() {
    auto& h = *m_PlayerHandler;
    h.Run.stop();
    m_GroundSliding = true;
    m_GroundSlideLookDirection = m_Controller->forward();
    m_CachedRotation = h.Rotation.get();
    m_Controller->addSoftForce(transform().forward() * MotorGroundSlideForce, 10);
    note("slide_start", {{"speed", double(speed())}});
}

void ac_FPParkour::OnStop_GroundSlide() {
    auto& h = *m_PlayerHandler;
    h.Run.stop();
    m_GroundSliding = false;
    m_CanGroundslideAgain = now() + GroundSlideCooldown;
    m_CachedRotation = h.Rotation.get();
    note("slide_end", {{"speed", double(speed())}});
}

void ac_FPParkour::OnStart_Dash() {
    m_Dashing = true;
    m_CurrentDash -= 1;
    m_MotorDashDone = false;
    // Not normalised: a half-pushed stick dashes half as far.
    const Vec2 move = m_PlayerHandler->InputMoveVector.get();
    const Vec3 direction = transform().transformDirection(Vec3(move.x, 0.f, move.y));
    m_Controller->addSoftForce(direction * MotorDashForce, 5);
    note("dash", {{"charges", std::int64_t(m_CurrentDash)}});
}

void ac_FPParkour::OnStop_Dash() {
    m_Dashing = false;
    m_MotorDashDone = true;
    m_CanDashAgain = now() + DashCooldown;
}

namespace {
// Jump impulses are divided by the time scale so slow motion jumps as high. While paused
// (scale 0) the impulse is the unscaled one rather than infinite.
float perTimeScale(float force, float scale) {
    return scale > 0.f ? force / scale : force;
}
}  // namespace

void ac_FPParkour::OnStart_WallJump() {
    auto& h = *m_PlayerHandler;
    h.Jump.stop();
    h.WallHang.stop();
    h.WallRun.stop();
    h.MotorJumpDone.set(false);
    m_MotorWallJumpDone = m_WallJumpAble = m_CanWallHang = false;
    const float k = GetLocalVelocity().z * 0.1f;
    const Vec3 view = m_Camera ? m_Camera->transform().forward() : transform().forward();
    const Vec3 throttle = m_WallJumpHitNormal * WallJumpForce + view * (k * WallJumpForwardForce) +
                          Vec3(0.f, perTimeScale(WallJumpUpForce, time().timeScale()), 0.f);
    h.FallSpeed.set(gravityY() * (m_Controller->PhysicsGravityModifier * 0.002f));
    h.MotorThrottle.set(throttle);
    note("walljump", {{"nx", double(m_WallJumpHitNormal.x)}, {"nz", double(m_WallJumpHitNormal.z)}});
}

void ac_FPParkour::OnStop_WallJump() {
    m_PlayerHandler->MotorJumpDone.set(true);
    m_MotorWallJumpDone = true;
    m_WallJumpAble = m_CanWallHang = false;
    m_DoubleJumpAble = true;
    m_currentDoubleJump = DoubleJumpCount;
}

void ac_FPParkour::OnStart_DoubleJump() {
    auto& h = *m_PlayerHandler;
    m_MotorDoubleJumpDone = m_DoubleJumpAble = false;
    m_currentDoubleJump -= 1;
    m_Controller->stopSoftForce();
    const Vec3 t = h.MotorThrottle.get();
    h.FallSpeed.set(gravityY() * (m_Controller->PhysicsGravityModifier * 0.002f));
    h.MotorThrottle.set(Vec3(t.x, perTimeScale(DoubleJumpForce, time().timeScale()), t.z));
    const Vec2 move = h.InputMoveVector.get();
    m_Controller->addForce(transform().transformDirection(Vec3(move.x, 0.f, move.y)) *
                           DoubleJumpForwardForce);
    note("doublejump", {{"left", std::int64_t(m_currentDoubleJump)}});
}

void ac_FPParkour::OnStop_DoubleJump() {
    m_DoubleJumpAble = m_MotorDoubleJumpDone = true;
}

void ac_FPParkour::OnStart_LedgeGrab() {
    auto& h = *m_PlayerHandler;
    m_CanWallHang = m_IsWallHanging = false;
    m_IsLedgeGrabbing = true;
    h.Jump.stop();
    h.Stop.send();
    setAllowGameplay(false);
    const bool hang = MinDistanceToVault < DistancePlayerToTop && DistancePlayerToTop < MinDistanceToClimb;
    note(hang ? "ledge_hang" : "ledge_vault", {{"height", double(DistancePlayerToTop)}});
    if (MinDistanceToVault < DistancePlayerToTop && DistancePlayerToTop < MinDistanceToClimb)
        startRoutine(LineUpLedge());
    else
        startRoutine(ClimbLedge(ClimbPositionOffset));
}

void ac_FPParkour::OnStop_LedgeGrab() {
    auto& h = *m_PlayerHandler;
    m_LedgeGrabable = m_IsLedgeGrabbing = m_IsHanging = false;
    h.WallHang.stop();
    if (shouldCrouch)
        h.Crouch.start();
    else
        setDefaultState();
    hideArm();
}

// --- landing -----------------------------------------------------------------------------------

void ac_FPParkour::OnMessage_FallImpact(float) {
    auto& h = *m_PlayerHandler;
    m_CanWallRunAgain = now();
    m_DoubleJumpAble = true;
    m_currentDoubleJump = DoubleJumpCount;
    m_IsLedgeGrabbing = m_IsHanging = m_IsWallHanging = false;
    h.LedgeGrab.stop();
    h.WallRun.stop();
    setDefaultState();
    setAllowGameplay(true);
    // Forget the last wall so it can be run on again after touching the ground.
    m_WallRunHitNormal = Vec3(0.f);
}
