#pragma once

// Small helpers the level's trigger volumes share.

namespace eng {
class GameObject;
class PlayerDamageHandler;
}  // namespace eng

// The enabled damage handler among the children of the object's root, or null.
eng::PlayerDamageHandler* damageHandlerOf(eng::GameObject& object);
// Runs that handler's death; false when the object has none.
bool killPlayer(eng::GameObject& object);
