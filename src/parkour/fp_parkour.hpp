#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "parkour/parkour_event_handler.hpp"
#include "platform/framework/camera.hpp"
#include "platform/framework/fp_component.hpp"
#include "platform/framework/motor.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/routine.hpp"

namespace eng {
class Input;
class FootstepManager;
}  // namespace eng

// Layers the wall-run sphere test and the ledge probe look at: all but 2 (ignore raycast), 4,
// 22, 23, 27, 29 and 30. The player prefabs sit on layer 30, so the player's own capsule never
// counts as a wall nearby.
inline constexpr eng::LayerMask kParkourProbeLayers = 0x973fffebu;

// Turns the framework's walker into a free-runner: wall run, wall jump, wall hang, ledge grab
// (hang, climb, vault), ground slide, dash and double jump. Each move is an activity of the
// player's ac_FPParkourEventHandler; this component decides when each may start, what starting
// and stopping do, and runs the detection and the per-step updates that carry them.
//
// Speeds are m/s, distances metres, times seconds, angles degrees; forces are motor units (see
// FPMotor). Every tuning value below can be overridden by the scene.
class ac_FPParkour : public eng::FPComponent {
  public:
    // --- ledge climb arm (first person) ---
    // Arm model shown while climbing; replaced by its own instance at creation.
    eng::Ref<eng::GameObject> ParkourArmTemplate;
    // Animation the arm plays when a hang begins.
    std::string ParkourArmClimbAnim;
    // Arm placement offset from the ledge point, metres.
    eng::Vec3 ParkourArmPos{0.f};

    // --- dash ---
    float DashCooldown = 1;         // s after a dash ends before the next; lower spams dashes
    float MotorDashForce = 0.5f;    // push over 5 steps, scaled by the input length
    int DashCount = 1;              // charges
    float DashRecoverSpeed = 1;     // s to win one charge back
    float DashSensitivtiy = 0.25f;  // longest "Run" press that is a dash tap, s (base input)

    // --- wall jump ---
    std::string IgnoreWallJumpTag;       // this tag never counts as a wall to jump off
    float WallJumpForwardForce = 0.05f;  // along the view, times a tenth of the forward speed
    float WallJumpForce = 0.1f;          // away from the wall
    float WallJumpUpForce = 0.3f;        // upward throttle: 0.3 rises about 2.1 m

    // --- wall hang ---
    std::string IgnoreWallHangTag;
    float WallHangDuration = 3;        // longest hang, s
    float LosingGripStart = 0.75f;     // share of the hang after which the grip weakens
    float LosingGripGravity = 0.003f;  // gravity factor while slipping down

    // --- double jump ---
    float DoubleJumpForwardForce = 0.15f;  // push in the input direction
    float DoubleJumpForce = 0.4f;          // upward throttle: 0.4 rises about 3.1 m
    int DoubleJumpCount = 1;               // per airtime

    // --- ground slide ---
    float MotorGroundSlideForce = 0.2f;  // forward push over 10 steps
    float MinBuildUp = 2;                // s of fast running before a slide (base input)
    float MinSpeedToBuildup = 20;        // m/s that counts as fast
    float GroundSlideSpeedMinimum = 2;   // m/s below which the slide ends
    float GroundSlideCooldown = 1.5f;    // s between slides

    // --- wall run ---
    // When not empty, side walls must carry the tag "WallRun" to be run on.
    std::string IgnoreWallRunTag;
    float WallRunGravity = 0.08f;       // gravity factor while on the wall (walking is 0.2)
    float WallRunTilt = 1;              // camera roll strength; 0 keeps the view level
    float WallRunDuration = 2;          // longest run, s; 0 disables wall running
    float WallRunUpForce = 0.1f;        // upward push spread over the first half of the run
    float WallRunSpeedMinimum = 8;      // m/s needed to get onto a wall
    float WallRunAgainTimeout = 1;      // s before another run may start
    float WallRunRange = 1;             // wall probe length, metres
    float WallRunDismountForce = 0.1f;  // push off the wall when the run ends by itself
    bool WallRunInfinite = false;       // no time limit
    bool WallRunAutoRotateYaw = false;  // turn the view along a new wall

    // --- ledge grab ---
    std::string IgnoreLedgeGrabTag;
    eng::Vec3 ClimbPositionOffset{0.f};   // climb end point from the ledge point, motor frame
    float HeadOffset = 0.1f;              // top probe starts this far above the capsule
    float FirstPersonLedgeOffset = 0.4f;  // hang distance from the wall
    float ThirdPersonLedgeOffset = 0.53f;
    float PullUpSpeed = 0.08f;         // metres a step the hang settles down by
    float MinDistanceToVault = 1;      // ledges this high or lower are vaulted
    float MinDistanceToClimb = 10;     // ledges this high or higher are out of reach
    float DistancePlayerToTop = 0;     // computed: height of the last ledge found above us
    float LedgeGrabRange = 1.5f;       // probe reach; 0 disables ledge grabbing
    float LedgeGrabDuration = 0.5f;    // s of the climb onto the ledge
    float ClimbAlignDuration = 0.4f;   // s of the line-up into the hang
    float ClimbDismountForce = 0.02f;  // push at a climb's end and when dropping off

    ~ac_FPParkour() override;

    // --- life cycle ---
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onControllerColliderHit(const eng::ControllerHit& hit) override;
    void fields(eng::Fields& f) override;
    void bindEvents(eng::EventBinder& b) override;

    // --- start rules ---
    virtual bool CanStart_Run();
    virtual bool CanStart_Crouch();
    virtual bool CanStart_WallRun();
    virtual bool CanStart_WallHang();
    virtual bool CanStart_GroundSlide();
    virtual bool CanStart_Dash();
    virtual bool CanStart_WallJump();
    virtual bool CanStart_DoubleJump();
    virtual bool CanStart_Jump();
    virtual bool CanStart_LedgeGrab();

    // --- start and stop effects ---
    virtual void OnStart_WallRun();
    virtual void OnStart_WallHang();
    virtual void OnStart_GroundSlide();
    virtual void OnStart_Dash();
    virtual void OnStart_WallJump();
    virtual void OnStart_DoubleJump();
    virtual void OnStart_LedgeGrab();
    virtual eng::Routine LineUpWallRun();
    virtual eng::Routine LineUpLedge();
    virtual eng::Routine ClimbLedge(eng::Vec3 posOff);
    virtual void OnStop_WallRun();
    virtual void OnStop_WallHang();
    virtual void OnStop_GroundSlide();
    virtual void OnStop_Dash();
    virtual void OnStop_DoubleJump();
    virtual void OnStop_WallJump();
    virtual void OnStop_LedgeGrab();

    // --- per physics step ---
    virtual void UpdateLedgeHanging();
    virtual void UpdateWallHang();
    virtual void UpdateGroundSliding();
    virtual void UpdateDash();
    virtual void UpdateLedgeGrab();
    virtual void UpdateWallrun();

    // --- per frame input ---
    virtual void InputJump();
    virtual void InputDash();
    virtual void InputGroundSlide();
    virtual void InputWallHang();

    // --- contact checks (the probe hit may be empty) ---
    virtual void CheckWallRun(const eng::RaycastHit& hit);
    virtual void CheckWallJump(const eng::RaycastHit& hit);
    virtual void CheckWallHang(const eng::RaycastHit& hit);

    virtual void OnMessage_FallImpact(float impact);
    virtual std::string OnValue_WallTexture();
    virtual void WallRunFootstep();
    virtual eng::Vec3 GetLocalVelocity();
    virtual void ParkourArmClimb();

    void UpdateWallrunTilt();
    eng::Routine CoolDownAfterJump();
    // The landing cool-down of the base slide: canSlide comes back 1 s after a landing.
    void landingCoolDown();

    // --- read-only properties ---
    bool Dashing() const { return m_Dashing; }
    bool MotorDashDone() const { return m_MotorDashDone; }
    int CurrentDash() const { return m_CurrentDash; }
    float DashTimer() const { return m_DashTimer; }
    bool IsWallHanging() const { return m_IsWallHanging; }
    bool GroundSliding() const { return m_GroundSliding; }
    eng::Transform* WallRunObject() const;
    bool IsWallRunning() const { return m_IsWallRunning; }
    bool IsWallOnRight() const { return m_IsWallOnRight; }
    bool IsWallInFront() const { return m_IsWallInFront; }
    float WallAngle() const { return m_WallAngle; }
    bool LedgeGrabable() const { return m_LedgeGrabable; }
    bool IsLedgeGrabbing() const { return m_IsLedgeGrabbing; }
    bool IsHanging() const { return m_IsHanging; }
    eng::Vec3 HangPosition() const { return m_HangPosition; }
    eng::Vec3 WallNormal() const { return m_ClimbObjectNormal; }
    eng::Vec3 ClimbObjectPosition() const { return m_ClimbObjectPosition; }
    eng::Vec3 LocalVelocity() { return GetLocalVelocity(); }

    ac_FPParkourEventHandler* parkourPlayer() const { return m_PlayerHandler.get(); }
    eng::FPMotor* motor() const { return m_Controller.get(); }
    eng::FPCamera* camera() const { return m_Camera.get(); }

  protected:
    // --- helpers shared by the moves ---
    bool onGround() const;
    double now() const;
    float speed() const;
    eng::Input& input() const;
    eng::PhysicsWorld& physics() const;
    float capsuleHeight() const;
    float capsuleRadius() const;
    eng::Vec3 rootPosition() const;
    eng::Vec3 chestOrigin(float heightShare) const;
    float gravityY() const;
    // The camera's own current pitch and yaw, made its new resting rotation.
    void cameraHoldCurrentRotation();
    // Yaw range around an absolute yaw, written in the camera's terms.
    void cameraLimitYaw(float yaw, float halfRange);
    void setDefaultState();
    void setAllowGameplay(bool allow);
    void hideArm();
    // A "parkour" trace line with the player's position, for scripted runs and bug reports.
    void note(std::string_view what, std::vector<eng::Trace::Field> extra = {});
    // Runs `fn` through the framework's timers after `delay` scaled seconds.
    void after(double delay, std::function<void()> fn);

    // --- the player's parts ---
    eng::Handle<eng::CharacterController> m_CharacterController;
    eng::Handle<eng::FPMotor> m_Controller;
    eng::Handle<eng::FPCamera> m_Camera;
    eng::Handle<ac_FPParkourEventHandler> m_PlayerHandler;
    eng::Handle<eng::FootstepManager> m_FootstepManager;

  public:
    // --- runtime state (public so tests and the animator can read it; not scene data) ---
    bool m_MotorDashDone = true;
    int m_CurrentDash = 1;
    float m_DashInputTimer = 0;
    float m_DashTimer = 0;
    bool m_Dashing = false;
    double m_CanDashAgain = 0;

    bool m_MotorWallJumpDone = true;
    bool m_WallJumpAble = false;
    eng::Vec3 m_WallJumpHitNormal{0.f};

    float m_WallHangTimer = 0;
    eng::Vec3 m_WallHangHitNormal{0.f};
    bool m_CanWallHang = false;
    bool m_IsWallHanging = false;

    bool m_DoubleJumpAble = false;
    int m_currentDoubleJump = 1;
    bool m_MotorDoubleJumpDone = true;

    float m_GroundSlideBuildup = 0;
    double m_CanGroundslideAgain = 0;
    eng::Vec3 m_GroundSlideLookDirection{0.f};
    bool m_GroundSliding = false;
    bool canSlide = true;
    bool grounded = true;  // what the landing cool-down saw last frame

    float m_WallAngle = 0;
    float m_WallRunMaxSpeed = 0;
    bool m_WallRunable = false;
    bool m_IsWallOnRight = false;
    bool m_IsWallInFront = false;
    eng::Handle<eng::GameObject> m_WallRunObject;
    bool m_IsWallRunning = false;
    float m_WallRunTimer = 0;
    double m_CanWallRunAgain = 0;
    eng::Vec3 m_WallRunHitPoint{0.f};
    eng::Vec3 m_WallRunHitNormal{0.f};
    eng::Vec3 m_WallRunDismountDirection{0.f};
    eng::Vec3 m_WallRunLookDirection{0.f};
    bool autoYawed = false;

    bool m_LedgeGrabable = false;
    bool m_IsLedgeGrabbing = false;
    bool m_IsHanging = false;
    eng::Vec3 m_HangPosition{0.f};
    eng::Vec3 m_HangRotation{0.f};
    eng::Vec3 m_ClimbObjectPosition{0.f};
    eng::Vec3 m_ClimbObjectNormal{0.f};
    eng::Vec2 m_CachedRotation{0.f};
    bool shouldCrouch = false;
    bool isLiningUp = false;
    int m_LastWeaponEquipped = 0;

  private:
    friend class ParkourTestAccess;
    // Set by the wall-jump check when an ignore tag is set and the probe hit nothing: the
    // rest of that contact's checks are skipped.
    bool m_SkipRestOfContact = false;
    // A jump press seen by a frame, kept until a physics step has looked at it: frames and
    // steps do not pair up one to one, and a press must not fall between them.
    bool m_JumpPressedForStep = false;
    eng::RoutineId m_CoolDownRoutine;
    float m_WallRunPeak = 0;  // highest root height of the current wall run (trace only)
    eng::Handle<eng::GameObject> m_LedgeObject;
};
