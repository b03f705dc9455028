#pragma once

#include "parkour/parkour_parts.hpp"
#include "platform/scene/fields.hpp"

// Scene tuning of the dash (fields of ac_FPParkour).
struct DashTuning {
    float DashCooldown = 1;         // s after a dash ends before the next; lower spams dashes
    float MotorDashForce = 0.5f;    // push over 5 steps, scaled by the input length
    int DashCount = 1;              // charges
    float DashRecoverSpeed = 1;     // s to win one charge back
    float DashSensitivtiy = 0.25f;  // longest "Run" press that is a dash tap, s (base input)

    void tuningFields(eng::Fields& f);
};

// A short push in the direction of the movement input, limited by charges that come back
// over time and by a cooldown after each dash.
class DashMove {
  public:
    DashMove(ParkourParts& parts, const DashTuning& tuning) : m_parts(parts), m_tuning(tuning) {}

    void reset();  // first activation: the full charges
    // The move's own rule; the controller adds that no hang, wall run or ledge grab is on.
    bool canStart() const;
    void onStart();
    void onStop();
    // Per physics step: one charge back for every DashRecoverSpeed seconds below the count.
    void recover();
    // Base input, per frame: a press of "Run" no longer than DashSensitivtiy is a tap.
    void readRunButton(bool held, bool released);

    bool m_MotorDashDone = true;
    int m_CurrentDash = 1;
    float m_DashInputTimer = 0;
    float m_DashTimer = 0;
    bool m_Dashing = false;
    double m_CanDashAgain = 0;

  private:
    ParkourParts& m_parts;
    const DashTuning& m_tuning;
};
