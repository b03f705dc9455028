// Wall jump and wall hang: the contact checks that arm them and the hang's timer with its
// loss of grip. The double jump lives in the start rules and effects.

#include "parkour/fp_parkour.hpp"
#include "platform/scene/game_object.hpp"

using namespace eng;

namespace {
// Within about 5.7 degrees of vertical.
bool nearlyVertical(Vec3 normal) {
    return normal.y > -0.1f && normal.y < 0.1f;
}
}  // namespace

void ac_FPParkour::CheckWallJump(const RaycastHit& hit) {
    if (!IgnoreWallJumpTag.empty()) {
        const GameObject* object = hit.gameObject();
        if (!object) {
            m_SkipRestOfContact = true;
            return;
        }
        // "Untagged" as the ignore tag ignores nothing.
        if (object->compareTag(IgnoreWallJumpTag) && !object->compareTag("Untagged")) return;
    }
    if (onGround()) {
        m_WallJumpAble = false;
    } else if (nearlyVertical(hit.normal)) {
        m_WallJumpAble = true;
        m_WallJumpHitNormal = hit.normal;
        m_DoubleJumpAble = false;
    }
}

void ac_FPParkour::CheckWallHang(const RaycastHit& hit) {
    if (!IgnoreWallHangTag.empty()) {
        const GameObject* object = hit.gameObject();
        if (!object) return;
        if (object->compareTag(IgnoreWallHangTag) && !object->compareTag("Untagged")) return;
    }
    // A plane once armed does not arm again until another plane has been touched.
    if (sameVector(hit.normal, m_WallHangHitNormal)) return;
    if (onGround()) {
        m_CanWallHang = false;
    } else if (nearlyVertical(hit.normal)) {
        m_CanWallHang = true;
        m_WallHangHitNormal = hit.normal;
    }
}

// The timer carries over between hangs that end early; only a hang that lasts its whole
// duration clears it.
void ac_FPParkour::UpdateWallHang() {
    auto& h = *m_PlayerHandler;
    if (!h.WallHang.active()) return;
    if (m_WallHangTimer >= WallHangDuration * LosingGripStart) {
        if (m_Controller->PhysicsGravityModifier != LosingGripGravity)
            note("losing_grip", {{"timer", double(m_WallHangTimer)}});
        m_Controller->PhysicsGravityModifier = LosingGripGravity;
    }
    if (m_WallHangTimer >= WallHangDuration) {
        m_WallHangTimer = 0;
        h.WallHang.tryStop();
    } else {
        m_WallHangTimer += time().deltaTime();
    }
}
