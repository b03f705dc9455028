#pragma once

#include <vector>

#include "platform/render/skinned_mesh_renderer.hpp"
#include "platform/scene/component.hpp"

// On each body model of the networked player: on the copy this client owns, the parts that
// would block the first-person view are hidden, by material for the parkour girl (her sixth
// material slot, her hair, becomes `invisible`) and by hiding the `staff` objects for every
// other model. Copies owned by others, and a character with no network view, keep it all.
class HideHeadMaterial : public eng::Component {
  public:
    eng::Material invisible{.name = "invisible", .drawsNothing = true};
    eng::Handle<eng::SkinnedMeshRenderer> render;
    bool parkourGirl = false;
    bool soldier = false;  // not used
    std::vector<eng::Ref<eng::GameObject>> staff;
    std::vector<eng::Material> head;  // not used

    static constexpr std::size_t kGirlHeadSlot = 5;

    void fields(eng::Fields& f) override;
    void start() override;

  protected:
    // Whether this is the local client's own copy of a networked object.
    virtual bool ownedHere() const;
};
