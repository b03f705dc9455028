#pragma once

#include <random>
#include <string>
#include <vector>

#include "platform/framework/fp_component.hpp"

namespace eng {

class AudioSource;
class FPCamera;
class FPMotor;

// One kind of ground: the textures that are made of it and the sounds a step on it makes.
struct SurfaceType {
    std::string SurfaceName;
    std::vector<std::string> Textures;
    std::vector<std::string> Sounds;

    void fields(Fields& f) {
        f("SurfaceName", SurfaceName);
        f("Textures", Textures);
        f("Sounds", Sounds);
    }
};

// Footstep sounds by surface. On each footfall of the camera's head bob it plays the surface
// of the texture underfoot (the first surface when no texture matches).
class FootstepManager : public FPComponent {
  public:
    std::vector<SurfaceType> SurfaceTypes;
    // Random pitch of each step.
    Vec2 PitchRange{0.9f, 1.1f};
    // Steps play by themselves on the bob's footfalls; off when the game plays them itself.
    bool AutoFootsteps = true;
    int Seed = 1;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void fields(Fields& f) override;

    // Plays one of the surface's sounds; false when there is no such surface or no sound.
    bool playSound(int surfaceIndex);
    bool playSound(const SurfaceType& surface);
    // The surface a texture belongs to, or -1.
    int surfaceForTexture(std::string_view texture) const;
    // The texture of what the player stands on ("" when unknown).
    std::string groundTexture() const;

    const std::string& lastSound() const { return m_lastSound; }

  protected:
    virtual void onFootstep();

    Handle<FPCamera> m_camera;
    Handle<FPMotor> m_motor;
    std::mt19937 m_random;
    std::string m_lastSound;
};

}  // namespace eng
