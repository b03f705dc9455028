/*
 * Wires the player body's motions into a two-layer state machine driven by boolean, float and
 * trigger parameters. Entries from any state start the special moves, exits lead them back to the
 * ordinary ground and air states, and a last group of transitions moves between those. States and
 * parameters are matched by string, so a name must be spelled the same wherever it is used. The
 * arms layer runs beside the base layer and reacts to WallRunning alone.
 */
#include "player/body_controller.hpp"

using eng::AnimCondition;
using eng::AnimTransition;

namespace {

void baseStates(eng::AnimationController& c, const BodyMotions& m) {
    c.addState(kBaseLayer, "Idle", m.idle);
    c.addState(kBaseLayer, "Move", m.locomotion);
    c.addState(kBaseLayer, "Crouch", m.crouch);
    c.addState(kBaseLayer, "Air", m.air);
    c.addState(kBaseLayer, "Land", m.land);
    c.addState(kBaseLayer, "WallRun", m.wallRun);
    c.addState(kBaseLayer, "LedgeHang", m.ledgeHang);
    c.addState(kBaseLayer, "Climb", m.climb);
    c.addState(kBaseLayer, "Vault", m.vault);
    c.addState(kBaseLayer, "WallHang", m.wallHang);
    c.addState(kBaseLayer, "WallJump", m.wallJump);
    c.addState(kBaseLayer, "DoubleJump", m.doubleJump);
    c.addState(kBaseLayer, "Dash", m.dash);
    c.addState(kBaseLayer, "Slide", m.slide);
    c.addState(kBaseLayer, "Death", m.death);
}

// The moves, entered from wherever the body is; earlier ones win.
void moveEntries(eng::AnimationController& c) {
    // An empty `from` means any state; `except` names the states that the move may not interrupt.
    // Death is in the list of every other move, so a dead body cannot start one.
    auto any = [&](const char* to, std::vector<AnimCondition> when, float blend,
                   std::vector<std::string> except = {}) {
        c.addTransition(kBaseLayer, {.from = "",
                                     .to = to,
                                     .conditions = std::move(when),
                                     .blendTime = blend,
                                     .exceptFrom = std::move(except)});
    };
    any("Death", {AnimCondition::isTrue("IsDead")}, 0.1f);
    // Needs both flags: the exits below tell a climb from a drop by which of the two clears first.
    any("LedgeHang", {AnimCondition::isTrue("IsLedgeHanging"), AnimCondition::isTrue("IsLedgeGrabbing")},
        0.2f, {"Death"});
    // A grab without a hang: a vault, unless it is the climb that ends a hang.
    any("Vault", {AnimCondition::isTrue("StartLedgeGrab"), AnimCondition::isFalse("Hanging")}, 0.1f,
        {"Death", "LedgeHang", "Climb"});
    // Ledge moves are excepted, so touching the wall during one does not cut it short.
    any("WallHang", {AnimCondition::isTrue("IsWallHanging")}, 0.15f,
        {"Death", "LedgeHang", "Climb", "Vault"});
    any("WallRun", {AnimCondition::isTrue("WallRunning")}, 0.15f, {"Death", "LedgeHang", "Climb", "Vault"});
    any("Slide", {AnimCondition::isTrue("IsGroundSliding")}, 0.12f, {"Death"});
    any("Dash", {AnimCondition::isTrue("IsDashing")}, 0.08f, {"Death", "LedgeHang", "Climb", "Vault"});
    // The two jumps fire on triggers and may interrupt anything but Death, even a hang or a climb.
    any("WallJump", {AnimCondition::trigger("WallJumpKick")}, 0.05f, {"Death"});
    any("DoubleJump", {AnimCondition::trigger("DoubleJumpTuck")}, 0.05f, {"Death"});
}

void from(eng::AnimationController& c, const char* state, const char* to, std::vector<AnimCondition> when,
          float blend, float exitTime = -1.f) {
    c.addTransition(
        kBaseLayer,
        {.from = state, .to = to, .conditions = std::move(when), .blendTime = blend, .exitTime = exitTime});
}

// Off the ground for real: rising or falling, not a frame's flicker of the contact on a step.
void leaveGround(eng::AnimationController& c, const char* state) {
    // Conditions within one transition must all hold, so "rising or falling" takes two
    // transitions. Ungrounded with VerticalMove at 0.05, the body keeps its ground state.
    from(c, state, "Air",
         {AnimCondition::isFalse("IsGrounded"), AnimCondition::greater("VerticalMove", 0.08f)}, 0.12f);
    from(c, state, "Air", {AnimCondition::isFalse("IsGrounded"), AnimCondition::less("VerticalMove", -0.08f)},
         0.2f);
}

void moveExits(eng::AnimationController& c) {
    from(c, "Death", "Idle", {AnimCondition::isFalse("IsDead")}, 0.3f);
    // Hang over but grab still held means climbing up; once the grab is gone too, the body drops
    // to Air.
    from(c, "LedgeHang", "Climb",
         {AnimCondition::isFalse("IsLedgeHanging"), AnimCondition::isTrue("IsLedgeGrabbing")}, 0.08f);
    from(c, "LedgeHang", "Air", {AnimCondition::isFalse("IsLedgeGrabbing")}, 0.2f);
    // Climb and Vault end with the grab, not with their motion; if the grab outlasts it, the last
    // pose holds because their sampling clamps the time.
    from(c, "Climb", "Idle", {AnimCondition::isFalse("IsLedgeGrabbing")}, 0.2f);
    from(c, "Vault", "Idle", {AnimCondition::isFalse("IsLedgeGrabbing")}, 0.2f);
    from(c, "WallHang", "Air", {AnimCondition::isFalse("IsWallHanging")}, 0.15f);
    from(c, "WallRun", "Air", {AnimCondition::isFalse("WallRunning")}, 0.2f);
    from(c, "Slide", "Crouch",
         {AnimCondition::isFalse("IsGroundSliding"), AnimCondition::isTrue("IsCrouching")}, 0.2f);
    // Also true for a crouching body, so it has to come after the Crouch exit; Dash likewise tests
    // for Air before Move.
    from(c, "Slide", "Move", {AnimCondition::isFalse("IsGroundSliding")}, 0.2f);
    from(c, "Dash", "Air", {AnimCondition::isFalse("IsDashing"), AnimCondition::isFalse("IsGrounded")},
         0.15f);
    from(c, "Dash", "Move", {AnimCondition::isFalse("IsDashing")}, 0.15f);
    // No condition, only exit time 1: the jump plays to its end, then Air takes over, and a body
    // already on the ground goes on to Land.
    from(c, "WallJump", "Air", {}, 0.15f, 1.f);
    from(c, "DoubleJump", "Air", {}, 0.2f, 1.f);
}

void groundAndAir(eng::AnimationController& c) {
    for (const char* s : {"Idle", "Move", "Crouch", "Land"})
        leaveGround(c, s);
    from(c, "Air", "Land", {AnimCondition::isTrue("IsGrounded")}, 0.05f);
    // Landing at speed cuts the dip short: 0.35 of Land's 0.4 s is 0.14 s. Slower landings play it
    // out and go to Idle.
    from(c, "Land", "Move", {AnimCondition::greater("Speed", 2.f)}, 0.15f, 0.35f);
    from(c, "Land", "Idle", {}, 0.2f, 1.f);
    for (const char* s : {"Idle", "Move"})
        from(c, s, "Crouch", {AnimCondition::isTrue("IsCrouching")}, 0.2f);
    from(c, "Crouch", "Idle", {AnimCondition::isFalse("IsCrouching")}, 0.2f);
    // The gap between 0.3 and 0.2 stops flicker: at speed 0.25 the body stays in whichever state
    // it is in.
    from(c, "Idle", "Move", {AnimCondition::greater("Speed", 0.3f)}, 0.2f);
    from(c, "Move", "Idle", {AnimCondition::less("Speed", 0.2f)}, 0.25f);
}

void armsLayer(eng::AnimationController& c, const BodyMotions& m) {
    c.addState(kArmsLayer, "Free", nullptr);
    c.addState(kArmsLayer, "WallTouch", m.wallRunArms);
    c.addTransition(kArmsLayer, {.from = "Free",
                                 .to = "WallTouch",
                                 .conditions = {AnimCondition::isTrue("WallRunning")},
                                 .blendTime = 0.2f});
    c.addTransition(kArmsLayer, {.from = "WallTouch",
                                 .to = "Free",
                                 .conditions = {AnimCondition::isFalse("WallRunning")},
                                 .blendTime = 0.2f});
}

// One weight per bone: 1 on the six arm bones lets the layer drive them, 0 leaves the rest to the
// base layer.
eng::BoneMask armsMask() {
    eng::BoneMask mask(kHumanBoneCount, 0.f);
    for (HumanBone b : {HumanBone::UpperArmL, HumanBone::LowerArmL, HumanBone::HandL, HumanBone::UpperArmR,
                        HumanBone::LowerArmR, HumanBone::HandR})
        mask[index(b)] = 1.f;
    return mask;
}

}  // namespace

std::shared_ptr<eng::AnimationController> makeBodyController(const BodyMotions& motions) {
    auto c = std::make_shared<eng::AnimationController>(kHumanBoneCount);
    // Layers are added in the order of kBaseLayer (0) and kArmsLayer (1), which all the calls
    // below use as indices.
    c->addLayer("Base");
    c->addLayer("Arms", armsMask());
    baseStates(*c, motions);
    moveEntries(*c);
    moveExits(*c);
    groundAndAir(*c);
    armsLayer(*c, motions);
    return c;
}
