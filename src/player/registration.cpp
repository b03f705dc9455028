/*
 * Makes the player's components known to the engine's registry, each under a name spelled exactly
 * like its class. The ghost code in src/race picks out four of these types by the same strings, so
 * a component renamed here has to be renamed there as well.
 */
#include "player/registration.hpp"

#include "platform/scene/registry.hpp"
#include "player/camera_comfort.hpp"
#include "player/change_player_skin.hpp"
#include "player/fp_player_damage_handler.hpp"
#include "player/hide_head_material.hpp"
#include "player/humanoid_body.hpp"
#include "player/parkour_body_animator.hpp"
#include "player/player_activity_sound.hpp"
#include "player/soldier_change_audio.hpp"
#include "player/view_toggle.hpp"

void registerPlayerComponents(eng::ComponentRegistry& registry) {
    registry.add<ac_FPParkourBodyAnimator>("ac_FPParkourBodyAnimator");
    registry.add<ac_PlayerActivitySound>("ac_PlayerActivitySound");
    registry.add<ChangePlayerSkin>("ChangePlayerSkin");
    registry.add<FPPlayerDamageHandler>("FPPlayerDamageHandler");
    registry.add<HideHeadMaterial>("HideHeadMaterial");
    registry.add<HumanoidBody>("HumanoidBody");
    registry.add<PlayerViewToggle>("PlayerViewToggle");
    registry.add<SoldierChangeAudio>("SoldierChangeAudio");
    registry.add<CameraComfort>("CameraComfort");
    registry.add<ComfortOptions>("ComfortOptions");
}
