#pragma once

#include <optional>

#include "platform/framework/body_animator.hpp"
#include "platform/physics/character_controller.hpp"
#include "player/remote_move_state.hpp"

class ac_FPParkour;
namespace eng {
class FPMotor;
}

// The body animator of the parkour player: the framework's locomotion parameters plus the
// parkour moves' (read from ac_FPParkour every late step), the body placed facing the wall
// during a ledge grab, the body's turn and spine twist held while hanging or grabbing, and a
// wider feet-turning angle for the grab.
//
// Parameters it adds, every update, in this order: "StartLedgeGrab", "IsLedgeGrabbing"
// (IsLedgeGrabbing), "IsLedgeHanging", "Hanging" (IsHanging), "ParkourHeight"
// (DistancePlayerToTop), "WallRunning" (IsWallRunning), "StartDash", "IsDashing" (Dashing),
// "StartGroundSlide", "IsGroundSliding" (GroundSliding), "StartWallHang", "IsWallHanging"
// (IsWallHanging), "WallAngle" (WallAngle). Besides, the triggers "WallJumpKick" and
// "DoubleJumpTuck" are set as those jumps start, for the body's one-shot kick and tuck.
//
// On a remote copy of a networked player (whose parkour controller and motor do not run) the
// body follows the owner's streamed move state instead: every parameter, the body's yaw
// (turned toward the owner's at the feet's speed, never snapped) and the spine come from it.
class ac_FPParkourBodyAnimator : public eng::BodyAnimator {
  public:
    // World-space shift of the body while a ledge grab is under way, metres.
    eng::Vec3 LedgeGrabOffsetPosition{0.f};
    eng::Handle<eng::CharacterController> charactercontroller;
    eng::Handle<eng::FPMotor> m_Controller;
    eng::Handle<ac_FPParkour> m_Parkour;
    // Feet-turning angle during a ledge grab, degrees.
    float m_climbLedgeFeetAdjustAngle = 95.f;
    // The framework's angle saved before a grab.
    float m_originalFeetAdjustAngle = 0.f;

    void awake() override;
    void start() override;
    void lateUpdate() override;
    void fields(eng::Fields& f) override;
    void bindEvents(eng::EventBinder& b) override;

    void UpdateAnimator() override;
    void UpdateBody() override;
    void UpdateSpine() override;
    virtual void UpdateLedgeGrabPosition();
    virtual void OnStart_LedgeGrab();
    virtual void OnStop_LedgeGrab();

    ac_FPParkour* Parkour() const { return m_Parkour.get(); }

    // From now on the body shows `state` (the latest the owner streamed).
    void followRemote(const RemoteMoveState& state);
    bool followsRemote() const { return m_remote.has_value(); }

  private:
    void OnStart_WallJump();
    void OnStart_DoubleJump();
    bool suspended() const;
    void remoteAnimator(const RemoteMoveState& r);

    // The parameters above, found once on the animator rather than by name every frame.
    struct ParkourParameters {
        eng::NamedParameter startLedgeGrab{"StartLedgeGrab"}, isLedgeGrabbing{"IsLedgeGrabbing"},
            isLedgeHanging{"IsLedgeHanging"}, hanging{"Hanging"}, parkourHeight{"ParkourHeight"},
            wallRunning{"WallRunning"}, startDash{"StartDash"}, isDashing{"IsDashing"},
            startGroundSlide{"StartGroundSlide"}, isGroundSliding{"IsGroundSliding"},
            startWallHang{"StartWallHang"}, isWallHanging{"IsWallHanging"}, wallAngle{"WallAngle"},
            wallJumpKick{"WallJumpKick"}, doubleJumpTuck{"DoubleJumpTuck"};
    };
    ParkourParameters m_parkourParameters;
    std::optional<RemoteMoveState> m_remote;
    bool m_remoteYawSet = false;
};
