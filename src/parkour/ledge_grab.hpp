#pragma once

#include <string>

#include "parkour/parkour_parts.hpp"
#include "platform/scene/fields.hpp"

// Scene tuning of the first-person climbing arm (fields of ac_FPParkour).
struct LedgeArmTuning {
    // Arm model shown while climbing; replaced by its own instance at creation.
    eng::Ref<eng::GameObject> ParkourArmTemplate;
    // Animation the arm plays when a hang begins.
    std::string ParkourArmClimbAnim;
    // Arm placement offset from the ledge point, metres.
    eng::Vec3 ParkourArmPos{0.f};

    void tuningFields(eng::Fields& f);
};

// Scene tuning of the ledge grab (fields of ac_FPParkour).
struct LedgeGrabTuning {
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

    void tuningFields(eng::Fields& f);
};

// Ledge grab: the probe for a ledge ahead, the line-up into the hang, the hang itself (climb,
// settle, drop), the climb or vault onto the ledge and the first-person climbing arm.
class LedgeGrabMove {
  public:
    // The tuning is written too: the arm template becomes its instance, and the probe keeps
    // DistancePlayerToTop, which the body animator reads.
    LedgeGrabMove(ParkourParts& parts, LedgeArmTuning& arm, LedgeGrabTuning& tuning)
        : m_parts(parts), m_arm(arm), m_tuning(tuning) {}

    void createArm();  // at creation
    // Per physics step, first of the step: is there a ledge ahead (and, in the air, grab it).
    void probe();
    bool canStart();
    void onStart();
    void onStop();
    // Per physics step, while hanging below the ledge: climb, settle or drop.
    void hang();
    // Landing lets go of the ledge (the routines run on to their end).
    void letGo();
    // A grab under way (line-up, hang or climb), or hanging below the ledge.
    bool busy() const { return m_IsLedgeGrabbing || m_IsHanging; }
    // Shows the arm reaching onto the ledge.
    void showArm();
    void hideArm();

    bool m_LedgeGrabable = false;
    bool m_IsLedgeGrabbing = false;
    bool m_IsHanging = false;
    eng::Vec3 m_HangPosition{0.f};
    eng::Vec3 m_HangRotation{0.f};
    eng::Vec3 m_ClimbObjectPosition{0.f};
    eng::Vec3 m_ClimbObjectNormal{0.f};
    bool shouldCrouch = false;
    bool isLiningUp = false;
    int m_LastWeaponEquipped = 0;

  private:
    eng::Routine lineUp();
    eng::Routine climb(eng::Vec3 posOff);
    void drop();

    ParkourParts& m_parts;
    LedgeArmTuning& m_arm;
    LedgeGrabTuning& m_tuning;
    eng::Handle<eng::GameObject> m_LedgeObject;
};
