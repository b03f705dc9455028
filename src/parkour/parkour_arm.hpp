#pragma once

#include <string>

#include "platform/scene/component.hpp"

// The first-person arm shown while climbing onto a ledge, posed procedurally: crossFade(clip)
// starts the named reach, which lifts the arm from below the view onto the ledge over
// ClipLength seconds. Children named "Upper" and "Fore" are the arm's two segments.
class ParkourArm : public eng::Component {
  public:
    // The clip the arm knows; any other name holds the rest pose.
    std::string ClimbClip = "Climb";
    float ClipLength = 0.45f;  // s from the first reach to the hand on the ledge
    float FadeTime = 0.1f;     // s the blend into a new clip takes

    void update() override;
    void onDisable() override;
    void fields(eng::Fields& f) override;

    void crossFade(const std::string& clip);
    const std::string& currentClip() const { return m_clip; }
    // 0 at rest, 1 with the hand on the ledge.
    float reach() const { return m_reach; }

  private:
    void pose();

    std::string m_clip;
    float m_time = 0;
    float m_reach = 0;
    float m_fadeFrom = 0;
};
