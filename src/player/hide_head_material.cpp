#include "player/hide_head_material.hpp"

#include "platform/net/network_view.hpp"
#include "platform/scene/game_object.hpp"
#include "player/humanoid_body.hpp"

void HideHeadMaterial::fields(eng::Fields& f) {
    f("invisible", invisible);
    f("render", render);
    f("parkourGirl", parkourGirl);
    f("soldier", soldier);
    f("staff", staff);
    f("head", head);
}

bool HideHeadMaterial::ownedHere() const {
    const auto* view = gameObject().getComponentInParent<eng::net::NetworkView>();
    return view && view->isMine();
}

void HideHeadMaterial::start() {
    if (!ownedHere()) return;
    // A model built from its skin has its renderer and head made when it wakes, after the
    // scene's references were set: those are the defaults when the scene names none.
    if (const auto* body = getComponent<HumanoidBody>()) {
        if (!render) render.reset(body->renderer());
        if (staff.empty() && body->bone(HumanBone::Head)) staff.emplace_back(body->bone(HumanBone::Head));
    }
    if (parkourGirl) {
        eng::SkinnedMeshRenderer* r = render.get();
        if (!r) return;
        std::vector<eng::Material> list = r->materials();
        if (list.size() <= kGirlHeadSlot) return;
        list[kGirlHeadSlot] = invisible;
        r->setMaterials(std::move(list));
        return;
    }
    for (auto& piece : staff)
        if (piece) piece->setActive(false);
}
