#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/physics/collider.hpp"

namespace eng {

class CharacterController;

// Which sides of the capsule touched something during the last move.
enum CollisionFlags : std::uint32_t {
    CollisionNone = 0,
    CollisionSides = 1,
    CollisionAbove = 2,
    CollisionBelow = 4,
};

// One contact of a controller's capsule during a move, sent to every component of its
// object through onControllerColliderHit once the move has finished.
struct ControllerHit {
    Vec3 point{0.f};
    Vec3 normal{0.f};  // out of the surface that was hit
    Handle<Collider> collider;
    Vec3 moveDirection{0.f};  // direction of the whole move asked for
    float moveLength = 0.f;   // its length, metres
    Handle<CharacterController> controller;

    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
    GameObject* gameObject() const { return collider ? &collider->gameObject() : nullptr; }
};

// An upright capsule moved by code: sweeps, slides along walls, floors and ceilings, steps up
// small ledges, stays on the ground down walkable ramps and stairs (never off a real ledge or
// out of a rise), and treats slopes steeper than its limit as walls. It rides the collider it
// stands on when that moves. It is also a collider: queries hit it and it enters triggers.
class CharacterController final : public Collider {
  public:
    CharacterController() : Collider(ColliderKind::Controller) {}

    // End to end, caps included, metres. Change it with trySetSize to check the room first.
    float height = 2.f;
    float radius = 0.5f;
    // Degrees; steeper ground is a wall (no standing, no walking up).
    float slopeLimit = 45.f;
    // Metres the capsule climbs without jumping (stairs, kerbs). 0 disables stepping.
    float stepOffset = 0.3f;
    // Gap kept between the capsule and what it touches, metres. Too small and the capsule
    // catches on seams and edges; too large and it visibly floats.
    float skinWidth = 0.04f;
    // Moves shorter than this do nothing (saves the sweeps when standing still), metres.
    float minMoveDistance = 0.f;

    // Moves by `delta` (world metres) and returns the flags of what was touched.
    std::uint32_t move(Vec3 delta);

    bool isGrounded() const { return (m_flags & CollisionBelow) != 0; }
    std::uint32_t collisionFlags() const { return m_flags; }
    // Displacement of the last move over the step time (m/s); platform carrying excluded.
    Vec3 velocity() const { return m_velocity; }
    // The collider it stands on after the last move, if any.
    Collider* ground() const { return m_ground.get(); }

    // Resizes the capsule if the new one fits where it stands (crouching always fits;
    // standing up under a low ceiling does not). Returns whether it was resized.
    bool trySetSize(float newHeight, float newRadius, Vec3 newCenter);
    // Whether a capsule of this size would fit here without touching solid geometry.
    bool fits(float newHeight, float newRadius, Vec3 newCenter);

    // World position of the capsule's centre and of its lowest point.
    Vec3 worldCenter() const;
    Vec3 bottom() const;

    void fields(Fields& f) override;

  private:
    struct Attempt;
    bool carryWithGround(Vec3& pos);
    void depenetrate(Vec3& pos);
    void runPasses(Attempt& a, Vec3 horizontal, float vertical, float step);
    void slide(Attempt& a, Vec3 motion, bool downPass);
    void snapToGround(Attempt& a, float travelled);
    bool walkable(Vec3 normal) const;
    void placeBody(Vec3 pos);
    void dispatchHits(Vec3 delta, const std::vector<ControllerHit>& hits);

    std::uint32_t m_flags = CollisionNone;
    Vec3 m_velocity{0.f};
    Handle<Collider> m_ground;
    Vec3 m_groundLocalPoint{0.f};  // our bottom point in the ground's local space
    std::uint64_t m_groundVersion = 0;
    std::uint64_t m_ownVersion = 0;  // our transform's version right after the last move
    bool m_warnedInactive = false;
    std::uint64_t m_cleanAt = ~0ull;  // the world's change count when the last move ended
};

}  // namespace eng
