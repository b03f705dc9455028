/*
 * Enters the level's component classes in the registry under text names, one add per class. The
 * classes come from the headers included above the function, and the function itself holds no
 * state and makes no choices. A new level component needs both its header and its own line here.
 */
#include "level/registration.hpp"

#include "level/ac_trigger_audio.hpp"
#include "level/auto_rotate.hpp"
#include "level/button_trigger.hpp"
#include "level/buttons_layout.hpp"
#include "level/car_logic.hpp"
#include "level/cf_look_speed.hpp"
#include "level/checkpoint_button.hpp"
#include "level/checkpoint_manager.hpp"
#include "level/checkpoint_trigger.hpp"
#include "level/checkpoint_visual.hpp"
#include "level/collect_counter.hpp"
#include "level/collect_manager.hpp"
#include "level/collect_trigger.hpp"
#include "level/controller_change.hpp"
#include "level/end_mario.hpp"
#include "level/end_trigger.hpp"
#include "level/flag_trigger.hpp"
#include "level/game_manager.hpp"
#include "level/kill_zone.hpp"
#include "level/lookpad_scale.hpp"
#include "level/mobile_level_menu.hpp"
#include "level/move_platform.hpp"
#include "level/next_level_button.hpp"
#include "level/spawner_transform.hpp"
#include "level/start_game.hpp"
#include "level/teleport_to_mario.hpp"
#include "level/timer.hpp"
#include "level/tutorial.hpp"
#include "level/ui_controller.hpp"
#include "platform/scene/registry.hpp"

// The registry belongs to the caller and is filled in place.
void registerLevelComponents(eng::ComponentRegistry& registry) {
    // In each line the string repeats the class name exactly, but the compiler does not tie the
    // two together: renaming a class leaves its string behind, and a misspelt string still
    // compiles. Check both sides when either changes.
    registry.add<GameManager>("GameManager");
    registry.add<StartGame>("StartGame");
    registry.add<KillZone>("KillZone");
    registry.add<UIController>("UIController");
    registry.add<MobileLevelMenu>("MobileLevelMenu");
    registry.add<Timer>("Timer");
    registry.add<NextLevelButton>("NextLevelButton");
    registry.add<CheckpointTrigger>("CheckpointTrigger");
    registry.add<CheckpointVisual>("CheckpointVisual");
    registry.add<CheckpointManager>("CheckpointManager");
    registry.add<SpawnerTransform>("SpawnerTransform");
    registry.add<CheckpointButton>("CheckpointButton");
    registry.add<CollectManager>("CollectManager");
    registry.add<CollectTrigger>("CollectTrigger");
    registry.add<CollectCounter>("CollectCounter");
    registry.add<EndTrigger>("EndTrigger");
    registry.add<EndMario>("EndMario");
    registry.add<FlagTrigger>("FlagTrigger");
    registry.add<MovePlatform>("MovePlatform");
    registry.add<ButtonTrigger>("ButtonTrigger");
    registry.add<TeleportToMario>("TeleportToMario");
    registry.add<Tutorial>("Tutorial");
    // This name and cf_LookSpeed carry a lower-case prefix and an underscore, as their classes do,
    // unlike the rest of the list.
    registry.add<ac_TriggerAudio>("ac_TriggerAudio");
    registry.add<AutoRotate>("AutoRotate");
    registry.add<CarLogic>("CarLogic");
    registry.add<cf_LookSpeed>("cf_LookSpeed");
    registry.add<ControllerChange>("ControllerChange");
    registry.add<LookpadScale>("LookpadScale");
    // No header above is named after this class or the two below it; buttons_layout.hpp is the one
    // to look in.
    registry.add<ManagerButtonsPos>("ManagerButtonsPos");
    registry.add<ButtonsPosition>("ButtonsPosition");
    registry.add<ResetButtons>("ResetButtons");
}
