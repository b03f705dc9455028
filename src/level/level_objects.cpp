#include "level/level_objects.hpp"

#include "platform/framework/damage_handler.hpp"
#include "platform/scene/game_object.hpp"

using namespace eng;

PlayerDamageHandler* damageHandlerOf(GameObject& object) {
    // The first enabled one: a player may carry the framework's handler switched off beside
    // the game's own.
    for (PlayerDamageHandler* h :
         object.transform().root().gameObject().getComponentsInChildren<PlayerDamageHandler>())
        if (h->enabled()) return h;
    return nullptr;
}

bool killPlayer(GameObject& object) {
    PlayerDamageHandler* h = damageHandlerOf(object);
    if (!h) return false;
    h->Die();
    return true;
}
