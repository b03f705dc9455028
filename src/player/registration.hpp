/*
 * Declares the one call that registers the player's components.
 */
#pragma once

namespace eng {
class ComponentRegistry;
}

void registerPlayerComponents(eng::ComponentRegistry& registry);
