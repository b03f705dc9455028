#pragma once

#include <string>

#include "parkour/dash.hpp"
#include "parkour/double_jump.hpp"
#include "parkour/ground_slide.hpp"
#include "parkour/ledge_grab.hpp"
#include "parkour/parkour_event_handler.hpp"
#include "parkour/parkour_parts.hpp"
#include "parkour/wall_hang.hpp"
#include "parkour/wall_run.hpp"
#include "platform/framework/fp_component.hpp"

// Turns the framework's walker into a free-runner: wall run, wall jump, wall hang, ledge grab
// (hang, climb, vault), ground slide, dash and double jump. Each move is an activity of the
// player's ac_FPParkourEventHandler and a unit of its own (its tuning, state and rules); this
// component owns the moves, binds their start rules and effects to the activities, runs them
// in order every frame and physics step, and links them where one move arms or blocks another.
//
// Speeds are m/s, distances metres, times seconds, angles degrees; forces are motor units (see
// FPMotor). Every tuning value (the moves' tuning, inherited here so the scene sees them under
// their names) can be overridden by the scene.
class ac_FPParkour : public eng::FPComponent,
                     public LedgeArmTuning,
                     public DashTuning,
                     public WallJumpTuning,
                     public WallHangTuning,
                     public DoubleJumpTuning,
                     public GroundSlideTuning,
                     public WallRunTuning,
                     public LedgeGrabTuning {
  public:
    ac_FPParkour();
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
    virtual void OnStop_WallRun();
    virtual void OnStop_WallHang();
    virtual void OnStop_GroundSlide();
    virtual void OnStop_Dash();
    virtual void OnStop_DoubleJump();
    virtual void OnStop_WallJump();
    virtual void OnStop_LedgeGrab();

    // --- per frame input ---
    virtual void InputJump();
    virtual void InputDash();
    virtual void InputGroundSlide();
    virtual void InputWallHang();

    virtual void OnMessage_FallImpact(float impact);
    virtual std::string OnValue_WallTexture();
    virtual eng::Vec3 GetLocalVelocity();

    // --- read-only properties ---
    bool Dashing() const { return m_Dash.m_Dashing; }
    bool MotorDashDone() const { return m_Dash.m_MotorDashDone; }
    int CurrentDash() const { return m_Dash.m_CurrentDash; }
    float DashTimer() const { return m_Dash.m_DashTimer; }
    bool IsWallHanging() const { return m_WallHang.m_IsWallHanging; }
    bool GroundSliding() const { return m_GroundSlide.m_GroundSliding; }
    eng::Transform* WallRunObject() const;
    bool IsWallRunning() const { return m_WallRun.m_IsWallRunning; }
    bool IsWallOnRight() const { return m_WallRun.m_IsWallOnRight; }
    bool IsWallInFront() const { return m_WallRun.m_IsWallInFront; }
    float WallAngle() const { return m_WallRun.m_WallAngle; }
    bool LedgeGrabable() const { return m_LedgeGrab.m_LedgeGrabable; }
    bool IsLedgeGrabbing() const { return m_LedgeGrab.m_IsLedgeGrabbing; }
    bool IsHanging() const { return m_LedgeGrab.m_IsHanging; }
    eng::Vec3 HangPosition() const { return m_LedgeGrab.m_HangPosition; }
    eng::Vec3 WallNormal() const { return m_LedgeGrab.m_ClimbObjectNormal; }
    eng::Vec3 ClimbObjectPosition() const { return m_LedgeGrab.m_ClimbObjectPosition; }
    eng::Vec3 LocalVelocity() { return GetLocalVelocity(); }

    ac_FPParkourEventHandler* parkourPlayer() const { return m_Parts.eventsOrNull(); }
    eng::FPMotor* motor() const { return m_Parts.ready() ? &m_Parts.motor() : nullptr; }
    eng::FPCamera* camera() const { return m_Parts.camera(); }

    // --- the moves (tests, tools and the benchmarks look inside) ---
    ParkourParts& parts() { return m_Parts; }
    WallRunMove& wallRun() { return m_WallRun; }
    WallHangMove& wallHang() { return m_WallHang; }
    LedgeGrabMove& ledgeGrab() { return m_LedgeGrab; }
    DashMove& dash() { return m_Dash; }
    GroundSlideMove& groundSlide() { return m_GroundSlide; }
    DoubleJumpMove& doubleJump() { return m_DoubleJump; }

  protected:
    ParkourParts m_Parts;
    LedgeGrabMove m_LedgeGrab;
    DoubleJumpMove m_DoubleJump;
    WallHangMove m_WallHang;
    WallRunMove m_WallRun;
    DashMove m_Dash;
    GroundSlideMove m_GroundSlide;
};
