#include "parkour/fp_parkour.hpp"

#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/game_object.hpp"

using namespace eng;

ac_FPParkour::ac_FPParkour()
    : m_Parts(*this),
      m_LedgeGrab(m_Parts, *this, *this),
      m_DoubleJump(m_Parts, *this),
      m_WallHang(m_Parts, *this, *this, m_DoubleJump, m_LedgeGrab),
      m_WallRun(m_Parts, *this, m_WallHang, m_DoubleJump, m_LedgeGrab),
      m_Dash(m_Parts, *this),
      m_GroundSlide(m_Parts, *this) {}

ac_FPParkour::~ac_FPParkour() = default;

// --- life cycle ------------------------------------------------------------------------------

void ac_FPParkour::awake() {
    FPComponent::awake();  // the audio slot
    m_Parts.find();
    m_DoubleJump.reset();
    m_WallRun.reset();
    m_Dash.m_CanDashAgain = m_Parts.now();
    m_GroundSlide.reset();
    if (!m_Parts.ready())
        Log::warn("parkour", "'" + gameObject().name + "' has no " +
                                 (m_Parts.eventsOrNull() ? "FPMotor" : "ac_FPParkourEventHandler") +
                                 " under its root; parkour moves are off");
    m_LedgeGrab.createArm();
}

void ac_FPParkour::onEnable() {
    FPComponent::onEnable();
    if (FPCamera* cam = m_Parts.camera())
        cam->BobStepCallback.add(HandlerOwner(this), [this] { m_WallRun.footstep(); });
}

void ac_FPParkour::onDisable() {
    FPComponent::onDisable();
    if (FPCamera* cam = m_Parts.camera()) cam->BobStepCallback.removeOwner(this);
}

void ac_FPParkour::start() {
    m_Dash.reset();
    // Capture the acceleration the "WallRun" preset gives the motor. Listeners see a whole
    // wall run start and stop here, which also keeps wall runs off for WallRunAgainTimeout
    // seconds into the level.
    if (!m_Parts.ready()) return;
    ac_FPParkourEventHandler& h = m_Parts.events();
    h.WallRun.start();
    m_WallRun.captureMaxSpeed();
    h.WallRun.stop();
}

// Every frame, the input in the order of the rules: jump, dash, slide, wall hang.
void ac_FPParkour::update() {
    if (!m_Parts.ready()) return;
    if (m_Parts.input().getButtonDown("Jump")) m_Parts.jumpPressedForStep = true;
    InputJump();
    InputDash();
    InputGroundSlide();
    InputWallHang();
}

// Every physics step, the moves in the order of the rules.
void ac_FPParkour::fixedUpdate() {
    if (!m_Parts.ready()) return;
    m_LedgeGrab.probe();     // a ledge ahead? grabbed at once in the air
    m_WallRun.hold();        // on the wall, or off it when time is up or the wall is gone
    m_WallRun.tilt();        // the view rolls away from the wall
    m_GroundSlide.update();  // build-up, the locked direction, the end speed
    m_Dash.recover();        // charges come back
    m_LedgeGrab.hang();      // below a ledge: climb, settle or drop
    m_WallHang.update();     // on a wall: the grip weakens, then lets go
    m_Parts.jumpPressedForStep = false;
}

// Each contact of the capsule while the motor moves it: a probe toward the contact from
// chest height, whose hit (empty when it meets nothing) goes to the wall run, the wall jump
// and the wall hang in that order.
void ac_FPParkour::onControllerColliderHit(const ControllerHit& contact) {
    if (!m_Parts.ready()) return;
    const Vec3 origin = m_Parts.chestOrigin(0.8f);
    const RaycastHit hit = m_Parts.physics().raycast(origin, contact.point - origin, WallRunRange);
    m_WallRun.onContact(hit);
    if (m_WallHang.checkWallJump(hit) == WallHangMove::Contact::Ignored) return;
    m_WallHang.checkWallHang(hit);
}

void ac_FPParkour::fields(Fields& f) {
    FPComponent::fields(f);
    LedgeArmTuning::tuningFields(f);
    DashTuning::tuningFields(f);
    WallJumpTuning::tuningFields(f);
    WallHangTuning::tuningFields(f);
    DoubleJumpTuning::tuningFields(f);
    GroundSlideTuning::tuningFields(f);
    WallRunTuning::tuningFields(f);
    LedgeGrabTuning::tuningFields(f);
}

void ac_FPParkour::bindEvents(EventBinder& b) {
    if (!m_Parts.ready()) return;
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

Transform* ac_FPParkour::WallRunObject() const {
    GameObject* o = m_WallRun.m_WallRunObject.get();
    return o ? &o->transform() : nullptr;
}

Vec3 ac_FPParkour::GetLocalVelocity() {
    return m_Parts.localVelocity();
}

std::string ac_FPParkour::OnValue_WallTexture() {
    return m_WallRun.wallTexture();
}

// --- start rules: each move's own, and what the other moves block ----------------------------

bool ac_FPParkour::CanStart_Run() {
    auto& h = m_Parts.events();
    return h.InputMoveVector.get().y > 0.f && !h.Crouch.active();
}

bool ac_FPParkour::CanStart_Crouch() {
    return !m_Parts.events().WallRun.active();
}

bool ac_FPParkour::CanStart_Jump() {
    return m_DoubleJump.m_MotorDoubleJumpDone && m_WallHang.m_MotorWallJumpDone;
}

bool ac_FPParkour::CanStart_WallRun() {
    return m_WallRun.canStart();
}

bool ac_FPParkour::CanStart_WallHang() {
    return m_WallHang.canStartHang();
}

bool ac_FPParkour::CanStart_GroundSlide() {
    return m_GroundSlide.canStart();
}

bool ac_FPParkour::CanStart_Dash() {
    if (!m_Dash.canStart()) return false;
    return !m_LedgeGrab.m_IsHanging && !m_WallRun.m_IsWallRunning && !m_LedgeGrab.m_IsLedgeGrabbing;
}

bool ac_FPParkour::CanStart_WallJump() {
    return m_WallHang.canStartJump();
}

// An armed wall turns the jump into a wall jump; no air jump during another air or wall move.
bool ac_FPParkour::CanStart_DoubleJump() {
    if (m_WallHang.m_WallJumpAble || !m_DoubleJump.canStart()) return false;
    return m_WallHang.m_MotorWallJumpDone && !m_WallHang.m_IsWallHanging && !m_LedgeGrab.m_IsLedgeGrabbing &&
           !m_WallRun.m_IsWallRunning;
}

bool ac_FPParkour::CanStart_LedgeGrab() {
    return m_LedgeGrab.canStart();
}

// --- start and stop effects ----------------------------------------------------------------------

void ac_FPParkour::OnStart_WallRun() {
    m_WallRun.onStart();
}

void ac_FPParkour::OnStop_WallRun() {
    m_WallRun.onStop();
}

void ac_FPParkour::OnStart_WallHang() {
    m_WallHang.onStartHang();
}

void ac_FPParkour::OnStop_WallHang() {
    m_WallHang.onStopHang();
}

void ac_FPParkour::OnStart_GroundSlide() {
    m_GroundSlide.onStart();
}

void ac_FPParkour::OnStop_GroundSlide() {
    m_GroundSlide.onStop();
}

void ac_FPParkour::OnStart_Dash() {
    m_Dash.onStart();
}

void ac_FPParkour::OnStop_Dash() {
    m_Dash.onStop();
}

void ac_FPParkour::OnStart_WallJump() {
    m_WallHang.onStartJump();
}

void ac_FPParkour::OnStop_WallJump() {
    m_WallHang.onStopJump();
}

void ac_FPParkour::OnStart_DoubleJump() {
    m_DoubleJump.onStart();
}

void ac_FPParkour::OnStop_DoubleJump() {
    m_DoubleJump.onStop();
}

// The grab takes over from a wall hang.
void ac_FPParkour::OnStart_LedgeGrab() {
    m_WallHang.forgetHang();
    m_LedgeGrab.onStart();
}

void ac_FPParkour::OnStop_LedgeGrab() {
    m_LedgeGrab.onStop();
}

// --- landing -----------------------------------------------------------------------------------

// Landing returns the ledge, wall-run, wall-hang and double-jump state to idle.
void ac_FPParkour::OnMessage_FallImpact(float) {
    auto& h = m_Parts.events();
    m_WallRun.allowAgainNow();
    m_DoubleJump.rearm();
    m_LedgeGrab.letGo();
    m_WallHang.landed();
    h.LedgeGrab.stop();
    h.WallRun.stop();
    m_Parts.setDefaultState();
    m_Parts.setAllowGameplay(true);
    // Forget the last wall so it can be run on again after touching the ground.
    m_WallRun.forgetWall();
}
